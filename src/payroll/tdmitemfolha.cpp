#include "payroll/tdmitemfolha.h"

#include "common/editconflict.h"
#include "common/interaction.h"
#include "db/dberror.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "hr/hrdirectory.h"
#include "hr/hrrules.h"
#include "payroll/folhaaberta.h"
#include "registers/formapagamento.h"
#include "session/sessionaudit.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"
#include "util/text.h"

namespace kelm
{

namespace
{

// Keeps NULL columns NULL when a value read from one row is written into another.
QVariant textoOuNulo(const QString &text)
{
    return text.isNull() ? QVariant() : QVariant(text);
}

QString soDigitos(const QString &text)
{
    QString digitos;
    for (QChar c : text) {
        if (c.isDigit())
            digitos.append(c);
    }
    return digitos;
}

// Names compare without case and accents: stored names are folded, old rows and typing
// may not be.
QString chaveNome(const QString &nome)
{
    return RetiraAcentos(nome).toCaseFolded();
}

// The first row, in list order, whose name begins with `inicio`.
std::optional<QString> primeiroPorNome(const QList<PessoaLinha> &linhas, const QString &inicio)
{
    const QString chave = chaveNome(inicio);
    for (const PessoaLinha &linha : linhas) {
        if (chaveNome(linha.nome).startsWith(chave))
            return linha.cpf;
    }
    return std::nullopt;
}

// "da Folha 12: JOSE DA SILVA - CPF 123.456.789-09"
QString itemNomeado(int codFolha, const QString &nome, const QString &cpf)
{
    return QStringLiteral("da Folha %1: ").arg(codFolha) + eventoPessoa(nome, cpf);
}

QString ordemPorNome(const QSqlDatabase &db)
{
    return QStringLiteral(" ORDER BY %1, p.cpf_cadpessoal")
        .arg(SqlDialect(db).orderCaseless(QStringLiteral("p.nome_cadpessoal")));
}

} // namespace

TdmItemFolha::TdmItemFolha(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui)
    : m_dm(dm)
    , m_hr(hr)
    , m_ui(ui)
    , m_lidos(
          QStringLiteral("tbl_itemfolha"), QStringLiteral("cod_folha, cpf_cadpessoal"),
          QStringLiteral("cod_tipocadastro, nome_funcao, qtd_funcao, valunidade_funcao, salbruto_itemfolha, "
                         "auxilioAlimentacao, cod_formapgto, numbanco_itemfolha, agencia_itemfolha, "
                         "conta_itemfolha, dacconta_itemfolha"))
{
}

QSqlDatabase TdmItemFolha::db() const
{
    return m_dm.connection();
}

bool TdmItemFolha::registrarModoEdicao(int codFolha)
{
    try {
        m_dm.RegistraEvento(eventoModoEdicao(codFolha), m_dm.usuarioAtual());
        return true;
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return false;
    }
}

std::optional<CabecalhoFolha> TdmItemFolha::cabecalho(int codFolha) const
{
    SqlQuery query(db(), QStringLiteral("SELECT nome_folha, dtcria_folha, dtprevpag_folha, fechada_folha "
                                        "FROM tbl_folha WHERE cod_folha = :pCodFolha"));
    query.bind(QStringLiteral("pCodFolha"), codFolha).exec();
    if (!query.next())
        return std::nullopt;
    return CabecalhoFolha{codFolha, query.value(0).toString(), dates::fromStorage(query.value(1).toString()),
                          dates::fromStorage(query.value(2).toString()), query.value(3).toInt() != 0};
}

QList<PessoaLinha> TdmItemFolha::pessoas() const
{
    SqlQuery query(db(), QStringLiteral("SELECT p.cpf_cadpessoal, p.nome_cadpessoal FROM tbl_cadpessoal p") +
                             ordemPorNome(db()));
    query.exec();
    QList<PessoaLinha> linhas;
    while (query.next())
        linhas.append({query.value(0).toString(), query.value(1).toString()});
    return linhas;
}

QList<ParticipanteLinha> TdmItemFolha::participantes(int codFolha) const
{
    SqlQuery query(db(), QStringLiteral("SELECT i.cpf_cadpessoal, p.nome_cadpessoal, f.descreduz_formapgto, "
                                        "i.numbanco_itemfolha, i.agencia_itemfolha, i.conta_itemfolha, "
                                        "i.dacconta_itemfolha FROM tbl_itemfolha i "
                                        "JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
                                        "LEFT JOIN tbl_formapgto f ON f.cod_formapgto = i.cod_formapgto "
                                        "WHERE i.cod_folha = :pCodFolha") +
                             ordemPorNome(db()));
    query.bind(QStringLiteral("pCodFolha"), codFolha).exec();
    QList<ParticipanteLinha> linhas;
    while (query.next()) {
        linhas.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toString(), query.value(4).toString(), query.value(5).toString(),
                       query.value(6).toString()});
    }
    return linhas;
}

