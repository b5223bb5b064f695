#include "db/reportviews.h"

#include "db/sqlquery.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

namespace kelm
{

namespace
{

struct ViewedTable {
    const char *table;
    QSet<QString> amounts; // lower case, as PostgreSQL names them
    QSet<QString> flags;
};

const QList<ViewedTable> &viewedTables()
{
    static const QList<ViewedTable> tables{
        {"tbl_folha", {}, {QStringLiteral("fechada_folha")}},
        {"tbl_itemfolha",
         {QStringLiteral("salbruto_itemfolha"), QStringLiteral("descfalta_itemfolha"),
          QStringLiteral("descir_itemfolha"), QStringLiteral("descsind_itemfolha"),
          QStringLiteral("descprev_itemfolha"), QStringLiteral("salliq_itemfolha"),
          QStringLiteral("outrodesc_itemfolha"), QStringLiteral("subsir_itemfolha"),
          QStringLiteral("valunidade_funcao"), QStringLiteral("valorinss_itemfolha"),
          QStringLiteral("descdepend_itemfolha"), QStringLiteral("descpensao_itemfolha"),
          QStringLiteral("subpensao_itemfolha"), QStringLiteral("descinss_itemfolha"),
          QStringLiteral("recebextinss_itemfolha"), QStringLiteral("descinssdevolvido"),
          QStringLiteral("auxilioalimentacao")},
         {QStringLiteral("arqpag")}},
        {"tbl_itemfolhapensao",
         {QStringLiteral("valorpensao_itemfolhapensao"), QStringLiteral("descir_itemfolhapensao"),
          QStringLiteral("liqpensao_temfolhapensao"), QStringLiteral("subsir_itemfolhapensao")},
         {}},
        {"tbl_cadpessoal",
         {QStringLiteral("salbruto_cadpessoal"), QStringLiteral("auxilioalimentacao")},
         {QStringLiteral("cpfidentificadorunico")}},
        {"tbl_recebextinss", {QStringLiteral("valorreceb_recebeextinss"), QStringLiteral("descinssext")}, {}},
        {"tbl_funcao", {QStringLiteral("valorunidade_funcao")}, {}},
        {"tbl_audit", {}, {}},
        {"tbl_usuario", {}, {QStringLiteral("bloqueado_usuario")}},
    };
    return tables;
}

} // namespace

void createReportViews(const QSqlDatabase &db)
{
    // ISO text that is not a date-time reads as NULL rather than failing the whole view.
    execSql(db, QStringLiteral(
                    "CREATE OR REPLACE FUNCTION kelm_timestamp(texto text) RETURNS timestamp LANGUAGE sql "
                    "IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT CASE WHEN texto ~ "
                    "'^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}:\\d{2})?$' THEN to_timestamp(texto, "
                    "'YYYY-MM-DD HH24:MI:SS')::timestamp END $$"));
    static const QRegularExpression dateColumn(QStringLiteral("^(dt|data)"));
    for (const ViewedTable &viewed : viewedTables()) {
        const QString table = QString::fromLatin1(viewed.table);
        QStringList columns;
        {
            SqlQuery query(db, QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                              "table_schema = current_schema() AND table_name = :t "
                                              "ORDER BY ordinal_position"));
            query.bind(QStringLiteral("t"), table).exec();
            while (query.next())
                columns.append(query.value(0).toString());
        }
        QStringList select;
        for (const QString &column : columns) {
            if (column == QStringLiteral("rowid"))
                continue;
            if (viewed.amounts.contains(column))
                select.append(QStringLiteral("CAST(%1 AS numeric(19,4)) / 10000 AS %1").arg(column));
            else if (viewed.flags.contains(column))
                select.append(QStringLiteral("(%1 <> 0) AS %1").arg(column));
            else if (dateColumn.match(column).hasMatch())
                select.append(QStringLiteral("kelm_timestamp(%1) AS %1").arg(column));
            else
                select.append(column);
        }
        const QString view = QStringLiteral("relatorio_") + table.mid(4);
        execSql(db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(view));
        execSql(db, QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3")
                        .arg(view, select.join(QStringLiteral(", ")), table));
    }
}

} // namespace kelm
