#include "imports/leitorplanilha.h"

#include "imports/arquivozip.h"
#include "imports/leitorcsv.h"
#include "imports/leitorods.h"
#include "imports/leitorxlsx.h"
#include "imports/planilhaxls.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace kelm
{

namespace
{

// A password-protected Office file (an .xlsx, or an .xls saved by newer versions) is a compound
// file holding the streams EncryptionInfo and EncryptedPackage in place of the workbook; their
// names are in its directory, in UTF-16.
bool pacoteCriptografado(QFile &arquivo)
{
    const QByteArray pacote = QByteArrayLiteral("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0");
    const QByteArray informacao = QByteArrayLiteral("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0");
    bool achouPacote = false;
    bool achouInformacao = false;
    arquivo.seek(0);
    QByteArray anterior;
    while (!arquivo.atEnd() && !(achouPacote && achouInformacao)) {
        const QByteArray bloco = arquivo.read(1 << 20);
        if (bloco.isEmpty())
            break;
        const QByteArray trecho = anterior.right(pacote.size()) + bloco;
        achouPacote = achouPacote || trecho.contains(pacote);
        achouInformacao = achouInformacao || trecho.contains(informacao);
        anterior = bloco;
    }
    return achouPacote && achouInformacao;
}

std::unique_ptr<LeitorPlanilha> abrirZip(const QString &caminho)
{
    auto zip = std::make_unique<ArquivoZip>(caminho);
    if (zip->contem(QStringLiteral("content.xml"))) {
        const QByteArray tipo = zip->ler(QStringLiteral("mimetype"), 4096);
        if (tipo.isEmpty() || tipo.contains("opendocument.spreadsheet"))
            return std::make_unique<LeitorOds>(caminho, std::move(zip));
    }
    if (zip->contem(QStringLiteral("xl/workbook.xml")) || zip->contem(QStringLiteral("[Content_Types].xml")))
        return std::make_unique<LeitorXlsx>(caminho, std::move(zip));
    throw PlanilhaErro(mensagemNaoEPlanilha(caminho));
}

} // namespace

ColunasLidas::ColunasLidas(QList<int> colunas)
    : m_todas(false)
    , m_colunas(std::move(colunas))
{
    std::sort(m_colunas.begin(), m_colunas.end());
    m_colunas.erase(std::unique(m_colunas.begin(), m_colunas.end()), m_colunas.end());
}

bool ColunasLidas::contem(int coluna) const
{
    return m_todas || std::binary_search(m_colunas.cbegin(), m_colunas.cend(), coluna);
}

bool ColunasLidas::algumaEntre(qint64 primeira, qint64 ultima) const
{
    if (m_todas)
        return primeira <= ultima;
    const auto proxima = std::lower_bound(m_colunas.cbegin(), m_colunas.cend(), primeira);
    return proxima != m_colunas.cend() && *proxima <= ultima;
}

void LeitorPlanilha::lerColunas(int indice, const AoLerColunas &aoLer, const ColunasLidas &lidas) const
{
    QList<int> colunas;
    ler(
        indice,
        [&](int linha, const LinhaPlanilha &celulas) {
            colunas.clear();
            for (const CelulaPlanilha &celula : celulas)
                colunas.append(celula.coluna);
            return aoLer(linha, colunas);
        },
        lidas);
}

QString mensagemNaoEPlanilha(const QString &caminho)
{
    return QStringLiteral(
               "O arquivo \"%1\" não é uma planilha (.xlsx, .xls, .ods ou .csv) ou está danificado.")
        .arg(caminho);
}

QString mensagemProtegidaPorSenha(const QString &caminho)
{
    return QStringLiteral("O arquivo \"%1\" está protegido por senha; abra-o no programa de planilhas, "
                          "retire a senha e salve-o de novo.")
        .arg(caminho);
}

QString filtroPlanilhas()
{
    return QStringLiteral("Planilhas (*.xlsx *.xls *.ods *.csv)");
}

std::unique_ptr<LeitorPlanilha> abrirLeitorPlanilha(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!QFileInfo(caminho).isFile() || !arquivo.open(QIODevice::ReadOnly))
        throw PlanilhaErro(
            QStringLiteral("O arquivo \"%1\" não foi encontrado ou não pode ser lido.").arg(caminho));
    if (arquivo.size() == 0)
        throw PlanilhaErro(QStringLiteral("O arquivo \"%1\" está vazio.").arg(caminho));
    const QByteArray inicio = arquivo.read(8);
    if (inicio.startsWith("PK\x03\x04") || inicio.startsWith("PK\x05\x06"))
        return abrirZip(caminho);
    if (inicio == QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        if (pacoteCriptografado(arquivo))
            throw PlanilhaErro(mensagemProtegidaPorSenha(caminho));
        return std::make_unique<LeitorXls>(caminho);
    }
    const QString sufixo = QFileInfo(caminho).suffix().toLower();
    if (sufixo == QLatin1String("csv") || sufixo == QLatin1String("txt"))
        return std::make_unique<LeitorCsv>(caminho);
    throw PlanilhaErro(mensagemNaoEPlanilha(caminho));
}

QString textoDoNumero(double valor)
{
    constexpr double MaiorInteiroExato = 1e15;
    if (std::isfinite(valor) && valor == std::trunc(valor) && std::fabs(valor) < MaiorInteiroExato)
        return QString::number(static_cast<qint64>(valor));
    return QString::number(valor, 'g', 15).replace(u'.', u',');
}

QString textoDaDataSerial(double serial, bool base1904)
{
    // Beyond year 9999 no spreadsheet shows a date; such a number stays a number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return textoDoNumero(serial);
    const QDate base = base1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    const double dias = std::floor(serial);
    const qint64 segundos = std::llround((serial - dias) * 86400.0);
    QDateTime momento(base.addDays(qint64(dias)), QTime(0, 0));
    momento = momento.addSecs(segundos);
    if (momento.time() == QTime(0, 0))
        return momento.date().toString(QStringLiteral("dd/MM/yyyy"));
    return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace kelm
