#pragma once

// Real workbooks for the import tests: Excel 97-2003 written by python3's xlwt, Office Open XML
// by openpyxl, and files made once with LibreOffice in tests/imports/fixtures.

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QtDebug>

namespace kelm::test
{

// One worksheet: its name and its rows from the first (the titles, usually). A QString cell is
// written as text, a number as a numeric cell, an invalid QVariant is left blank.
struct FolhaXls {
    QString nome;
    QList<QVariantList> linhas;
};

// Runs `script` (python3) with the worksheets as JSON, to write `caminho`.
inline bool escreverComPython(const char *script, const QString &caminho, const QList<FolhaXls> &folhas)
{
    QTemporaryDir trabalho;
    QJsonArray jsonFolhas;
    for (const FolhaXls &folha : folhas) {
        QJsonArray linhas;
        for (const QVariantList &linha : folha.linhas) {
            QJsonArray celulas;
            for (const QVariant &celula : linha)
                celulas.append(celula.isValid() ? QJsonValue::fromVariant(celula) : QJsonValue());
            linhas.append(celulas);
        }
        jsonFolhas.append(
            QJsonObject{{QStringLiteral("nome"), folha.nome}, {QStringLiteral("linhas"), linhas}});
    }
    const QJsonObject dados{{QStringLiteral("folhas"), jsonFolhas}, {QStringLiteral("saida"), caminho}};
    const QString arquivoScript = trabalho.filePath(QStringLiteral("planilha.py"));
    const QString arquivoDados = trabalho.filePath(QStringLiteral("planilha.json"));
    QFile s(arquivoScript);
    QFile j(arquivoDados);
    if (!s.open(QIODevice::WriteOnly) || s.write(script) < 0 || !j.open(QIODevice::WriteOnly) ||
        j.write(QJsonDocument(dados).toJson()) < 0)
        return false;
    s.close();
    j.close();

    // The system interpreter carries the distribution's xlwt and openpyxl; a per-user one may not.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
                               ? QStringLiteral("/usr/bin/python3")
                               : QStringLiteral("python3");
    QProcess processo;
    processo.start(python, {arquivoScript, arquivoDados});
    if (!processo.waitForFinished(120000) || processo.exitStatus() != QProcess::NormalExit ||
        processo.exitCode() != 0) {
        qWarning().noquote() << "python3:" << processo.errorString() << processo.readAllStandardError();
        return false;
    }
    return QFileInfo::exists(caminho);
}

// Writes `folhas` as the workbook `caminho`. False (with the reason in the test log) when
// python3 or xlwt is missing or the script fails.
inline bool escreverXls(const QString &caminho, const QList<FolhaXls> &folhas)
{
    static const char script[] = R"(import json, sys, xlwt
dados = json.load(open(sys.argv[1], encoding='utf-8'))
book = xlwt.Workbook(encoding='utf-8')
for folha in dados['folhas']:
    sheet = book.add_sheet(folha['nome'])
    for r, linha in enumerate(folha['linhas']):
        for c, valor in enumerate(linha):
            if valor is not None:
                sheet.write(r, c, valor)
book.save(dados['saida'])
)";
    return escreverComPython(script, caminho, folhas);
}

// The same as an Office Open XML workbook, written by python3's openpyxl; a text cell
// "data:yyyy-mm-dd" becomes a date.
inline bool escreverXlsx(const QString &caminho, const QList<FolhaXls> &folhas)
{
    static const char script[] = R"(import datetime, json, sys, openpyxl
dados = json.load(open(sys.argv[1], encoding='utf-8'))
book = openpyxl.Workbook(write_only=True)
for folha in dados['folhas']:
    sheet = book.create_sheet(folha['nome'])
    for linha in folha['linhas']:
        # "data:yyyy-mm-dd" is a date, stored as Excel stores one: a serial number with a date format.
        sheet.append([datetime.datetime.fromisoformat(v[5:]) if isinstance(v, str) and v.startswith('data:')
                      else v for v in linha])
book.save(dados['saida'])
)";
    return escreverComPython(script, caminho, folhas);
}

// By the name's suffix: .xls (xlwt) or .xlsx (openpyxl).
inline bool escreverPlanilha(const QString &caminho, const QList<FolhaXls> &folhas)
{
    return caminho.endsWith(QLatin1String(".xlsx")) ? escreverXlsx(caminho, folhas)
                                                    : escreverXls(caminho, folhas);
}

// The folder of the spreadsheets made once with a spreadsheet program (see its README).
inline QString pastaFixtures()
{
    return QStringLiteral(KELM_IMPORTS_FIXTURES);
}

} // namespace kelm::test
