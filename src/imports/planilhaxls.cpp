#include "imports/planilhaxls.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QVarLengthArray>

namespace kelm
{

namespace
{

// Longer than any sound workbook takes; FreeXL looping on a damaged one is stopped here.
constexpr int TempoMaximoMs = 30000;
// The process's text is kept while the workbook is read: far more than a worksheet of people or
// payments gives (about 25 bytes a cell), well inside the memory the program may take. A sheet
// filled to its last row and column is refused.
constexpr qint64 SaidaMaxima = qint64(96) * 1024 * 1024;

// The fields of a line, split at its tabs (a tab inside a cell comes escaped); a line of more
// than six fields gives six, the last holding the rest.
QVarLengthArray<QByteArrayView, 6> campos(QByteArrayView linha)
{
    QVarLengthArray<QByteArrayView, 6> partes;
    qsizetype inicio = 0;
    while (partes.size() < 5) {
        const qsizetype tab = linha.indexOf('\t', inicio);
        if (tab < 0)
            break;
        partes.append(linha.sliced(inicio, tab - inicio));
        inicio = tab + 1;
    }
    partes.append(linha.sliced(inicio));
    return partes;
}

// Calls `aoLer` with each line of `texto` (without its end), while it returns true.
template <typename F> void porLinha(const QByteArray &texto, F aoLer)
{
    qsizetype inicio = 0;
    while (inicio < texto.size()) {
        qsizetype fim = texto.indexOf('\n', inicio);
        if (fim < 0)
            fim = texto.size();
        if (!aoLer(QByteArrayView(texto).sliced(inicio, fim - inicio)))
            return;
        inicio = fim + 1;
    }
}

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

    if (!saida.startsWith("KELM-XLS 1\n") || !saida.endsWith("E\n"))
        throw PlanilhaErro(motivoDanificado());
    m_saida = std::move(saida);
    porLinha(m_saida, [this](QByteArrayView linha) {
        if (linha.startsWith("S\t"))
            m_nomes.append(desfazerEscape(linha.sliced(2)));
        return true;
    });
}

QStringList LeitorXls::planilhas() const
{
    return m_nomes;
}

void LeitorXls::ler(int indice, const AoLerLinha &aoLer, const ColunasLidas &colunas) const
{
    if (indice < 0 || indice >= m_nomes.size())
        return;
    // The worksheet's cells come after its "W" line, row by row.
    bool naPlanilha = false;
    int numero = -1;
    LinhaPlanilha celulas;
    bool continuar = true;
    porLinha(m_saida, [&](QByteArrayView linha) {
        const auto partes = campos(linha);
        const QByteArrayView marca = partes.front();
        if (marca == "W" && partes.size() == 2) {
            if (naPlanilha)
                return false;
            naPlanilha = partes.at(1).toInt() == indice;
        } else if (naPlanilha && marca == "C" && partes.size() == 5 && partes.at(3).size() == 1) {
            const int linhaDaCelula = partes.at(1).toInt();
            const int coluna = partes.at(2).toInt();
            if (!colunas.contem(coluna))
                return true;
            CelulaPlanilha c = celula(coluna, partes.at(3).at(0), desfazerEscape(partes.at(4)));
            if (c.texto.isEmpty())
                return true;
            if (linhaDaCelula != numero && !celulas.isEmpty()) {
                continuar = aoLer(numero, celulas);
                celulas.clear();
                if (!continuar)
                    return false;
            }
            numero = linhaDaCelula;
            celulas.append(std::move(c));
        }
        return true;
    });
    if (continuar && !celulas.isEmpty())
        aoLer(numero, celulas);
}

} // namespace kelm