QList<ItemResumoLinha> TdmItemFolha::itensResumo(int codFolha) const
{
    SqlQuery query(
        db(),
        QStringLiteral("SELECT i.cpf_cadpessoal, p.nomereduz_cadpessoal, i.cod_tipocadastro, "
                       "i.salbruto_itemfolha, i.nome_funcao, i.qtd_funcao, i.salliq_itemfolha, "
                       "f.descreduz_formapgto, i.descinss_itemfolha, i.descir_itemfolha FROM tbl_itemfolha i "
                       "JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
                       "LEFT JOIN tbl_formapgto f ON f.cod_formapgto = i.cod_formapgto "
                       "WHERE i.cod_folha = :pCodFolha") +
            ordemPorNome(db()));
    query.bind(QStringLiteral("pCodFolha"), codFolha).exec();
    QList<ItemResumoLinha> linhas;
    while (query.next()) {
        ItemResumoLinha linha;
        linha.cpf = query.value(0).toString();
        linha.nome = query.value(1).toString();
        linha.tipoCadastro = query.value(2).toString();
        linha.bruto = Money::fromSql(query.value(3));
        linha.funcao = query.value(4).toString();
        linha.qtdFuncao = Money::fromSql(query.value(5));
        linha.liquido = Money::fromSql(query.value(6));
        linha.formaPgto = query.value(7).toString();
        linha.inss = Money::fromSql(query.value(8));
        linha.ir = Money::fromSql(query.value(9));
        linhas.append(linha);
    }
    return linhas;
}

int TdmItemFolha::totalItens(int codFolha) const
{
    return SqlQuery(db(), QStringLiteral("SELECT count(*) FROM tbl_itemfolha WHERE cod_folha = :pCodFolha"))
        .bind(QStringLiteral("pCodFolha"), codFolha)
        .scalar()
        .toInt();
}

bool TdmItemFolha::temItem(int codFolha, const QString &cpf) const
{
    return SqlQuery(db(), QStringLiteral("SELECT cpf_cadpessoal, cod_folha FROM tbl_itemfolha "
                                         "WHERE cpf_cadpessoal = :paraCPF and cod_folha = :paraCodFolha"))
        .bind({{QStringLiteral("paraCPF"), cpf}, {QStringLiteral("paraCodFolha"), codFolha}})
        .scalar()
        .isValid();
}

std::optional<PessoaItem> TdmItemFolha::pessoa(const QString &cpf) const
{
    SqlQuery query(db(), QStringLiteral("SELECT cpf_cadpessoal, nome_cadpessoal, nomereduz_cadpessoal, "
                                        "cod_tipocadastro, numdocinss_cadpessoal, cod_formapgto, "
                                        "numbanco_cadpessoal, agencia_cadpessoal, conta_cadpessoal, "
                                        "dacconta_cadpessoal, auxilioAlimentacao FROM tbl_cadpessoal "
                                        "WHERE cpf_cadpessoal = :pCpf"));
    query.bind(QStringLiteral("pCpf"), cpf).exec();
    if (!query.next())
        return std::nullopt;
    PessoaItem p;
    p.cpf = query.value(0).toString();
    p.nome = query.value(1).toString();
    p.nomeReduz = query.value(2).toString();
    p.tipoCadastro = query.value(3).toString();
    p.numDocInss = query.value(4).toString();
    p.formaPgto = query.value(5).toString();
    p.banco = query.value(6).toString();
    p.agencia = query.value(7).toString();
    p.conta = query.value(8).toString();
    p.dacConta = query.value(9).toString();
    p.auxilioAlimentacao = Money::fromSql(query.value(10));
    return p;
}

