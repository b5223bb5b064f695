#include "registers/tdmfuncao.h"

#include "common/interaction.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "registers/registerchecks.h"
#include "session/sessionaudit.h"

namespace kelm
{

namespace
{

const QString naoModificar = QStringLiteral("Você não pode modificar esta função.");
const QString naoExcluir = QStringLiteral("Você não pode excluir esta função.");

} // namespace

TdmFuncao::TdmFuncao(QSqlDatabase db, SessionAudit audit)
    : m_db(std::move(db))
    , m_audit(audit)
    , m_lidos(QStringLiteral("tbl_funcao"), QStringLiteral("rowid"),
              QStringLiteral("nome_funcao, unidade_funcao, valorunidade_funcao, descricao_funcao"))
{
}

QList<Funcao> TdmFuncao::listar() const
{
    // Remembered before the list is read: a change in between makes a conflict, never a loss.
    m_lidos.rememberAll(m_db);
    SqlQuery query(m_db, QStringLiteral("SELECT rowid, nome_funcao, unidade_funcao, valorunidade_funcao, "
                                        "descricao_funcao FROM tbl_funcao ORDER BY rowid"));
    query.exec();
    QList<Funcao> funcoes;
    while (query.next()) {
        funcoes.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                        Money::fromSql(query.value(3)), query.value(4).toString()});
    }
    return funcoes;
}

bool TdmFuncao::podeModificar(const Funcao &funcao, Interaction &ui)
{
    if (funcao.nome != FuncaoNenhuma)
        return true;
    ui.information(naoModificar);
    return false;
}

bool TdmFuncao::podeExcluir(const Funcao &funcao, Interaction &ui)
{
    if (funcao.nome != FuncaoNenhuma)
        return true;
    ui.information(naoExcluir);
    return false;
}

std::optional<FieldError> TdmFuncao::lerValor(const QString &texto, Money &valor)
{
    if (texto.trimmed().isEmpty()) {
        valor = Money();
        return std::nullopt;
    }
    const std::optional<Money> lido = Money::parse(texto);
    if (!lido)
        return FieldError{CampoFuncao::Valor,
                          QStringLiteral("Valor da Unidade inválido. Digite o valor como 1.234,56.")};
    valor = *lido;
    return std::nullopt;
}

QString TdmFuncao::valorFormatado(const Money &valor)
{
    return QStringLiteral("R$ ") + valor.toString();
}

QString TdmFuncao::nomeGravado(qint64 linha) const
{
    SqlQuery query(m_db, QStringLiteral("SELECT nome_funcao FROM tbl_funcao WHERE rowid = :pLinha"));
    return query.bind(QStringLiteral("pLinha"), linha).scalar().toString();
}

QStringList TdmFuncao::camposAlterados(const Funcao &funcao) const
{
    SqlQuery gravada(m_db, QStringLiteral("SELECT nome_funcao, unidade_funcao, valorunidade_funcao, "
                                          "descricao_funcao FROM tbl_funcao WHERE rowid = :pLinha"));
    gravada.bind(QStringLiteral("pLinha"), *funcao.linha).exec();
    QStringList campos;
    if (!gravada.next())
        return campos;
    if (gravada.value(0).toString() != funcao.nome)
        campos.append(QStringLiteral("Nome (antes %1)").arg(gravada.value(0).toString()));
    if (gravada.value(1).toString() != funcao.unidade)
        campos.append(QStringLiteral("Unidade (antes %1)").arg(gravada.value(1).toString()));
    const Money valor = Money::fromSql(gravada.value(2));
    if (valor != funcao.valor)
        campos.append(QStringLiteral("Valor da Unidade (antes %1)").arg(valor.toString()));
    if (gravada.value(3).toString() != funcao.descricao)
        campos.append(QStringLiteral("Descrição"));
    return campos;
}

