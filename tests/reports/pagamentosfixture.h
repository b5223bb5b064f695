#pragma once

#include "db/sqlquery.h"
#include "pessoabuilder.h"
#include "session/tdmprincipal.h"
#include "util/money.h"

#include <QString>
#include <QVariantMap>

// Sheets, items and projects written straight into the database, for the income
// statements and the payment listings. Amounts are typed as people type them ("1.500,00").
namespace kelm::test::pagamentos
{

inline void addPerson(TdmPrincipal &dm, const QString &cpf, const QString &nome, const QString &nit,
                      const QString &tipo = QStringLiteral("AUTÔNOMO"))
{
    PessoaBuilder(cpf).nome(nome).numDocInss(nit).tipo(tipo).insert(dm.connection());
}

// A sheet paid (dtPagDef) at `paid`, storage text; `columns`: any other sheet column.
inline qint64 addSheet(TdmPrincipal &dm, bool closed, const QString &paid, const QVariantMap &columns = {})
{
    QVariantMap values = columns;
    values.insert(QStringLiteral("fechada_folha"), closed ? 1 : 0);
    values.insert(QStringLiteral("dtPagDef"), paid);
    QStringList names;
    QStringList placeholders;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names.append(it.key());
        placeholders.append(QStringLiteral(":p_") + it.key());
    }
    SqlQuery query(dm.connection(), QStringLiteral("INSERT INTO tbl_folha (%1) VALUES (%2)")
                                        .arg(names.join(u','), placeholders.join(u',')));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bind(QStringLiteral("p_") + it.key(), it.value());
    query.exec();
    return query.lastInsertId().toLongLong();
}

// `amounts`: item column → typed amount; `columns`: any other item column → value.
inline void addItem(TdmPrincipal &dm, qint64 folha, const QString &cpf, const QString &tipo,
                    const QMap<QString, QString> &amounts, const QVariantMap &columns = {})
{
    QVariantMap values = columns;
    values.insert(QStringLiteral("cod_folha"), folha);
    values.insert(QStringLiteral("cpf_cadpessoal"), cpf);
    values.insert(QStringLiteral("cod_tipocadastro"), tipo);
    for (auto it = amounts.cbegin(); it != amounts.cend(); ++it)
        values.insert(it.key(), Money::parse(it.value()).value().toSql());
    QStringList names;
    QStringList placeholders;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        names.append(it.key());
        placeholders.append(QStringLiteral(":p_") + it.key());
    }
    SqlQuery query(dm.connection(), QStringLiteral("INSERT INTO tbl_itemfolha (%1) VALUES (%2)")
                                        .arg(names.join(u','), placeholders.join(u',')));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bind(QStringLiteral("p_") + it.key(), it.value());
    query.exec();
}

inline qint64 addProject(TdmPrincipal &dm, const QString &nome)
{
    SqlQuery query(dm.connection(), QStringLiteral("INSERT INTO tbl_projeto (nome_projeto) VALUES (:pNome)"));
    query.bind(QStringLiteral("pNome"), nome).exec();
    return query.lastInsertId().toLongLong();
}

inline void linkProject(TdmPrincipal &dm, qint64 folha, qint64 projeto)
{
    SqlQuery(
        dm.connection(),
        QStringLiteral("INSERT INTO tbl_folhaprojeto (cod_folha, cod_projeto) VALUES (:pFolha, :pProjeto)"))
        .bind({{QStringLiteral("pFolha"), folha}, {QStringLiteral("pProjeto"), projeto}})
        .exec();
}

inline void setSector(TdmPrincipal &dm, const QString &nome, const QString &endereco, const QString &telefone)
{
    SqlQuery(dm.connection(),
             QStringLiteral("UPDATE tbl_setor SET nome_setor = :pNome, endereco_setor = :pEnd, "
                            "telefone_setor = :pTel"))
        .bind({{QStringLiteral("pNome"), nome},
               {QStringLiteral("pEnd"), endereco},
               {QStringLiteral("pTel"), telefone}})
        .exec();
}

} // namespace kelm::test::pagamentos