std::optional<ItemFolha> TdmItemFolha::item(int codFolha, const QString &cpf) const
{
    m_lidos.remember(db(), {codFolha, cpf});
    SqlQuery query(db(),
                   QStringLiteral("SELECT cod_tipocadastro, nome_funcao, qtd_funcao, valunidade_funcao, "
                                  "salbruto_itemfolha, auxilioAlimentacao, cod_formapgto, "
                                  "numbanco_itemfolha, agencia_itemfolha, conta_itemfolha, "
                                  "dacconta_itemfolha FROM tbl_itemfolha "
                                  "WHERE cod_folha = :pCodFolha AND cpf_cadpessoal = :pCpf"));
    query.bind({{QStringLiteral("pCodFolha"), codFolha}, {QStringLiteral("pCpf"), cpf}}).exec();
    if (!query.next())
        return std::nullopt;
    ItemFolha item;
    item.codFolha = codFolha;
    item.cpf = cpf;
    item.tipoCadastro = query.value(0).toString();
    item.funcao = query.value(1).toString();
    item.qtdFuncao = Money::fromSql(query.value(2));
    item.valUnidade = Money::fromSql(query.value(3));
    item.bruto = Money::fromSql(query.value(4));
    item.auxilioAlimentacao = Money::fromSql(query.value(5));
    item.formaPgto = query.value(6).toString();
    item.banco = query.value(7).toString();
    item.agencia = query.value(8).toString();
    item.conta = query.value(9).toString();
    item.dacConta = query.value(10).toString();
    return item;
}

QList<FuncaoItem> TdmItemFolha::funcoes() const
{
    SqlQuery query(db(), QStringLiteral("SELECT nome_funcao, valorunidade_funcao FROM tbl_funcao "
                                        "ORDER BY cod_funcao, nome_funcao"));
    query.exec();
    QList<FuncaoItem> lista;
    while (query.next())
        lista.append({query.value(0).toString(), Money::fromSql(query.value(1))});
    return lista;
}

std::optional<QString> TdmItemFolha::localizarPessoaPorNome(const QString &inicio)
{
    const auto cpf = primeiroPorNome(pessoas(), inicio);
    if (!cpf)
        m_ui.information(QStringLiteral("Nome não encontrado."));
    return cpf;
}

std::optional<QString> TdmItemFolha::localizarPessoaPorCpf(const QString &digitado)
{
    const QVariant cpf =
        SqlQuery(db(),
                 QStringLiteral("SELECT cpf_cadpessoal FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf"))
            .bind(QStringLiteral("pCpf"), soDigitos(digitado))
            .scalar();
    if (!cpf.isValid()) {
        m_ui.information(QStringLiteral("CPF não encontrado."));
        return std::nullopt;
    }
    return cpf.toString();
}

std::optional<QString> TdmItemFolha::localizarNaFolhaPorNome(int codFolha, const QString &inicio)
{
    SqlQuery query(db(), QStringLiteral("SELECT p.cpf_cadpessoal, p.nome_cadpessoal FROM tbl_cadpessoal p "
                                        "JOIN tbl_itemfolha i ON i.cpf_cadpessoal = p.cpf_cadpessoal "
                                        "WHERE i.cod_folha = :pCodFolha") +
                             ordemPorNome(db()));
    query.bind(QStringLiteral("pCodFolha"), codFolha).exec();
    QList<PessoaLinha> daFolha;
    while (query.next())
        daFolha.append({query.value(0).toString(), query.value(1).toString()});
    const auto cpf = primeiroPorNome(daFolha, inicio);
    if (!cpf)
        m_ui.error(QStringLiteral("Nome não encontrado."));
    return cpf;
}

std::optional<QString> TdmItemFolha::localizarNaFolhaPorCpf(int codFolha, const QString &digitado)
{
    const QString cpf = soDigitos(digitado);
    if (!temItem(codFolha, cpf)) {
        m_ui.error(QStringLiteral("CPF não faz parte da folha."));
        return std::nullopt;
    }
    return cpf;
}

bool TdmItemFolha::aceitoPeloRh(const PessoaItem &pessoa)
{
    // The sheet always asks HR, so that an unreachable server is reported even with the
    // DB-RH switch on; the switch only lifts the rule.
    bool encontrado = false;
    try {
        encontrado = m_hr.lookup(pessoa.cpf).has_value();
    } catch (const HrUnavailable &falha) {
        m_ui.error(mensagemFalhaRhNaFolha(falha.message()));
        return true;
    }
    if (const auto recusa = recusaAdicionarNaFolha(encontrado, m_dm.impedirValidacaoDbRh(),
                                                   pessoa.tipoCadastro, pessoa.nome)) {
        m_ui.error(*recusa);
        return false;
    }
    return true;
}

