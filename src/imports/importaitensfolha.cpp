#include "imports/importaitensfolha.h"

#include "common/interaction.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "imports/importacaoplanilha.h"
#include "payroll/folhaaberta.h"
#include "registers/identificadores.h"
#include "session/tdmprincipal.h"
#include "util/conversionerror.h"
#include "util/dates.h"
#include "util/identifiers.h"
#include "util/money.h"

#include <QLocale>

namespace kelm
{

namespace
{

// VALOR as Brazilian settings read a number: decimal comma. A number with more decimals than
// money keeps is rounded to four, ties to even, as every number read from a spreadsheet is.
Money valorDaPlanilha(const QString &texto)
{
    if (const auto valor = Money::parse(texto))
        return *valor;
    bool numero = false;
    const double lido = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(texto.trimmed(), &numero);
    if (numero) {
        if (const auto valor = Money::fromDoubleRounded(lido, RoundingMode::HalfEven))
            return *valor;
    }
    throw ConversionError(texto);
}

} // namespace

QStringList titulosItensFolha()
{
    return {QStringLiteral("NOME"), QStringLiteral("CPF"), QStringLiteral("VALOR")};
}

QList<ColunaPlanilha> colunasItensFolha()
{
    return {{QStringLiteral("NOME"), 0}, {QStringLiteral("CPF"), 11}, {QStringLiteral("VALOR"), 0}};
}

TdmImportarPessoaFolhaPagamento::TdmImportarPessoaFolhaPagamento(TdmPrincipal &dm, Interaction &ui,
                                                                 int codFolha)
    : ImportacaoPlanilha(ui, colunasItensFolha(), SessionAudit(dm))
    , m_dm(dm)
    , m_codFolha(codFolha)
{
}

QString TdmImportarPessoaFolhaPagamento::destinoNoHistorico() const
{
    return QStringLiteral("Itens da Folha: %1").arg(m_codFolha);
}

QString TdmImportarPessoaFolhaPagamento::nomeFolha() const
{
    return SqlQuery(m_dm.connection(),
                    QStringLiteral("SELECT nome_folha FROM tbl_folha WHERE cod_folha = :pCodFolha"))
        .bind(QStringLiteral("pCodFolha"), m_codFolha)
        .scalar()
        .toString();
}

TdmImportarPessoaFolhaPagamento::Resultado
TdmImportarPessoaFolhaPagamento::executar(bool confirmar, const AoTerminarLinha &aoTerminarLinha)
{
    if (!planilhaAberta()) {
        m_ui.information(MensagemInformeArquivoExcel);
        return {};
    }
    // Told before anything is written or recorded; each row's write checks again, inside its
    // transaction, in case another workstation closes the sheet during the run.
    if (confirmar) {
        try {
            exigirFolhaAberta(m_dm.connection(), m_codFolha);
        } catch (const DbError &erro) {
            m_ui.error(erro.message());
            return {};
        }
    }
    return percorrer(confirmar, aoTerminarLinha);
}

bool TdmImportarPessoaFolhaPagamento::ignorarLinha(const QStringList &linha) const
{
    return linha.at(int(ColunaItemFolha::Cpf)).isEmpty();
}

QStringList TdmImportarPessoaFolhaPagamento::validarLinha(const QStringList &linha)
{
    const QString &cpfLido = linha.at(int(ColunaItemFolha::Cpf));
    const QString &nomeLido = linha.at(int(ColunaItemFolha::Nome));
    QStringList erros;
    const auto erro = [&](const QString &motivo) {
        erros.append(linhaErroImportacao(motivo, cpfLido, nomeLido));
    };

    const QString cpf = cpfLido.trimmed();
    if (cpf.size() != 11) {
        erro(QStringLiteral("CPF TAMANHO INVÁLIDO"));
    } else if (!ValidaCPF(cpf, m_ui)) {
        erro(QStringLiteral("CPF INVÁLIDO"));
    } else {
        if (!m_situacaoCpf)
            m_situacaoCpf.emplace(
                m_dm.connection(),
                QStringLiteral("SELECT EXISTS (SELECT 1 FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf), "
                               "EXISTS (SELECT 1 FROM tbl_itemfolha WHERE cod_folha = :pCodFolha "
                               "AND cpf_cadpessoal = :pCpfNaFolha)"));
        SqlQuery &situacao = *m_situacaoCpf;
        situacao
            .bind({{QStringLiteral("pCpf"), cpf},
                   {QStringLiteral("pCodFolha"), m_codFolha},
                   {QStringLiteral("pCpfNaFolha"), cpf}})
            .exec();
        const bool lida = situacao.next();
        const bool cadastrada = lida && situacao.value(0).toBool();
        const bool naFolha = lida && situacao.value(1).toBool();
        situacao.finish();
        if (!cadastrada)
            erros.append(linhaErroImportacao(QStringLiteral("CPF INEXISTENTE NO CADASTRO PESSOAL"), cpfLido));
        if (naFolha)
            erro(QStringLiteral("CPF EXISTE NA FOLHA DE PAGAMENTO"));
    }
    if (nomeLido.trimmed().isEmpty())
        erros.append(linhaErroImportacao(QStringLiteral("NOME EM BRANCO"), cpfLido));
    // Only its presence is checked here; the amount is read when the item is written.
    if (linha.at(int(ColunaItemFolha::Valor)).trimmed().isEmpty())
        erro(QStringLiteral("VALOR DE PAGAMENTO EM BRANCO"));
    return erros;
}

void TdmImportarPessoaFolhaPagamento::gravarLinha(const QStringList &linha)
{
    const QString cpf = linha.at(int(ColunaItemFolha::Cpf)).trimmed();
    const Money bruto = valorDaPlanilha(linha.at(int(ColunaItemFolha::Valor)));
    const QString agora = dates::toStorage(m_dm.AgoraBanco());

    // Each item is written on its own: a failure later in the run leaves it written.
    Transaction transacao(m_dm.connection());
    exigirFolhaAberta(m_dm.connection(), m_codFolha);
    SqlQuery pessoa(
        m_dm.connection(),
        QStringLiteral("SELECT cod_tipocadastro, cod_formapgto, numbanco_cadpessoal, agencia_cadpessoal, "
                       "conta_cadpessoal, dacconta_cadpessoal FROM tbl_cadpessoal "
                       "WHERE cpf_cadpessoal = :pCpf"));
    pessoa.bind(QStringLiteral("pCpf"), cpf).exec();
    if (!pessoa.next())
        throw DbError(QStringLiteral("CPF %1 não encontrado no cadastro de pessoal.").arg(cpf));
    const auto texto = [&pessoa](int coluna) { return pessoa.value(coluna).toString().trimmed(); };

    // ArqPag is left to its column default.
    SqlQuery query(
        m_dm.connection(),
        QStringLiteral(
            "INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, cod_formapgto, "
            "numbanco_itemfolha, agencia_itemfolha, conta_itemfolha, dacconta_itemfolha, salbruto_itemfolha, "
            "nome_funcao, qtd_funcao, valunidade_funcao, numfalta_itemfolha, numdepend_itemfolha, "
            "descfalta_itemfolha, descsind_itemfolha, descprev_itemfolha, outrodesc_itemfolha, "
            "subsir_itemfolha, "
            "descir_itemfolha, salliq_itemfolha, valorinss_itemfolha, descdepend_itemfolha, "
            "descpensao_itemfolha, "
            "subpensao_itemfolha, descInssDevolvido, descinss_itemfolha, recebextinss_itemfolha, "
            "auxilioAlimentacao, dtprevpag_itemfolha, dtliquid_folha) "
            "VALUES (:pCodFolha, :pCpf, :pTipo, :pForma, :pBanco, :pAgencia, :pConta, :pDac, :pBruto, "
            "'NENHUMA', "
            ":pQtd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :pPrevisto, :pLiquidacao)"));
    query
        .bind({{QStringLiteral("pCodFolha"), m_codFolha},
               {QStringLiteral("pCpf"), cpf},
               {QStringLiteral("pTipo"), texto(0).toUpper()},
               {QStringLiteral("pForma"), pessoa.value(1)},
               {QStringLiteral("pBanco"), texto(2)},
               {QStringLiteral("pAgencia"), texto(3)},
               {QStringLiteral("pConta"), texto(4)},
               {QStringLiteral("pDac"), texto(5)},
               {QStringLiteral("pBruto"), bruto.toSql()},
               {QStringLiteral("pQtd"), Money::fromReais(1).toSql()},
               {QStringLiteral("pPrevisto"), agora},
               {QStringLiteral("pLiquidacao"), agora}})
        .exec();
    transacao.commit();
}

} // namespace kelm