std::optional<FieldError> TdmFuncao::salvar(Funcao &funcao)
{
    if (funcao.linha && nomeGravado(*funcao.linha) == FuncaoNenhuma)
        return FieldError{CampoFuncao::Nome, naoModificar};
    if (auto error = verificaTamanhos({{CampoFuncao::Nome, funcao.nome, 50},
                                       {CampoFuncao::Unidade, funcao.unidade, 50},
                                       {CampoFuncao::Descricao, funcao.descricao, 255}}))
        return error;

    Transaction transaction(m_db);
    SqlQuery repetido(m_db, QStringLiteral("SELECT COUNT(*) FROM tbl_funcao WHERE %1 "
                                           "AND (:pNova = 1 OR rowid <> :pLinha)")
                                .arg(SqlDialect(m_db).equalsCaseless(QStringLiteral("nome_funcao"),
                                                                     QStringLiteral(":pNome"))));
    repetido.bind({{QStringLiteral("pNome"), funcao.nome},
                   {QStringLiteral("pNova"), funcao.linha ? 0 : 1},
                   {QStringLiteral("pLinha"), funcao.linha.value_or(0)}});
    if (repetido.scalar().toInt() > 0)
        return FieldError{CampoFuncao::Nome, QStringLiteral("Já existe uma função com este nome.")};

    const bool novo = !funcao.linha;
    QStringList campos;
    if (funcao.linha) {
        m_lidos.verify(m_db, {*funcao.linha});
        campos = camposAlterados(funcao);
        SqlQuery(m_db,
                 QStringLiteral("UPDATE tbl_funcao SET nome_funcao = :pNome, unidade_funcao = :pUnidade, "
                                "valorunidade_funcao = :pValor, descricao_funcao = :pDescricao "
                                "WHERE rowid = :pLinha"))
            .bind({{QStringLiteral("pNome"), funcao.nome},
                   {QStringLiteral("pUnidade"), funcao.unidade},
                   {QStringLiteral("pValor"), funcao.valor.toSql()},
                   {QStringLiteral("pDescricao"), funcao.descricao},
                   {QStringLiteral("pLinha"), *funcao.linha}})
            .exec();
    } else {
        SqlQuery insert(m_db,
                        QStringLiteral("INSERT INTO tbl_funcao (cod_funcao, nome_funcao, unidade_funcao, "
                                       "valorunidade_funcao, descricao_funcao) "
                                       "VALUES (1, :pNome, :pUnidade, :pValor, :pDescricao)") +
                            SqlDialect(m_db).returning(QStringLiteral("rowid")));
        insert
            .bind({{QStringLiteral("pNome"), funcao.nome},
                   {QStringLiteral("pUnidade"), funcao.unidade},
                   {QStringLiteral("pValor"), funcao.valor.toSql()},
                   {QStringLiteral("pDescricao"), funcao.descricao}})
            .exec();
        funcao.linha = SqlDialect(m_db).insertedId(insert).toLongLong();
    }
    m_audit.record(QStringLiteral("%1 de Função: %2%3 ;")
                       .arg(novo ? QStringLiteral("INCLUSÃO") : QStringLiteral("ALTERAÇÃO"), funcao.nome,
                            eventoCampos(campos)));
    m_lidos.remember(m_db, {*funcao.linha});
    transaction.commit();
    return std::nullopt;
}

void TdmFuncao::excluir(const Funcao &funcao)
{
    if (!funcao.linha)
        return;
    Transaction transaction(m_db);
    m_lidos.verify(m_db, {*funcao.linha});
    const QString nome = nomeGravado(*funcao.linha);
    if (nome == FuncaoNenhuma)
        throw DbError(naoExcluir);
    SqlQuery emUso(m_db, QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha WHERE %1")
                             .arg(SqlDialect(m_db).equalsCaseless(QStringLiteral("nome_funcao"),
                                                                  QStringLiteral(":pNome"))));
    if (emUso.bind(QStringLiteral("pNome"), nome).scalar().toInt() > 0)
        throw DbError(QStringLiteral("Esta função não pode ser excluída porque há itens de folha de "
                                     "pagamento que a utilizam."));
    SqlQuery(m_db, QStringLiteral("DELETE FROM tbl_funcao WHERE rowid = :pLinha"))
        .bind(QStringLiteral("pLinha"), *funcao.linha)
        .exec();
    m_audit.record(QStringLiteral("EXCLUSÃO de Função: %1 ;").arg(nome));
    transaction.commit();
    m_lidos.forget({*funcao.linha});
}

} // namespace kelm
