#include "registers/estados.h"

#include "db/sqldialect.h"
#include "db/sqlquery.h"

namespace kelm
{

QList<Estado> listarEstados(const QSqlDatabase &db)
{
    SqlQuery query(db, QStringLiteral("SELECT uf_estado, nome_estado FROM tbl_estado ORDER BY uf_estado"));
    query.exec();
    QList<Estado> estados;
    while (query.next())
        estados.append({query.value(0).toString(), query.value(1).toString()});
    return estados;
}

bool estadoExiste(const QSqlDatabase &db, const QString &uf)
{
    SqlQuery query(db,
                   QStringLiteral("SELECT COUNT(*) FROM tbl_estado WHERE ") +
                       SqlDialect(db).equalsCaseless(QStringLiteral("uf_estado"), QStringLiteral(":pUf")));
    return query.bind(QStringLiteral("pUf"), uf).scalar().toInt() > 0;
}

} // namespace kelm
