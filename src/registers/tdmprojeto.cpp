#include "registers/tdmprojeto.h"

#include "common/interaction.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "registers/registerchecks.h"
#include "session/sessionaudit.h"

namespace kelm
{

namespace
{

const QString naoModificar = QStringLiteral("Você não pode modificar este Projeto.");
const QString naoExcluir = QStringLiteral("Você não pode excluir este Projeto.");

} // namespace

TdmProjeto::TdmProjeto(QSqlDatabase db, SessionAudit audit)
    : m_db(std::move(db))
    , m_audit(audit)
    , m_lidos(QStringLiteral("tbl_projeto"), QStringLiteral("cod_projeto"),
              QStringLiteral("nome_projeto, descricao_projeto"))
{
}

QList<Projeto> TdmProjeto::listar() const
{
    // Remembered before the list is read: a change in between makes a conflict, never a loss.
    m_lidos.rememberAll(m_db);
    SqlQuery query(m_db,
                   QStringLiteral("SELECT cod_projeto, nome_projeto, descricao_projeto FROM tbl_projeto "
                                  "ORDER BY cod_projeto"));
    query.exec();
    QList<Projeto> projetos;
    while (query.next())
        projetos.append({query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString()});
    return projetos;
}

bool TdmProjeto::podeModificar(const Projeto &projeto, Interaction &ui)
{
    if (projeto.nome != ProjetoOutros)
        return true;
    ui.information(naoModificar);
    return false;
}

bool TdmProjeto::podeExcluir(const Projeto &projeto, Interaction &ui)
{
    if (projeto.nome != ProjetoOutros)
        return true;
    ui.information(naoExcluir);
    return false;
}

QString TdmProjeto::nomeGravado(qint64 codigo) const
{
    SqlQuery query(m_db, QStringLiteral("SELECT nome_projeto FROM tbl_projeto WHERE cod_projeto = :pCodigo"));
    return query.bind(QStringLiteral("pCodigo"), codigo).scalar().toString();
}

QStringList TdmProjeto::camposAlterados(const Projeto &projeto) const
{
    SqlQuery gravado(m_db, QStringLiteral("SELECT nome_projeto, descricao_projeto FROM tbl_projeto "
                                          "WHERE cod_projeto = :pCodigo"));
    gravado.bind(QStringLiteral("pCodigo"), *projeto.codigo).exec();
    QStringList campos;
    if (!gravado.next())
        return campos;
    if (gravado.value(0).toString() != projeto.nome)
        campos.append(QStringLiteral("Nome (antes %1)").arg(gravado.value(0).toString()));
    if (gravado.value(1).toString() != projeto.descricao)
        campos.append(QStringLiteral("Descrição"));
    return campos;
}

std::optional<FieldError> TdmProjeto::salvar(Projeto &projeto)
{
    if (projeto.nome.trimmed().isEmpty())
        return FieldError{CampoProjeto::Nome, QStringLiteral("Você precisa digitar o Nome do Projeto.")};
    if (auto error = verificaTamanhos(
            {{CampoProjeto::Nome, projeto.nome, 150}, {CampoProjeto::Descricao, projeto.descricao, 255}}))
        return error;
    Transaction transaction(m_db);
    if (projeto.codigo && nomeGravado(*projeto.codigo) == ProjetoOutros)
        return FieldError{CampoProjeto::Nome, naoModificar};

    const bool novo = !projeto.codigo;
    QStringList campos;
    if (projeto.codigo) {
        m_lidos.verify(m_db, {*projeto.codigo});
        campos = camposAlterados(projeto);
        SqlQuery(m_db, QStringLiteral("UPDATE tbl_projeto SET nome_projeto = :pNome, "
                                      "descricao_projeto = :pDescricao WHERE cod_projeto = :pCodigo"))
            .bind({{QStringLiteral("pNome"), projeto.nome},
                   {QStringLiteral("pDescricao"), projeto.descricao},
                   {QStringLiteral("pCodigo"), *projeto.codigo}})
            .exec();
    } else {
        SqlQuery insert(m_db, QStringLiteral("INSERT INTO tbl_projeto (nome_projeto, descricao_projeto) "
                                             "VALUES (:pNome, :pDescricao)") +
                                  SqlDialect(m_db).returning(QStringLiteral("cod_projeto")));
        insert
            .bind(
                {{QStringLiteral("pNome"), projeto.nome}, {QStringLiteral("pDescricao"), projeto.descricao}})
            .exec();
        projeto.codigo = SqlDialect(m_db).insertedId(insert).toLongLong();
    }
    m_audit.record(QStringLiteral("%1 de Projeto: %2 - %3%4 ;")
                       .arg(novo ? QStringLiteral("INCLUSÃO") : QStringLiteral("ALTERAÇÃO"))
                       .arg(*projeto.codigo)
                       .arg(projeto.nome, eventoCampos(campos)));
    m_lidos.remember(m_db, {*projeto.codigo});
    transaction.commit();
    return std::nullopt;
}

void TdmProjeto::excluir(const Projeto &projeto)
{
    if (!projeto.codigo)
        return;
    Transaction transaction(m_db);
    m_lidos.verify(m_db, {*projeto.codigo});
    const QString nome = nomeGravado(*projeto.codigo);
    if (nome == ProjetoOutros)
        throw DbError(naoExcluir);
    // Sheets are linked through tbl_folhaprojeto; the older single-project column counts too.
    SqlQuery emUso(m_db,
                   QStringLiteral("SELECT (SELECT COUNT(*) FROM tbl_folhaprojeto WHERE cod_projeto = :pLink)"
                                  " + (SELECT COUNT(*) FROM tbl_folha WHERE cod_projeto = :pFolha)"));
    emUso.bind({{QStringLiteral("pLink"), *projeto.codigo}, {QStringLiteral("pFolha"), *projeto.codigo}});
    if (emUso.scalar().toInt() > 0)
        throw DbError(QStringLiteral("Este projeto não pode ser excluído porque há folhas de pagamento "
                                     "associadas a ele."));
    SqlQuery(m_db, QStringLiteral("DELETE FROM tbl_projeto WHERE cod_projeto = :pCodigo"))
        .bind(QStringLiteral("pCodigo"), *projeto.codigo)
        .exec();
    m_audit.record(QStringLiteral("EXCLUSÃO de Projeto: %1 - %2 ;").arg(*projeto.codigo).arg(nome));
    transaction.commit();
    m_lidos.forget({*projeto.codigo});
}

} // namespace kelm
