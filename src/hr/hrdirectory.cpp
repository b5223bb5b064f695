#include "hr/hrdirectory.h"

#include "db/dberror.h"
#include "db/sqlquery.h"

#include <QSqlRecord>

namespace kelm
{

HrServidor hrServidorFromRecord(const QSqlRecord &record)
{
    const auto text = [&record](const char *column) {
        return record.value(QLatin1String(column)).toString().trimmed();
    };
    const auto number = [&text](const char *column) { return text(column).toInt(); };
    // Bank and branch must be whole numbers; anything else is kept to be reported, never read
    // as 0 (bank "000" would be a payment order).
    const auto unreadable = [&text](const char *column) {
        const QString value = text(column);
        bool ok = value.isEmpty();
        if (!ok)
            value.toInt(&ok);
        return ok ? QString() : value;
    };
    HrServidor servidor{text("num_cpf_pessoa"),
                        text("nom_compl_pessoa"),
                        text("num_matr_servidor"),
                        number("cod_bco"),
                        number("cod_ag"),
                        text("num_conta_pagto_servidor"),
                        number("cod_regime_vincul_servidor"),
                        text("num_pis_pasep")};
    servidor.bancoIlegivel = unreadable("cod_bco");
    servidor.agenciaIlegivel = unreadable("cod_ag");
    return servidor;
}

LocalHrDirectory::LocalHrDirectory(QSqlDatabase db)
    : m_connection([db = std::move(db)] { return db; })
{
}

LocalHrDirectory::LocalHrDirectory(std::function<QSqlDatabase()> connection)
    : m_connection(std::move(connection))
{
}

std::optional<HrServidor> LocalHrDirectory::lookup(const QString &cpf)
{
    try {
        SqlQuery query(m_connection(),
                       QStringLiteral("select * \nfrom vw_servidor_jxn\nwhere num_cpf_pessoa = :cpf"));
        query.bind(QStringLiteral("cpf"), cpf).exec();
        if (!query.next())
            return std::nullopt;
        return hrServidorFromRecord(query.raw().record());
    } catch (const DbError &error) {
        throw HrUnavailable(error.message());
    }
}

} // namespace kelm
