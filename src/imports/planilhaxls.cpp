#include "imports/planilhaxls.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace kelm
{

namespace
{

// Longer than any sound workbook takes; FreeXL looping on a damaged one is stopped here.
constexpr int TempoMaximoMs = 30000;
// More output than 65 536 rows of 256 columns of short text is no workbook.
constexpr qint64 SaidaMaxima = qint64(512) * 1024 * 1024;

QString desfazerEscape(QByteArrayView bytes)
{
    QByteArray saida;
    saida.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\\' || i + 1 == bytes.size()) {
            saida.append(c);
            continue;
        }
        const char seguinte = bytes.at(++i);
        saida.append(seguinte == 't' ? '\t' : seguinte == 'n' ? '\n' : seguinte == 'r' ? '\r' : seguinte);
    }
    return QString::fromUtf8(saida);
}

// A cell as the reading process wrote it.
CelulaPlanilha celula(int coluna, char tipo, const QString &texto)
{
    CelulaPlanilha c{coluna, texto, std::nullopt};
    switch (tipo) {
    case 'N': {
        bool ok = false;
        const double numero = texto.toDouble(&ok);
        if (ok) {
            c.texto = textoDoNumero(numero);
            c.numero = numero;
        }
        break;
    }
    case 'D':
        if (const QDate data = QDate::fromString(texto, QStringLiteral("yyyy-MM-dd")); data.isValid())
            c.texto = data.toString(QStringLiteral("dd/MM/yyyy"));
        break;
    case 'H':
        if (const QDateTime momento = QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            momento.isValid())
            c.texto = momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        break;
    default:
        break;
    }
    return c;
}

} // namespace

QString LeitorXls::motivoDanificado()
{
    return QStringLiteral("arquivo danificado");
}

QString LeitorXls::programaLeitor()
{
    const QString indicado = qEnvironmentVariable("KELM_XLS_HELPER");
    if (!indicado.isEmpty())
        return indicado;
    const QString pasta = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    return QDir(pasta).filePath(QStringLiteral("kelm-xls"));
}

LeitorXls::LeitorXls(const QString &caminho)
{
    const QString programa = programaLeitor();
    if (!QFileInfo(programa).isExecutable())
        throw PlanilhaErro(
            QStringLiteral("O leitor de planilhas .xls (%1) não foi encontrado junto do programa; "
                           "salve a planilha como .xlsx ou reinstale o sistema.")
                .arg(QDir::toNativeSeparators(programa)));
    QProcess processo;
    processo.setProgram(programa);
    processo.setArguments({caminho});
    processo.setStandardInputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(QProcess::nullDevice());
    processo.start();
    QByteArray saida;
    bool excedeu = false;
    QDeadlineTimer prazo(TempoMaximoMs);
    if (!processo.waitForStarted(TempoMaximoMs))
        throw PlanilhaErro(QStringLiteral("O leitor de planilhas .xls (%1) não pôde ser iniciado.")
                               .arg(QDir::toNativeSeparators(programa)));
    while (processo.state() != QProcess::NotRunning && !prazo.hasExpired()) {
        processo.waitForReadyRead(int(std::min<qint64>(prazo.remainingTime(), 1000)));
        saida += processo.readAllStandardOutput();
        if (saida.size() > SaidaMaxima) {
            excedeu = true;
            break;
        }
    }
    if (processo.state() != QProcess::NotRunning) {
        processo.kill();
        processo.waitForFinished(5000);
        throw PlanilhaErro(
            excedeu ? QStringLiteral("O arquivo \"%1\" é grande demais para ser lido.").arg(caminho)
                    : motivoDanificado());
    }
    saida += processo.readAllStandardOutput();
    if (processo.exitStatus() != QProcess::NormalExit)
        throw PlanilhaErro(motivoDanificado());
    switch (processo.exitCode()) {
    case 0:
        break;
    case 2:
        throw PlanilhaErro(
            QStringLiteral("O arquivo \"%1\" não foi encontrado ou não pode ser lido.").arg(caminho));
    case 4:
        throw PlanilhaErro(mensagemProtegidaPorSenha(caminho));
    case 5:
        throw PlanilhaErro(
            QStringLiteral("O arquivo \"%1\" tem uma célula com texto longo demais para o formato "
                           ".xls (16 mil caracteres ou mais); encurte o texto dessa célula ou "
                           "salve a planilha como .xlsx.")
                .arg(caminho));
    case 6:
        throw PlanilhaErro(QStringLiteral("Memória insuficiente para ler o arquivo \"%1\".").arg(caminho));
    case 3:
        throw PlanilhaErro(
            QStringLiteral("O arquivo \"%1\" não é uma pasta de trabalho do Excel 97-2003 (.xls) "
                           "ou está danificado.")
                .arg(caminho));
    default:
        throw PlanilhaErro(motivoDanificado());
    }

    const QList<QByteArray> linhas = saida.split('\n');
    if (linhas.isEmpty() || linhas.constFirst() != "KELM-XLS 1" || !saida.endsWith("E\n"))
        throw PlanilhaErro(motivoDanificado());
    QList<Linha> *atual = nullptr;
    for (const QByteArray &linha : linhas) {
        const QList<QByteArray> campos = linha.split('\t');
        const QByteArray &marca = campos.constFirst();
        if (marca == "S" && campos.size() == 2) {
            m_nomes.append(desfazerEscape(campos.at(1)));
            m_planilhas.append(QList<Linha>());
        } else if (marca == "W" && campos.size() == 2) {
            const int indice = campos.at(1).toInt();
            atual = indice >= 0 && indice < m_planilhas.size() ? &m_planilhas[indice] : nullptr;
        } else if (marca == "C" && campos.size() == 5 && atual && campos.at(3).size() == 1) {
            const int numero = campos.at(1).toInt();
            const int coluna = campos.at(2).toInt();
            CelulaPlanilha c = celula(coluna, campos.at(3).at(0), desfazerEscape(campos.at(4)));
            if (c.texto.isEmpty())
                continue;
            if (atual->isEmpty() || atual->constLast().numero != numero)
                atual->append(Linha{numero, LinhaPlanilha()});
            atual->last().celulas.append(std::move(c));
        }
    }
}

QStringList LeitorXls::planilhas() const
{
    return m_nomes;
}

void LeitorXls::ler(int indice, const AoLerLinha &aoLer) const
{
    if (indice < 0 || indice >= m_planilhas.size())
        return;
    for (const Linha &linha : m_planilhas.at(indice)) {
        if (!aoLer(linha.numero, linha.celulas))
            return;
    }
}

} // namespace kelm