bool TdmItemFolha::adicionar(int codFolha, const QString &cpf, const DialogoItem &dialogo)
{
    try {
        const std::optional<PessoaItem> p = pessoa(cpf);
        if (!p || !aceitoPeloRh(*p))
            return false;
        if (temItem(codFolha, cpf)) {
            m_ui.error(QStringLiteral("Item já consta na Folha."));
            return false;
        }
        const std::optional<DadosItem> dados = dialogo(*p, std::nullopt);
        if (!dados)
            return false;
        // The item and its event are stored together or not at all.
        Transaction transaction(db());
        exigirFolhaAberta(db(), codFolha);
        inserir(codFolha, *p, *dados);
        SessionAudit(m_dm).record(QStringLiteral("INCLUSÃO de Item ") +
                                  itemNomeado(codFolha, p->nome, p->cpf) + QStringLiteral(" - Valor Bruto ") +
                                  dados->bruto.toString() + QStringLiteral(" ;"));
        transaction.commit();
        return true;
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return false;
    }
}

void TdmItemFolha::inserir(int codFolha, const PessoaItem &pessoa, const DadosItem &dados)
{
    const QString forma = formaPagamentoItem(pessoa.banco);
    const bool ordem = forma == FormaPagamento::OrdemPagamento;
    // The dates come from the sheet row as stored; the withholding and net columns start
    // at 0 and the INSS ones empty: nothing here computes them.
    SqlQuery query(
        db(),
        QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                       "nome_funcao, qtd_funcao, valunidade_funcao, salbruto_itemfolha, auxilioAlimentacao, "
                       "cod_formapgto, numbanco_itemfolha, agencia_itemfolha, conta_itemfolha, "
                       "dacconta_itemfolha, dtprevpag_itemfolha, dtliquid_folha, descsind_itemfolha, "
                       "descprev_itemfolha, outrodesc_itemfolha, numfalta_itemfolha, descfalta_itemfolha, "
                       "subsir_itemfolha, descir_itemfolha, salliq_itemfolha) "
                       "SELECT cod_folha, :pCpf, :pTipo, :pFuncao, :pQtd, :pUnidade, :pBruto, :pAuxilio, "
                       ":pForma, :pBanco, :pAgencia, :pConta, :pDac, dtprevpag_folha, dtliquid_folha, "
                       "0, 0, 0, 0, 0, 0, 0, 0 FROM tbl_folha WHERE cod_folha = :pCodFolha"));
    query
        .bind(
            {{QStringLiteral("pCpf"), pessoa.cpf},
             {QStringLiteral("pTipo"), dados.tipoCadastro},
             {QStringLiteral("pFuncao"), dados.funcao},
             {QStringLiteral("pQtd"), dados.quantidade.toSql()},
             {QStringLiteral("pUnidade"), dados.valorUnidade.toSql()},
             {QStringLiteral("pBruto"), dados.bruto.toSql()},
             {QStringLiteral("pAuxilio"), dados.auxilioAlimentacao.toSql()},
             {QStringLiteral("pForma"), forma},
             {QStringLiteral("pBanco"), ordem ? DadosOrdemPagamento::Banco : textoOuNulo(pessoa.banco)},
             {QStringLiteral("pAgencia"), ordem ? DadosOrdemPagamento::Agencia : textoOuNulo(pessoa.agencia)},
             {QStringLiteral("pConta"), ordem ? DadosOrdemPagamento::Conta : textoOuNulo(pessoa.conta)},
             {QStringLiteral("pDac"), ordem ? DadosOrdemPagamento::Dac : textoOuNulo(pessoa.dacConta)},
             {QStringLiteral("pCodFolha"), codFolha}})
        .exec();
}

bool TdmItemFolha::editar(int codFolha, const QString &cpf, const DialogoItem &dialogo)
{
    try {
        const std::optional<ItemFolha> atual = item(codFolha, cpf);
        const std::optional<PessoaItem> p = pessoa(cpf);
        if (!atual || !p)
            return false;
        const std::optional<DadosItem> dados = dialogo(*p, atual);
        if (!dados)
            return false;
        atualizar(*atual, *p, *dados);
        return true;
    } catch (const EditConflict &conflito) {
        m_ui.error(conflito.message());
        return false;
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return false;
    }
}

