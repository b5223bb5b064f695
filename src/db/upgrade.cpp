#include "db/upgrade.h"

#include "common/registertypes.h"
#include "db/reportviews.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "db/taxtableseed.h"

#include <QSqlQuery>
#include <initializer_list>
#include <vector>

namespace kelm
{

namespace
{

struct StructuralStep {
    const char *name;
    const char *probe;
    std::vector<const char *> statements; // the creating statement, then its follow-ups in order
};

// Dates are stored as ISO text and money as ten-thousandths: 2508.72 is 25087200.
// Yes/no columns added to existing tables default to 0, so old rows read as "no".
const std::vector<StructuralStep> &structuralSteps()
{
    static const std::vector<StructuralStep> steps = {
        {"S1",
         "SELECT * FROM Calculo",
         {"CREATE TABLE Calculo (codFolhaCalc INTEGER, codFolhaOutro INTEGER)"}},
        {"S2",
         "SELECT * FROM INSS",
         {"CREATE TABLE INSS (dataVigencia TEXT NOT NULL, tetoSalarioContribuir INTEGER, aliquotaRecolher "
          "INTEGER, "
          "encargoMerq INTEGER, segAcidenteTrab INTEGER, PRIMARY KEY (dataVigencia))",
          "INSERT INTO INSS VALUES ('2004-05-01 00:00:00', 25087200, 110000, 200000, 20000)",
          "INSERT INTO INSS VALUES ('2005-05-01 00:00:00', 26681500, 110000, 200000, 20000)",
          "INSERT INTO INSS VALUES ('2006-04-01 00:00:00', 28015600, 110000, 200000, 20000)"}},
        {"S3",
         "SELECT * FROM IR",
         {"CREATE TABLE IR (dataVigencia TEXT NOT NULL, deduzirDependente INTEGER, PRIMARY KEY "
          "(dataVigencia))",
          "INSERT INTO IR VALUES ('2002-01-01 00:00:00', 1060000)",
          "INSERT INTO IR VALUES ('2005-01-01 00:00:00', 1170000)",
          "INSERT INTO IR VALUES ('2006-02-01 00:00:00', 1263600)",
          "INSERT INTO IR VALUES ('2007-01-01 00:00:00', 1320500)"}},
        {"S4",
         "SELECT * FROM FaixaIR",
         {"CREATE TABLE FaixaIR (dataVigencia TEXT NOT NULL, baseCalculo INTEGER NOT NULL, aliquotaRecolher "
          "INTEGER, "
          "deduzirIR INTEGER, PRIMARY KEY (dataVigencia, baseCalculo))",
          "INSERT INTO FaixaIR VALUES ('2002-01-01 00:00:00', 10580100, 150000, 1587000)",
          "INSERT INTO FaixaIR VALUES ('2002-01-01 00:00:00', 21150100, 275000, 4230800)",
          "INSERT INTO FaixaIR VALUES ('2005-01-01 00:00:00', 11640100, 150000, 1746000)",
          "INSERT INTO FaixaIR VALUES ('2005-01-01 00:00:00', 23260100, 275000, 4653500)",
          "INSERT INTO FaixaIR VALUES ('2006-02-01 00:00:00', 12571300, 150000, 1885700)",
          "INSERT INTO FaixaIR VALUES ('2006-02-01 00:00:00', 25120900, 275000, 5025800)",
          "INSERT INTO FaixaIR VALUES ('2007-01-01 00:00:00', 13137000, 150000, 1970500)",
          "INSERT INTO FaixaIR VALUES ('2007-01-01 00:00:00', 26251300, 275000, 5251900)"}},
        {"S5",
         "SELECT * FROM DescInssIndevido",
         {"CREATE TABLE DescInssIndevido (codigoDesc INTEGER, cpf TEXT, nome TEXT, descInssIndev INTEGER, "
          "competencia TEXT, PRIMARY KEY (codigoDesc))"}},
        {"S6",
         "SELECT dtPagDef, dtLiquidDef FROM tbl_folha",
         // SQLite adds one column per statement; both go in the same transaction.
         {"ALTER TABLE tbl_folha ADD COLUMN dtPagDef TEXT",
          "ALTER TABLE tbl_folha ADD COLUMN dtLiquidDef TEXT"}},
        {"S7",
         "SELECT num_pis_pasep FROM vw_servidor_jxn",
         {"ALTER TABLE vw_servidor_jxn ADD COLUMN num_pis_pasep TEXT"}},
        {"S8",
         "SELECT ArqPag FROM tbl_itemfolha",
         {"ALTER TABLE tbl_itemfolha ADD COLUMN ArqPag INTEGER DEFAULT 0"}},
        {"S9",
         "SELECT descInssDevolvido FROM tbl_itemfolha",
         {"ALTER TABLE tbl_itemfolha ADD COLUMN descInssDevolvido INTEGER",
          "UPDATE tbl_itemfolha SET descInssDevolvido = 0"}},
        {"S10",
         "SELECT numeroCelular FROM tbl_cadpessoal",
         {"ALTER TABLE tbl_cadpessoal ADD COLUMN numeroCelular TEXT"}},
        {"S11",
         "SELECT dddCelular FROM tbl_cadpessoal",
         {"ALTER TABLE tbl_cadpessoal ADD COLUMN dddCelular TEXT"}},
        {"S12", "SELECT email FROM tbl_cadpessoal", {"ALTER TABLE tbl_cadpessoal ADD COLUMN email TEXT"}},
        {"S13",
         "SELECT cpfPagadorPensao FROM tbl_cadpessoal",
         {"ALTER TABLE tbl_cadpessoal ADD COLUMN cpfPagadorPensao TEXT"}},
        {"S14",
         "SELECT auxilioAlimentacao FROM tbl_cadpessoal",
         {"ALTER TABLE tbl_cadpessoal ADD COLUMN auxilioAlimentacao INTEGER"}},
        {"S15",
         "SELECT auxilioAlimentacao FROM tbl_itemfolha",
         {"ALTER TABLE tbl_itemfolha ADD COLUMN auxilioAlimentacao INTEGER"}},
        {"S16",
         "SELECT tipoPensao FROM tbl_cadpessoal",
         {"ALTER TABLE tbl_cadpessoal ADD COLUMN tipoPensao TEXT"}},
        {"S17",
         "SELECT descInssExt FROM tbl_recebextinss",
         {"ALTER TABLE tbl_recebextinss ADD COLUMN descInssExt INTEGER"}},
        {"S18",
         "SELECT cpfIdentificadorUnico FROM tbl_cadpessoal",
         {"ALTER TABLE tbl_cadpessoal ADD COLUMN cpfIdentificadorUnico INTEGER DEFAULT 0"}},
        {"S19",
         "SELECT impedir_validacao_db_rh FROM tbl_ini",
         {"ALTER TABLE tbl_ini ADD COLUMN impedir_validacao_db_rh INTEGER DEFAULT 0"}},
        // The IR parameters the brackets cannot express, written with the official rows below.
        {"S20",
         "SELECT * FROM ParametroIR",
         {"CREATE TABLE IF NOT EXISTS ParametroIR (dataVigencia TEXT NOT NULL PRIMARY KEY, "
          "descontoSimplificado "
          "INTEGER, limiteIsencao INTEGER, reducaoMaxima INTEGER, limiteReducao INTEGER, reducaoConstante "
          "INTEGER, reducaoPercentual INTEGER)"}},
        {"S21",
         "SELECT dispensaIrAte10 FROM tbl_setor",
         {"ALTER TABLE tbl_setor ADD COLUMN dispensaIrAte10 INTEGER DEFAULT 0"}},
        // eSocial: the organisation's settings (one value per key), the register types' worker
        // categories, the rubrics of each kind of amount, and every event generated with its XML.
        {"S22",
         "SELECT chave FROM tbl_esocial_config",
         {"CREATE TABLE tbl_esocial_config (chave TEXT PRIMARY KEY, valor TEXT)"}},
        {"S23",
         "SELECT cod_tipocadastro FROM tbl_esocial_categoria",
         {"CREATE TABLE tbl_esocial_categoria (cod_tipocadastro TEXT PRIMARY KEY, codCateg INTEGER, "
          "declarar INTEGER DEFAULT 1)"}},
        {"S24",
         "SELECT tipo_valor FROM tbl_esocial_rubrica",
         {"CREATE TABLE tbl_esocial_rubrica (tipo_valor TEXT PRIMARY KEY, codRubr TEXT, ideTabRubr TEXT, "
          "dscRubr TEXT, natRubr INTEGER, tpRubr INTEGER, codIncCP TEXT, codIncIRRF TEXT, codIncFGTS TEXT)"}},
        {"S25",
         "SELECT id_evento FROM tbl_esocial_evento",
         {"CREATE TABLE tbl_esocial_evento (id_evento TEXT PRIMARY KEY, tipo_evento TEXT, perApur TEXT, "
          "cpf TEXT, chave TEXT, impressao TEXT, xml TEXT, estado TEXT, recibo TEXT, indRetif INTEGER, "
          "dtGeracao TEXT, usuario TEXT)",
          "CREATE INDEX idx_esocial_evento_chave ON tbl_esocial_evento (tipo_evento, chave)"}},
        {"S26",
         "SELECT dtNascto FROM tbl_cadpessoal",
         {"ALTER TABLE tbl_cadpessoal ADD COLUMN dtNascto TEXT"}},
        {"S27", "SELECT sexo FROM tbl_cadpessoal", {"ALTER TABLE tbl_cadpessoal ADD COLUMN sexo TEXT"}},
        {"S28",
         "SELECT racaCor FROM tbl_cadpessoal",
         {"ALTER TABLE tbl_cadpessoal ADD COLUMN racaCor INTEGER"}},
        {"S29", "SELECT paisNac FROM tbl_cadpessoal", {"ALTER TABLE tbl_cadpessoal ADD COLUMN paisNac TEXT"}},
        // The IR exemption of each register type, an organisation's setting; empty until the
        // step after the type steps writes the system's own rule (a type the upgrade creates
        // later gets it the same way).
        {"S30",
         "SELECT isentoIr FROM tbl_tipocadastro",
         {"ALTER TABLE tbl_tipocadastro ADD COLUMN isentoIr INTEGER"}},
    };
    return steps;
}

// Any error while preparing the probe counts as "missing", as it always has.
bool probeOpens(const QSqlDatabase &db, const char *probe)
{
    if (!SqlDialect::isPostgres(db)) {
        QSqlQuery query(db);
        return query.prepare(QString::fromUtf8(probe)) && query.exec();
    }
    // A failed statement ends a PostgreSQL transaction: the probe fails inside a savepoint.
    execSql(db, QStringLiteral("SAVEPOINT kelm_sonda"));
    bool opens = false;
    {
        QSqlQuery query(db);
        opens = query.prepare(QString::fromUtf8(probe)) && query.exec();
    }
    execSql(db, opens ? QStringLiteral("RELEASE SAVEPOINT kelm_sonda")
                      : QStringLiteral("ROLLBACK TO SAVEPOINT kelm_sonda"));
    return opens;
}

bool typeExists(const QSqlDatabase &db, const QString &name)
{
    // Exact comparison, case included: these names are the system's fixed vocabulary.
    return SqlQuery(db,
                    QStringLiteral("SELECT COUNT(*) FROM tbl_tipocadastro WHERE cod_tipocadastro = :pTipo"))
               .bind(QStringLiteral("pTipo"), name)
               .scalar()
               .toInt() > 0;
}

void ensureType(const QSqlDatabase &db, const QString &name, QStringList &changes)
{
    if (typeExists(db, name))
        return;
    SqlQuery(db, QStringLiteral("INSERT INTO tbl_tipocadastro (cod_tipocadastro, descosind_tipocadastro, "
                                "desco1_tipocadastro, desco2_tipocadastro, descoprev_tipocadastro) "
                                "VALUES (:pTipo, 0, 0, 0, 0)"))
        .bind(QStringLiteral("pTipo"), name)
        .exec();
    changes.append(QStringLiteral("Tipo de cadastro criado: %1").arg(name));
}

// When the old and the new name both exist the rename is skipped and both rows stay:
// renaming would give two rows one name, and merging would mean rewriting the persons and
// items that carry the old name, which this system never touches.
bool renameType(const QSqlDatabase &db, const QString &oldName, const QString &newName, bool zeroDiscounts,
                QStringList &changes)
{
    if (!typeExists(db, oldName) || typeExists(db, newName))
        return false;
    const QString sql = zeroDiscounts
                            ? QStringLiteral("UPDATE tbl_tipocadastro SET cod_tipocadastro = :pNovo, "
                                             "descosind_tipocadastro = 0, desco1_tipocadastro = 0, "
                                             "desco2_tipocadastro = 0, descoprev_tipocadastro = 0 "
                                             "WHERE cod_tipocadastro = :pAntigo")
                            : QStringLiteral("UPDATE tbl_tipocadastro SET cod_tipocadastro = :pNovo "
                                             "WHERE cod_tipocadastro = :pAntigo");
    SqlQuery(db, sql).bind({{QStringLiteral("pNovo"), newName}, {QStringLiteral("pAntigo"), oldName}}).exec();
    changes.append(QStringLiteral("Tipo de cadastro renomeado: %1 -> %2").arg(oldName, newName));
    return true;
}

void runTypeSteps(const QSqlDatabase &db, QStringList &changes)
{
    namespace T = TipoCadastro;
    Transaction tx(db);
    // T1, T2: an old servant type becomes the new one with its discounts cleared.
    if (!renameType(db, T::Servidor, T::ServidorSemInssComIr, true, changes))
        ensureType(db, T::ServidorSemInssComIr, changes);
    if (!renameType(db, T::ServidorAjudaDeCusto, T::ServidorSemInssSemIr, true, changes))
        ensureType(db, T::ServidorSemInssSemIr, changes);
    ensureType(db, T::Pensionista, changes);                                          // T3
    renameType(db, T::Bolsista, T::BolsistaIsentoIr, false, changes);                 // T4
    ensureType(db, T::BolsistaComRetencaoIr, changes);                                // T5
    renameType(db, T::ServidorBolsista, T::ServidorBolsistaIsentoIr, false, changes); // T6
    ensureType(db, T::ServidorBolsistaComRetencaoIr, changes);                        // T7
    ensureType(db, T::ResidenteMedico, changes);                                      // T8
    ensureType(db, T::Internato, changes);                                            // T9
    renameType(db, T::Residente, T::ResidenteJuridico, false, changes);               // T10
    for (const QString &name :
         {T::ResidenteAreaSaude, T::BolsistaCotaCap, T::BolsistaAmplaCap, T::BolsistaAmplaGraduacao,
          T::BolsistaCotaPosGraduacao, T::BolsistaAmplaPosGraduacao, T::BolsistaCotaGraduacao,
          T::BolsistaGraduacaoAmplaZo, T::BolsistaGraduacaoCotaZo, T::BolsistaPosAmplaZo,
          T::BolsistaPosCotaZo, T::JxnDiarias}) // T11 to T22
        ensureType(db, name, changes);
    tx.commit();
}

} // namespace

// A type without a stored exemption gets the system's own rule, so an upgraded database
// calculates as before; a type without a rule stays empty. A stored value is never changed.

void writeIrExemptionRules(const QSqlDatabase &db)
{
    Transaction tx(db);
    QStringList vazios;
    SqlQuery empty(db,
                   QStringLiteral("SELECT cod_tipocadastro FROM tbl_tipocadastro WHERE isentoIr IS NULL"));
    empty.exec();
    while (empty.next())
        vazios.append(empty.value(0).toString());
    empty.finish();
    for (const QString &tipo : vazios)
        if (const std::optional<LinhaAjudaTipoCadastro> regra = retencoesPadraoDoTipo(tipo))
            SqlQuery(
                db, QStringLiteral("UPDATE tbl_tipocadastro SET isentoIr = :pIsento WHERE cod_tipocadastro = "
                                   ":pTipo"))
                .bind({{QStringLiteral("pIsento"), regra->ir ? 0 : 1}, {QStringLiteral("pTipo"), tipo}})
                .exec();
    tx.commit();
}

namespace
{

void runPaymentFormStep(const QSqlDatabase &db, QStringList &changes)
{
    const QString shortText = QStringLiteral("Crédito CC");
    // Read and change in one write transaction: the update never upgrades the read's snapshot.
    Transaction tx(db);
    SqlQuery lookup(
        db, QStringLiteral("SELECT descreduz_formapgto FROM tbl_formapgto WHERE cod_formapgto = '01'"));
    lookup.exec();
    if (!lookup.next())
        return;
    if (!lookup.value(0).isNull() && lookup.value(0).toString() == shortText)
        return;
    SqlQuery(db,
             QStringLiteral("UPDATE tbl_formapgto SET desc_formapgto = :pDesc, descreduz_formapgto = :pReduz "
                            "WHERE cod_formapgto = '01'"))
        .bind({{QStringLiteral("pDesc"), QStringLiteral("CRÉDITO EM CONTA CORRENTE NO BRADESCO")},
               {QStringLiteral("pReduz"), shortText}})
        .exec();
    tx.commit();
    changes.append(QStringLiteral("Forma de pagamento 01 atualizada"));
}

} // namespace

QStringList upgradeStatementTexts()
{
    QStringList texts;
    for (const StructuralStep &step : structuralSteps())
        for (const char *statement : step.statements)
            texts.append(QString::fromUtf8(statement));
    return texts;
}

QStringList upgradeDatabase(const QSqlDatabase &db)
{
    QStringList changes;
    for (const StructuralStep &step : structuralSteps()) {
        // The probe runs inside the write transaction so that two copies starting at once
        // cannot both decide to create the same table.
        Transaction tx(db);
        if (probeOpens(db, step.probe))
            continue;
        const SqlDialect dialect(db);
        for (const char *statement : step.statements)
            dialect.execDdl(QString::fromUtf8(statement));
        tx.commit();
        changes.append(QStringLiteral("%1: %2").arg(QString::fromLatin1(step.name),
                                                    QString::fromUtf8(step.statements.front())));
    }
    runTypeSteps(db, changes);
    writeIrExemptionRules(db);
    runPaymentFormStep(db, changes);
    changes += seedOfficialTaxTables(db);
    if (SqlDialect::isPostgres(db) && !changes.isEmpty()) {
        // Views that show the tables to reporting tools follow their new columns.
        Transaction tx(db);
        createReportViews(db);
        tx.commit();
    }
    return changes;
}

} // namespace kelm
