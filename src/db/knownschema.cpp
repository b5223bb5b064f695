#include "db/knownschema.h"

#include "db/dberror.h"
#include "db/schema.h"
#include "db/sqlquery.h"
#include "db/upgrade.h"

#include <QAtomicInt>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace kelm
{

namespace
{

// Which INTEGER and TEXT columns hold money, yes/no or date-times: the SQLite
// declarations do not say it.
const QHash<QString, StoredKind> &specialKinds()
{
    static const QHash<QString, StoredKind> kinds = [] {
        QHash<QString, StoredKind> k;
        auto put = [&k](const char *table, std::initializer_list<const char *> columns, StoredKind kind) {
            for (const char *column : columns)
                k.insert(QStringLiteral("%1.%2").arg(QLatin1String(table), QLatin1String(column)).toLower(),
                         kind);
        };
        const StoredKind money = StoredKind::Currency;
        const StoredKind yesNo = StoredKind::YesNo;
        const StoredKind date = StoredKind::DateTime;
        put("tbl_cadpessoal", {"salbruto_cadpessoal", "auxilioAlimentacao"}, money);
        put("tbl_cadpessoal", {"cpfIdentificadorUnico"}, yesNo);
        put("tbl_cadpessoal", {"dtrg_cadpessoal"}, date);
        put("tbl_tipocadastro", {"percentdesco1_tipocadastro", "percentdesco2_tipocadastro"}, yesNo);
        put("tbl_funcao", {"valorunidade_funcao"}, money);
        put("tbl_pessoalpensao", {"percent_pessoalpensao"}, money);
        put("tbl_pessoalpensao", {"dtrg_pessoalpensao"}, date);
        put("tbl_folha", {"fechada_folha"}, yesNo);
        put("tbl_folha",
            {"dtcria_folha", "dtprevpag_folha", "dtini_folha", "dtfim_folha", "dtliquid_folha", "dtPagDef",
             "dtLiquidDef"},
            date);
        put("tbl_itemfolha",
            {"salbruto_itemfolha", "descfalta_itemfolha", "descir_itemfolha", "descsind_itemfolha",
             "descprev_itemfolha", "salliq_itemfolha", "outrodesc_itemfolha", "subsir_itemfolha",
             "qtd_funcao", "valunidade_funcao", "valorinss_itemfolha", "descdepend_itemfolha",
             "descpensao_itemfolha", "subpensao_itemfolha", "descinss_itemfolha", "recebextinss_itemfolha",
             "descInssDevolvido", "auxilioAlimentacao"},
            money);
        put("tbl_itemfolha", {"ArqPag"}, yesNo);
        put("tbl_itemfolha", {"dtprevpag_itemfolha", "dtliquid_folha"}, date);
        put("tbl_itemfolhapensao",
            {"percent_pessoalpensao", "valorpensao_itemfolhapensao", "descir_itemfolhapensao",
             "liqpensao_temfolhapensao", "subsir_itemfolhapensao"},
            money);
        put("tbl_itemfolhapensao", {"dtprevpag_itemfolhapensao"}, date);
        put("tbl_recebextinss", {"valorreceb_recebeextinss", "descInssExt"}, money);
        put("tbl_recebextinss", {"dt_recebextinss"}, date);
        put("tbl_varsis",
            {"irdescdepend_VarSis", "irf1_VarSis", "iff1percent_VarSis", "irf1deduz_VarSis", "irf2_VarSis",
             "irf2percent_VarSis", "irf2deduz_VarSis", "irf3_VarSis", "irf3percent_VarSis",
             "irf3deduz_VarSis", "rioprev", "tetodescinss_varsis", "inssdesc", "inssenc"},
            money);
        put("tbl_varsis", {"inssresid_varsis"}, yesNo);
        put("tbl_usuario", {"bloqueado_usuario"}, yesNo);
        put("tbl_audit", {"data_evento"}, date);
        put("tbl_ini", {"impedir_validacao_db_rh"}, yesNo);
        put("INSS", {"tetoSalarioContribuir", "aliquotaRecolher", "encargoMerq", "segAcidenteTrab"}, money);
        put("INSS", {"dataVigencia"}, date);
        put("IR", {"deduzirDependente"}, money);
        put("IR", {"dataVigencia"}, date);
        put("FaixaIR", {"baseCalculo", "aliquotaRecolher", "deduzirIR"}, money);
        put("FaixaIR", {"dataVigencia"}, date);
        put("DescInssIndevido", {"descInssIndev"}, money);
        put("DescInssIndevido", {"competencia"}, date);
        return k;
    }();
    return kinds;
}

StoredKind kindOf(const QString &table, const QString &column, const QString &declared)
{
    const auto special = specialKinds().constFind(QStringLiteral("%1.%2").arg(table, column).toLower());
    if (special != specialKinds().constEnd())
        return *special;
    const QString type = declared.toUpper();
    if (type.contains(QStringLiteral("INT")))
        return StoredKind::Integer;
    if (type.contains(QStringLiteral("REAL")))
        return StoredKind::Real;
    return StoredKind::Text;
}

struct LearntSchema {
    QList<KnownTable> tables;
    QStringList indexes;
};

LearntSchema learnSchema()
{
    static QAtomicInt counter;
    const QString name = QStringLiteral("kelm-known-schema-%1").arg(counter.fetchAndAddRelaxed(1));
    QList<KnownTable> tables;
    QStringList indexes;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw DbError(QStringLiteral("Não foi possível preparar o esquema do KELM (banco em memória)."));
        createBaseSchema(db);
        QHash<QString, QSet<QString>> baseColumns;
        const QStringList baseTables = baseTableNames();
        for (const QString &table : baseTables) {
            QSqlQuery info(db);
            info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            while (info.next())
                baseColumns[table].insert(info.value(1).toString());
        }
        upgradeDatabase(db);

        QStringList order = baseTables;
        QSqlQuery all(db);
        all.exec(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                "'sqlite_%' ORDER BY rowid"));
        QHash<QString, QString> sqlOf;
        while (all.next()) {
            sqlOf.insert(all.value(0).toString(), all.value(1).toString());
            if (!order.contains(all.value(0).toString()))
                order.append(all.value(0).toString());
        }
        for (const QString &table : order) {
            KnownTable known;
            known.name = table;
            known.base = baseTables.contains(table);
            known.createSql = sqlOf.value(table);
            QSqlQuery info(db);
            info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            while (info.next()) {
                KnownColumn column;
                column.name = info.value(1).toString();
                column.declaredType = info.value(2).toString();
                column.notNull = info.value(3).toInt() != 0;
                column.defaultValue = info.value(4).toString();
                column.key = info.value(5).toInt() > 0;
                column.kind = kindOf(table, column.name, column.declaredType);
                known.columns.append(column);
            }
            QSqlQuery keys(db);
            keys.exec(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(table));
            while (keys.next())
                known.foreignKeys.append(
                    {keys.value(3).toString(), keys.value(2).toString(), keys.value(4).toString()});
            for (const KnownColumn &column : std::as_const(known.columns))
                if (!known.base || baseColumns.value(table).contains(column.name))
                    known.createdColumns.append(column.name);
            tables.append(known);
        }
        QSqlQuery indexQuery(db);
        indexQuery.exec(
            QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND "
                           "sql IS NOT NULL ORDER BY rowid"));
        while (indexQuery.next()) {
            indexes.append(indexQuery.value(0).toString().toLower());
            for (KnownTable &table : tables)
                if (table.name == indexQuery.value(1).toString())
                    table.indexSql.append(indexQuery.value(2).toString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return {tables, indexes};
}

const LearntSchema &learnt()
{
    static const LearntSchema schema = learnSchema();
    return schema;
}

} // namespace

const KnownColumn *KnownTable::column(const QString &wanted) const
{
    for (const KnownColumn &c : columns)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const QList<KnownTable> &knownSchema()
{
    return learnt().tables;
}

const QStringList &knownIndexNames()
{
    return learnt().indexes;
}

void addShapeTable(const QSqlDatabase &db, const ShapeTable &table)
{
    if (!table.known->base) {
        // The upgrade skips a step whose table exists, so the step's indexes come with it.
        execSql(db, table.known->createSql);
        for (const QString &index : table.known->indexSql)
            execSql(db, index);
        return;
    }
    for (const KnownColumn *column : table.columns) {
        if (table.known->createdColumns.contains(column->name))
            continue;
        QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                          .arg(table.known->name, column->name, column->declaredType);
        if (!column->defaultValue.isEmpty())
            sql += QStringLiteral(" DEFAULT %1").arg(column->defaultValue);
        execSql(db, sql);
    }
}

const KnownTable *knownTable(const QString &name)
{
    for (const KnownTable &table : knownSchema())
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

} // namespace kelm
