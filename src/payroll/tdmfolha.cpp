#include "payroll/tdmfolha.h"

#include "common/interaction.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "registers/registerchecks.h"
#include "session/accesspolicy.h"
#include "session/sessionaudit.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"
#include "util/text.h"

namespace kelm
{

namespace
{

const QString colunasFolha = QStringLiteral(
    "cod_folha, nome_folha, dtcria_folha, dtprevpag_folha, desc_folha, cod_pagador, fechada_folha, "
    "cod_projeto, processo_folha, dtini_folha, dtfim_folha, periodo_folha, dtliquid_folha, dtPagDef, "
    "dtLiquidDef");

QString ordemSql(const QSqlDatabase &db, OrdemFolhas ordem)
{
    // The number breaks ties, so equal names or dates always list the same way.
    switch (ordem) {
    case OrdemFolhas::Nome:
        return QStringLiteral(" ORDER BY %1, tbl_folha.cod_folha")
            .arg(SqlDialect(db).orderCaseless(QStringLiteral("tbl_folha.nome_folha")));
    case OrdemFolhas::DataPagamento:
        // Sheets without the date first, as SQLite orders NULL; the server would put them last.
        return QStringLiteral(" ORDER BY dtPagDef NULLS FIRST, tbl_folha.cod_folha");
    case OrdemFolhas::Codigo:
        break;
    }
    return QStringLiteral(" ORDER BY tbl_folha.cod_folha");
}

std::optional<int> optionalInt(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

QVariant optionalIntSql(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant();
}

Folha folhaDaLinha(SqlQuery &query)
{
    Folha folha;
    folha.codigo = query.value(0).toInt();
    folha.nome = query.value(1).toString();
    folha.dtCria = dates::fromStorage(query.value(2).toString());
    folha.dtPrevPag = dates::fromStorage(query.value(3).toString());
    folha.descricao = query.value(4).toString();
    folha.codPagador = optionalInt(query.value(5));
    folha.fechada = query.value(6).toInt() != 0;
    folha.codProjeto = query.value(7);
    folha.processo = query.value(8).toString();
    folha.dtIni = dates::dateFromStorage(query.value(9).toString());
    folha.dtFim = dates::dateFromStorage(query.value(10).toString());
    folha.periodo = query.value(11).toString();
    folha.dtLiquid = dates::fromStorage(query.value(12).toString());
    folha.dtPagDef = dates::fromStorage(query.value(13).toString());
    folha.dtLiquidDef = dates::fromStorage(query.value(14).toString());
    return folha;
}

QList<OpcaoFolha> opcoes(const QSqlDatabase &db, const QString &sql, const QVariant &codFolha = {})
{
    SqlQuery query(db, sql);
    if (codFolha.isValid())
        query.bind(QStringLiteral("pCodFolha"), codFolha);
    query.exec();
    QList<OpcaoFolha> all;
    while (query.next())
        all.append({query.value(0).toInt(), query.value(1).toString()});
    return all;
}

// "INCLUSÃO da Folha 12 - NOME (Março) ;"; a change also names the fields it changed, with
// the name and the reference month it replaced.
QString eventoGravacao(const Folha &folha, const std::optional<Folha> &antes)
{
    const QString folhaNomeada =
        QStringLiteral("da Folha %1 - %2 (%3)")
            .arg(QString::number(*folha.codigo), folha.nome.trimmed(), folha.periodo);
    if (!antes)
        return QStringLiteral("INCLUSÃO ") + folhaNomeada + QStringLiteral(" ;");
    QStringList campos;
    const auto comAntes = [](const QString &legenda, const QString &anterior) {
        return legenda + QStringLiteral(" (antes ") + anterior + u')';
    };
    if (folha.nome != antes->nome)
        campos.append(comAntes(CampoNomeFolha, antes->nome.trimmed()));
    if (folha.processo != antes->processo)
        campos.append(CampoProcesso);
    if (folha.codPagador != antes->codPagador)
        campos.append(CampoFontePagadora);
    if (folha.periodo != antes->periodo)
        campos.append(comAntes(CampoMesReferencia, antes->periodo));
    if (folha.dtIni != antes->dtIni)
        campos.append(CampoDtInicial);
    if (folha.dtFim != antes->dtFim)
        campos.append(CampoDtFinal);
    if (folha.descricao != antes->descricao)
        campos.append(QStringLiteral("Descrição"));
    return QStringLiteral("ALTERAÇÃO ") + folhaNomeada + eventoCampos(campos) + QStringLiteral(" ;");
}

} // namespace

const QStringList &mesesReferencia()
{
    static const QStringList meses{
        QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"),
        QStringLiteral("Abril"),   QStringLiteral("Maio"),      QStringLiteral("Junho"),
        QStringLiteral("Julho"),   QStringLiteral("Agosto"),    QStringLiteral("Setembro"),
        QStringLiteral("Outubro"), QStringLiteral("Novembro"),  QStringLiteral("Dezembro"),
    };
    return meses;
}

QString mesReferenciaMostrado(const QString &periodo)
{
    return periodo == MesNaoEscolhido ? QStringLiteral("a escolher") : periodo;
}

QString normalizaProcesso(const QString &typed)
{
    return CompletaZerosEsquerda(TamanhoProcesso, typed.trimmed());
}

TdmFolha::TdmFolha(TdmPrincipal &dm, Interaction &ui)
    : m_dm(dm)
    , m_ui(ui)
    , m_lidas(
          QStringLiteral("tbl_folha"), QStringLiteral("cod_folha"),
          QStringLiteral("nome_folha, dtprevpag_folha, desc_folha, cod_pagador, fechada_folha, cod_projeto, "
                         "processo_folha, dtini_folha, dtfim_folha, periodo_folha, dtliquid_folha, dtPagDef, "
                         "dtLiquidDef"))
{
}

QSqlDatabase TdmFolha::db() const
{
    return m_dm.connection();
}

QList<FolhaLinha> TdmFolha::listar() const
{
    // Remembered before the list is read: a change in between makes a conflict, never a loss.
    m_lidas.rememberAll(db());
    SqlQuery query(
        db(), QStringLiteral(
                  "SELECT tbl_folha.cod_folha, nome_folha, processo_folha, periodo_folha, fechada_folha, "
                  "CASE WHEN fechada_folha <> 0 THEN dtPagDef ELSE dtprevpag_folha END, "
                  "CASE WHEN fechada_folha <> 0 THEN dtLiquidDef ELSE dtliquid_folha END, "
                  "COALESCE(t.itens, 0), t.bruto, t.inss, t.ir, t.liquido FROM tbl_folha "
                  "LEFT JOIN (SELECT cod_folha, COUNT(*) AS itens, SUM(salbruto_itemfolha) AS bruto, "
                  "SUM(descinss_itemfolha) AS inss, SUM(descir_itemfolha) AS ir, "
                  "SUM(salliq_itemfolha) AS liquido FROM tbl_itemfolha GROUP BY cod_folha) t "
                  "ON t.cod_folha = tbl_folha.cod_folha") +
                  ordemSql(db(), s_ordem));
    query.exec();
    QList<FolhaLinha> linhas;
    while (query.next()) {
        FolhaLinha linha;
        linha.codigo = query.value(0).toInt();
        linha.nome = query.value(1).toString();
        linha.processo = query.value(2).toString();
        linha.periodo = query.value(3).toString();
        linha.fechada = query.value(4).toInt() != 0;
        linha.pagamento = dates::dateFromStorage(query.value(5).toString());
        linha.liquidacao = dates::dateFromStorage(query.value(6).toString());
        linha.itens = query.value(7).toInt();
        linha.bruto = Money::fromSql(query.value(8));
        linha.inss = Money::fromSql(query.value(9));
        linha.ir = Money::fromSql(query.value(10));
        linha.liquido = Money::fromSql(query.value(11));
        linhas.append(linha);
    }
    return linhas;
}

std::optional<int> TdmFolha::localizar(BuscaFolha busca, const QString &texto)
{
    QString condicao;
    QVariant valor = texto;
    switch (busca) {
    case BuscaFolha::Nome:
        // A name that begins with the text, compared as the database compares text.
        condicao = SqlDialect(db()).equalsCaseless(QStringLiteral("substr(nome_folha, 1, length(:pTexto))"),
                                                   QStringLiteral(":pTexto"));
        break;
    case BuscaFolha::Processo:
        // Stored numbers carry their leading zeros: the text must match them exactly.
        condicao = QStringLiteral("processo_folha = :pTexto");
        break;
    case BuscaFolha::Codigo: {
        bool ok = false;
        const int codigo = texto.trimmed().toInt(&ok);
        valor = ok ? QVariant(codigo) : QVariant();
        condicao = QStringLiteral("cod_folha = :pTexto");
        break;
    }
    }
    std::optional<int> encontrada;
    if (!texto.isEmpty() && !valor.isNull()) {
        const QVariant codigo =
            SqlQuery(db(), QStringLiteral("SELECT cod_folha FROM tbl_folha WHERE ") + condicao +
                               ordemSql(db(), s_ordem) + QStringLiteral(" LIMIT 1"))
                .bind(QStringLiteral("pTexto"), valor)
                .scalar();
        encontrada = optionalInt(codigo);
    }
    if (!encontrada)
        m_ui.error(QStringLiteral("Folha não encontrada."));
    return encontrada;
}

std::optional<Folha> TdmFolha::ler(int codigo) const
{
    m_lidas.remember(db(), {codigo});
    return lerGravada(codigo);
}

std::optional<Folha> TdmFolha::lerGravada(int codigo) const
{
    SqlQuery query(db(), QStringLiteral("SELECT ") + colunasFolha +
                             QStringLiteral(" FROM tbl_folha WHERE cod_folha = :pCodFolha"));
    query.bind(QStringLiteral("pCodFolha"), codigo).exec();
    if (!query.next())
        return std::nullopt;
    return folhaDaLinha(query);
}

Folha TdmFolha::nova() const
{
    Folha folha;
    folha.codPagador = 1;
    folha.dtCria = m_dm.AgoraBanco();
    return folha;
}

std::optional<FieldError> TdmFolha::verificar(Folha &folha)
{
    const bool alterando = folha.codigo.has_value();
    if (folha.fechada && alterando &&
        !checkAccess(m_dm.nivelAcessoAtual(), GuardedOperation::AlterarFolhaFechada, m_ui))
        return FieldError{QString(), refusalMessage(GuardedOperation::AlterarFolhaFechada)};
    if (!alterando)
        folha.fechada = false;

    auto recusa = [this](const QString &campo, const QString &mensagem) {
        m_ui.error(mensagem);
        return FieldError{campo, mensagem};
    };
    if (folha.nome.isEmpty())
        return recusa(CampoNomeFolha,
                      QStringLiteral("Você precisa digitar um Nome para a Folha de Pagamento."));
    if (!folha.codPagador)
        return recusa(CampoFontePagadora, QStringLiteral("Você precisa escolher uma Fonte Pagadora."));
    if (folha.processo.trimmed().isEmpty())
        return recusa(CampoProcesso, QStringLiteral("Você precisa digitar um número de processo."));
    // Refused rather than cut: a process number cut to fit would name another process.
    if (const std::optional<FieldError> longo =
            verificaTamanho(CampoProcesso, folha.processo.trimmed(), TamanhoProcesso))
        return recusa(longo->field, longo->message);
    folha.processo = normalizaProcesso(folha.processo);
    if (folha.periodo.isEmpty() || (alterando && folha.periodo == MesNaoEscolhido))
        return recusa(CampoMesReferencia, QStringLiteral("Você precisa escolher o mês referência."));
    if (!folha.dtIni.isValid())
        return recusa(CampoDtInicial, QStringLiteral("Você precisa escolher a Data Início."));
    if (!folha.dtFim.isValid())
        return recusa(CampoDtFinal, QStringLiteral("Você precisa escolher a Data Fim."));
    return std::nullopt;
}

void TdmFolha::escrever(Folha &folha)
{
    const QString valores = QStringLiteral(
        "nome_folha = :pNome, dtcria_folha = :pDtCria, dtprevpag_folha = :pDtPrevPag, desc_folha = :pDesc, "
        "cod_pagador = :pPagador, fechada_folha = :pFechada, cod_projeto = :pProjeto, "
        "processo_folha = :pProcesso, dtini_folha = :pDtIni, dtfim_folha = :pDtFim, "
        "periodo_folha = :pPeriodo, dtliquid_folha = :pDtLiquid, dtPagDef = :pDtPagDef, "
        "dtLiquidDef = :pDtLiquidDef");
    const QString sql =
        folha.codigo
            ? QStringLiteral("UPDATE tbl_folha SET ") + valores +
                  QStringLiteral(" WHERE cod_folha = :pCodFolha")
            : QStringLiteral(
                  "INSERT INTO tbl_folha (nome_folha, dtcria_folha, dtprevpag_folha, desc_folha, "
                  "cod_pagador, "
                  "fechada_folha, cod_projeto, processo_folha, dtini_folha, dtfim_folha, periodo_folha, "
                  "dtliquid_folha, dtPagDef, dtLiquidDef) VALUES (:pNome, :pDtCria, :pDtPrevPag, :pDesc, "
                  ":pPagador, :pFechada, :pProjeto, :pProcesso, :pDtIni, :pDtFim, :pPeriodo, :pDtLiquid, "
                  ":pDtPagDef, :pDtLiquidDef)");
    if (folha.codigo)
        m_lidas.verify(db(), {*folha.codigo});
    SqlQuery query(db(), sql);
    query.bind({{QStringLiteral("pNome"), folha.nome},
                {QStringLiteral("pDtCria"), dates::toStorage(folha.dtCria)},
                {QStringLiteral("pDtPrevPag"), dates::toStorage(folha.dtPrevPag)},
                {QStringLiteral("pDesc"), folha.descricao},
                {QStringLiteral("pPagador"), optionalIntSql(folha.codPagador)},
                {QStringLiteral("pFechada"), folha.fechada ? 1 : 0},
                {QStringLiteral("pProjeto"), folha.codProjeto},
                {QStringLiteral("pProcesso"), folha.processo},
                {QStringLiteral("pDtIni"), dates::toStorage(folha.dtIni)},
                {QStringLiteral("pDtFim"), dates::toStorage(folha.dtFim)},
                {QStringLiteral("pPeriodo"), folha.periodo},
                {QStringLiteral("pDtLiquid"), dates::toStorage(folha.dtLiquid)},
                {QStringLiteral("pDtPagDef"), dates::toStorage(folha.dtPagDef)},
                {QStringLiteral("pDtLiquidDef"), dates::toStorage(folha.dtLiquidDef)}});
    if (folha.codigo)
        query.bind(QStringLiteral("pCodFolha"), *folha.codigo);
    query.exec();
    if (!folha.codigo)
        folha.codigo = query.lastInsertId().toInt();

    // Items follow the sheet's liquidation date; their payment dates stay as they were.
    SqlQuery(db(), QStringLiteral("UPDATE tbl_itemfolha SET dtliquid_folha = :pdata\n"
                                  "WHERE cod_folha = :pfolha"))
        .bind({{QStringLiteral("pdata"), dates::toStorage(folha.dtLiquid)},
               {QStringLiteral("pfolha"), *folha.codigo}})
        .exec();
    m_lidas.remember(db(), {*folha.codigo});
}

std::optional<FieldError> TdmFolha::salvar(Folha &folha)
{
    Folha pronta = folha;
    try {
        const QDateTime agora = m_dm.AgoraBanco();
        pronta.dtPrevPag = agora;
        pronta.dtLiquid = agora;
        if (auto recusa = verificar(pronta))
            return recusa;
        Transaction transaction(db());
        const std::optional<Folha> antes = pronta.codigo ? lerGravada(*pronta.codigo) : std::nullopt;
        escrever(pronta);
        // In the save's transaction: a sheet whose event cannot be stored is not stored either.
        SessionAudit(m_dm).record(eventoGravacao(pronta, antes));
        transaction.commit();
    } catch (const DbError &error) {
        m_ui.error(error.message());
        return FieldError{QString(), error.message()};
    }
    folha = pronta;
    return std::nullopt;
}

bool TdmFolha::perguntarProjeto(int codigo)
{
    if (temProjeto(codigo))
        return false;
    return m_ui.confirm(QStringLiteral("Você precisa escolher um Projeto. Deseja escolher agora?"));
}

QList<OpcaoFolha> TdmFolha::pagadores() const
{
    return opcoes(db(), QStringLiteral("SELECT cod_pagador, ident_pagador FROM tbl_pagador "
                                       "ORDER BY %1, cod_pagador")
                            .arg(SqlDialect(db()).orderCaseless(QStringLiteral("ident_pagador"))));
}

QList<OpcaoFolha> TdmFolha::projetos() const
{
    return opcoes(db(), QStringLiteral("SELECT cod_projeto, nome_projeto FROM tbl_projeto "
                                       "ORDER BY %1, cod_projeto")
                            .arg(SqlDialect(db()).orderCaseless(QStringLiteral("nome_projeto"))));
}

QList<OpcaoFolha> TdmFolha::projetosDaFolha(int codFolha) const
{
    return opcoes(db(),
                  QStringLiteral("SELECT fp.cod_projeto, p.nome_projeto FROM tbl_folhaprojeto fp "
                                 "LEFT JOIN tbl_projeto p ON p.cod_projeto = fp.cod_projeto "
                                 "WHERE fp.cod_folha = :pCodFolha ORDER BY fp.cod_projeto"),
                  codFolha);
}

bool TdmFolha::temProjeto(int codFolha) const
{
    return SqlQuery(db(),
                    QStringLiteral("SELECT 1 FROM tbl_folhaprojeto WHERE cod_folha = :pCodFolha LIMIT 1"))
        .bind(QStringLiteral("pCodFolha"), codFolha)
        .scalar()
        .isValid();
}

QString TdmFolha::nomeProjeto(int codProjeto) const
{
    const QString nome =
        SqlQuery(db(), QStringLiteral("SELECT nome_projeto FROM tbl_projeto WHERE cod_projeto = :pProjeto"))
            .bind(QStringLiteral("pProjeto"), codProjeto)
            .scalar()
            .toString();
    return QString::number(codProjeto) + QStringLiteral(" - ") + nome.trimmed();
}

void TdmFolha::vincularProjeto(int codFolha, std::optional<int> anterior, int codProjeto)
{
    Transaction transaction(db());
    QString evento =
        QStringLiteral("VÍNCULO da Folha %1 ao Projeto %2").arg(codFolha).arg(nomeProjeto(codProjeto));
    if (anterior) {
        SqlQuery(db(), QStringLiteral("UPDATE tbl_folhaprojeto SET cod_projeto = :pProjeto "
                                      "WHERE cod_folha = :pCodFolha AND cod_projeto = :pAnterior"))
            .bind({{QStringLiteral("pProjeto"), codProjeto},
                   {QStringLiteral("pCodFolha"), codFolha},
                   {QStringLiteral("pAnterior"), *anterior}})
            .exec();
        evento += QStringLiteral(", no lugar do Projeto ") + nomeProjeto(*anterior);
    } else {
        SqlQuery(db(), QStringLiteral("INSERT INTO tbl_folhaprojeto (cod_folha, cod_projeto) "
                                      "VALUES (:pCodFolha, :pProjeto)"))
            .bind({{QStringLiteral("pCodFolha"), codFolha}, {QStringLiteral("pProjeto"), codProjeto}})
            .exec();
    }
    SessionAudit(m_dm).record(evento + QStringLiteral(" ;"));
    transaction.commit();
}

void TdmFolha::desvincularProjeto(int codFolha, int codProjeto)
{
    Transaction transaction(db());
    SqlQuery(db(), QStringLiteral("DELETE FROM tbl_folhaprojeto WHERE cod_folha = :pCodFolha "
                                  "AND cod_projeto = :pProjeto"))
        .bind({{QStringLiteral("pCodFolha"), codFolha}, {QStringLiteral("pProjeto"), codProjeto}})
        .exec();
    SessionAudit(m_dm).record(
        QStringLiteral("DESVÍNCULO da Folha %1 do Projeto %2 ;").arg(codFolha).arg(nomeProjeto(codProjeto)));
    transaction.commit();
}

QList<ItemFolhaLinha> TdmFolha::itens(int codFolha) const
{
    SqlQuery query(
        db(),
        QStringLiteral("SELECT i.cpf_cadpessoal, p.nomereduz_cadpessoal, i.cod_tipocadastro, "
                       "i.salbruto_itemfolha, i.nome_funcao, i.qtd_funcao, i.salliq_itemfolha, "
                       "f.descreduz_formapgto, i.numbanco_itemfolha, i.agencia_itemfolha, i.conta_itemfolha, "
                       "i.dacconta_itemfolha, i.descinss_itemfolha, i.descir_itemfolha FROM tbl_itemfolha i "
                       "LEFT JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
                       "LEFT JOIN tbl_formapgto f ON f.cod_formapgto = i.cod_formapgto "
                       "WHERE i.cod_folha = :pCodFolha "
                       "ORDER BY %1, i.cpf_cadpessoal")
            .arg(SqlDialect(db()).orderCaseless(QStringLiteral("p.nome_cadpessoal"))));
    query.bind(QStringLiteral("pCodFolha"), codFolha).exec();
    QList<ItemFolhaLinha> linhas;
    while (query.next()) {
        ItemFolhaLinha linha;
        linha.cpf = query.value(0).toString();
        linha.nome = query.value(1).toString();
        linha.tipoCadastro = query.value(2).toString();
        linha.bruto = Money::fromSql(query.value(3));
        linha.funcao = query.value(4).toString();
        linha.qtdFuncao = Money::fromSql(query.value(5));
        linha.liquido = Money::fromSql(query.value(6));
        linha.formaPgto = query.value(7).toString();
        linha.banco = query.value(8).toString();
        linha.agencia = query.value(9).toString();
        linha.conta = query.value(10).toString();
        linha.dv = query.value(11).toString();
        linha.inss = Money::fromSql(query.value(12));
        linha.ir = Money::fromSql(query.value(13));
        linhas.append(linha);
    }
    return linhas;
}

} // namespace kelm