void TdmItemFolha::atualizar(const ItemFolha &item, const PessoaItem &pessoa, const DadosItem &dados)
{
    // A payment-order item stays one; any other follows the person's current register.
    const bool ordem = item.formaPgto == FormaPagamento::OrdemPagamento;
    Transaction transaction(db());
    exigirFolhaAberta(db(), item.codFolha);
    m_lidos.verify(db(), {item.codFolha, item.cpf});
    SqlQuery query(
        db(), QStringLiteral("UPDATE tbl_itemfolha SET cod_tipocadastro = :pTipo, nome_funcao = :pFuncao, "
                             "qtd_funcao = :pQtd, valunidade_funcao = :pUnidade, "
                             "salbruto_itemfolha = :pBruto, auxilioAlimentacao = :pAuxilio, "
                             "cod_formapgto = :pForma, numbanco_itemfolha = :pBanco, "
                             "agencia_itemfolha = :pAgencia, conta_itemfolha = :pConta, "
                             "dacconta_itemfolha = :pDac "
                             "WHERE cod_folha = :pCodFolha AND cpf_cadpessoal = :pCpf"));
    query
        .bind(
            {{QStringLiteral("pTipo"), dados.tipoCadastro},
             {QStringLiteral("pFuncao"), dados.funcao},
             {QStringLiteral("pQtd"), dados.quantidade.toSql()},
             {QStringLiteral("pUnidade"), dados.valorUnidade.toSql()},
             {QStringLiteral("pBruto"), dados.bruto.toSql()},
             {QStringLiteral("pAuxilio"), dados.auxilioAlimentacao.toSql()},
             {QStringLiteral("pForma"),
              ordem ? FormaPagamento::OrdemPagamento : textoOuNulo(pessoa.formaPgto)},
             {QStringLiteral("pBanco"), ordem ? DadosOrdemPagamento::Banco : textoOuNulo(pessoa.banco)},
             {QStringLiteral("pAgencia"), ordem ? DadosOrdemPagamento::Agencia : textoOuNulo(pessoa.agencia)},
             {QStringLiteral("pConta"), ordem ? DadosOrdemPagamento::Conta : textoOuNulo(pessoa.conta)},
             {QStringLiteral("pDac"), ordem ? DadosOrdemPagamento::Dac : textoOuNulo(pessoa.dacConta)},
             {QStringLiteral("pCodFolha"), item.codFolha},
             {QStringLiteral("pCpf"), item.cpf}})
        .exec();
    if (query.numRowsAffected() == 0)
        throw EditConflict(EditConflict::Kind::Deleted);
    QStringList mudancas;
    if (dados.funcao != item.funcao)
        mudancas.append(QStringLiteral("Função %1 (antes %2)").arg(dados.funcao, item.funcao));
    if (dados.bruto != item.bruto)
        mudancas.append(
            QStringLiteral("Valor Bruto %1 (antes %2)").arg(dados.bruto.toString(), item.bruto.toString()));
    SessionAudit(m_dm).record(
        QStringLiteral("ALTERAÇÃO de Item ") + itemNomeado(item.codFolha, pessoa.nome, item.cpf) +
        (mudancas.isEmpty() ? QString() : QStringLiteral(" - ") + mudancas.join(QStringLiteral(", "))) +
        QStringLiteral(" ;"));
    m_lidos.remember(db(), {item.codFolha, item.cpf});
    transaction.commit();
}

bool TdmItemFolha::remover(int codFolha, const QString &cpf)
{
    try {
        if (totalItens(codFolha) == 0) {
            m_ui.plain(QStringLiteral("Folha de Pagamento está vazia."));
            return false;
        }
        if (cpf.isEmpty() || !m_ui.confirm(QStringLiteral("Deseja remover esse item?")))
            return false;
        Transaction transaction(db());
        exigirFolhaAberta(db(), codFolha);
        m_lidos.verify(db(), {codFolha, cpf});
        const std::optional<PessoaItem> p = pessoa(cpf);
        SqlQuery apagar(db(), QStringLiteral("DELETE FROM tbl_itemfolha WHERE cod_folha = :pCodFolha "
                                             "AND cpf_cadpessoal = :pCpf"));
        apagar.bind({{QStringLiteral("pCodFolha"), codFolha}, {QStringLiteral("pCpf"), cpf}}).exec();
        if (apagar.numRowsAffected() == 0)
            throw EditConflict(EditConflict::Kind::Deleted);
        SessionAudit(m_dm).record(QStringLiteral("EXCLUSÃO de Item ") +
                                  itemNomeado(codFolha, p ? p->nome : QString(), cpf) + QStringLiteral(" ;"));
        transaction.commit();
        m_lidos.forget({codFolha, cpf});
        return true;
    } catch (const EditConflict &conflito) {
        m_ui.error(conflito.message());
        return false;
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return false;
    }
}

} // namespace kelm
