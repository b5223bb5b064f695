#include "files/consolidador.h"

#include "common/interaction.h"
#include "common/registertypes.h"
#include "db/dberror.h"
#include "files/consolidadordados.h"
#include "files/consolidadorlinhas.h"
#include "files/fixedwidth.h"
#include "files/producedfile.h"
#include "session/tdmprincipal.h"
#include "util/text.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace kelm
{

namespace consolidador
{

QString pagadorForaDaFolha(const QString &nome)
{
    return QStringLiteral("O Pagador do Pensionista ") + nome +
           QStringLiteral(" não está na Folha! O arquivo não poderá ser gerado!");
}

QString pensaoMaiorOuIgual(const QString &nome)
{
    return QStringLiteral("O valor de pagamento do Pensionista ") + nome +
           QStringLiteral(" é maior ou igual ao do Pagador da pensão! O arquivo não poderá ser gerado!");
}

QString nomeProposto(int codFolha)
{
    return QStringLiteral("KELM-FOLHA_") + QString::number(codFolha);
}

QString nomeArquivo(const QString &escolhido, int k)
{
    QString base = escolhido;
    if (base.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QLatin1Char('_') + CompletaZerosEsquerda(3, QString::number(k)) + QStringLiteral(".TXT");
}

QList<int> divisao(int total, int arquivos)
{
    if (arquivos < 1 || total / arquivos == 0)
        return {};
    const int porArquivo = total / arquivos;
    QList<int> tamanhos(arquivos, porArquivo);
    tamanhos.last() = total - porArquivo * (arquivos - 1);
    return tamanhos;
}

namespace
{

// The CPF as a key that means the same text whatever bytes its row was kept in. The payer's
// CPF is compared trimmed, the item's as it is.
QByteArray chaveCpf(const LinhasDaFolha &linhas, qsizetype i, Texto coluna, bool aparado)
{
    const QByteArrayView bytes = linhas.texto(i, coluna);
    // Plain digits (every CPF in practice) are the same in both forms and need no trimming.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return QByteArray::fromRawData(bytes.data(), bytes.size());
    const QString texto = linhas.textoCompleto(i, coluna);
    return (aparado ? texto.trimmed() : texto).toUtf8();
}

} // namespace

std::optional<QString> verificarPensoes(const LinhasDaFolha &linhas)
{
    // The type is plain ASCII, the same bytes in either form of a row.
    const QByteArray pensionista = TipoCadastro::Pensionista.toLatin1();
    QList<qsizetype> pensionistas;
    for (qsizetype i = 0; i < linhas.size(); ++i)
        if (linhas.texto(i, Texto::TipoCadastro) == pensionista)
            pensionistas.append(i);
    if (pensionistas.isEmpty())
        return std::nullopt;

    // Only the payers' gross amounts are needed; the last item of a CPF counts.
    QHash<QByteArray, std::optional<Money>> brutoDoPagador;
    for (const qsizetype i : pensionistas)
        brutoDoPagador.insert(chaveCpf(linhas, i, Texto::CpfPagadorPensao, true), std::nullopt);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const auto pagador = brutoDoPagador.find(chaveCpf(linhas, i, Texto::Cpf, false));
        if (pagador != brutoDoPagador.end())
            *pagador = linhas.bruto(i);
    }
    for (const qsizetype i : pensionistas) {
        const std::optional<Money> &pagador =
            brutoDoPagador.value(chaveCpf(linhas, i, Texto::CpfPagadorPensao, true));
        if (!pagador)
            return pagadorForaDaFolha(linhas.textoCompleto(i, Texto::Nome));
        if (linhas.bruto(i) >= *pagador)
            return pensaoMaiorOuIgual(linhas.textoCompleto(i, Texto::Nome));
    }
    return std::nullopt;
}

} // namespace consolidador

using namespace consolidador;

GeradorConsolidador::GeradorConsolidador(TdmPrincipal &dm, Interaction &ui)
    : m_dm(dm)
    , m_ui(ui)
{
}

QList<FolhaProjeto> GeradorConsolidador::folhas()
{
    try {
        return folhasComProjeto(m_dm.connection());
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return {};
    }
}

int GeradorConsolidador::totalRegistros(int codFolha)
{
    try {
        return totalItens(m_dm.connection(), codFolha);
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return 0;
    }
}

std::optional<QStringList> GeradorConsolidador::gerar(const FolhaProjeto &folha, int arquivos)
{
    DadosFolha dados;
    LinhasDaFolha linhas;
    int total = 0;
    try {
        total = totalItens(m_dm.connection(), folha.codigo);
        dados = dadosFolha(m_dm.connection(), folha);
        linhas = LinhasDaFolha::ler(m_dm.connection(), folha.codigo, dados.inicio, total);
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return std::nullopt;
    }
    if (linhas.isEmpty()) {
        m_ui.warning(FolhaSemRegistros);
        return std::nullopt;
    }
    if (const auto erro = verificarPensoes(linhas)) {
        m_ui.error(*erro);
        return std::nullopt;
    }
    const QString escolhido =
        m_ui.chooseSaveFile(FileKind::Consolidador, TituloSalvar, nomeProposto(folha.codigo), FiltroSalvar);
    if (escolhido.isEmpty()) {
        m_ui.warning(GeracaoCancelada);
        return std::nullopt;
    }
    // The item count decides the split; an item whose person is gone cannot be written,
    // and extra rows (none expected) land in the last file.
    total = std::min(total, int(linhas.size()));
    QList<int> tamanhos = divisao(total, arquivos);
    if (tamanhos.isEmpty()) {
        m_ui.error(ArquivosDemais);
        return std::nullopt;
    }
    tamanhos.last() += linhas.size() - total;

    m_ui.progressBegin(QString(), total);
    const auto conteudos = montar(dados, linhas, tamanhos);
    m_ui.progressEnd();
    if (!conteudos)
        return std::nullopt;

    // Each file goes into place with its own event; one that cannot be written stops the
    // export and leaves those before it in place.
    QStringList gravados;
    for (int k = 0; k < conteudos->size(); ++k) {
        const QString nome = nomeArquivo(escolhido, k + 1);
        try {
            writeProducedFile(SessionAudit(m_dm), nome, conteudos->at(k),
                              QStringLiteral("do Consolidador da Folha %1").arg(folha.codigo));
        } catch (const FileWriteError &error) {
            m_ui.error(ErroGravacao + error.message());
            return std::nullopt;
        } catch (const DbError &error) {
            m_ui.error(ErroGravacao + error.message());
            return std::nullopt;
        }
        gravados.append(QFileInfo(nome).absoluteFilePath());
    }
    m_ui.filesWritten(GeradoComSucesso, gravados);
    return gravados;
}

std::optional<QList<QByteArray>>
GeradorConsolidador::montar(const DadosFolha &dados, const LinhasDaFolha &linhas, const QList<int> &tamanhos)
{
    QList<QByteArray> conteudos;
    conteudos.reserve(tamanhos.size());
    qsizetype proxima = 0;
    try {
        const DetalhesDaFolha detalhes(dados);
        for (const int tamanho : tamanhos) {
            FixedWidthFile arquivo;
            arquivo.reserve(qsizetype(tamanho + 2) * (LarguraRegistro + 2));
            arquivo.append(cabecalho(), QStringLiteral("cabeçalho"));
            for (int i = 0; i < tamanho; ++i, ++proxima) {
                const auto direto = [&](char *destino) {
                    return detalhes.detalheLatin1(linhas, proxima, destino);
                };
                if (!arquivo.appendInPlace(LarguraRegistro, direto)) {
                    const LinhaExportacao linha = linhas.linha(proxima);
                    arquivo.append(detalhes.detalhe(linha), linha.nome.trimmed());
                }
                m_ui.progressStep(int(proxima + 1));
            }
            arquivo.append(trailer(tamanho + 2), QStringLiteral("trailer"));
            conteudos.append(arquivo.bytes());
        }
    } catch (const ParadaConsolidador &parada) {
        m_ui.error(parada.message());
        return std::nullopt;
    } catch (const RecordWidthError &error) {
        m_ui.error(error.message() + QStringLiteral(" O arquivo não poderá ser gerado!"));
        return std::nullopt;
    }
    return conteudos;
}

} // namespace kelm
