#include "common/registertypes.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/integrity.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "pessoabuilder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <atomic>
#include <thread>

using namespace kelm;

namespace
{

QStringList columnsOf(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery query(db);
    // Table names come from the test's own list, never from input.
    query.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    QStringList columns;
    while (query.next())
        columns.append(query.value(1).toString());
    return columns;
}

QStringList column(const QSqlDatabase &db, const QString &sql)
{
    SqlQuery query(db, sql);
    query.exec();
    QStringList values;
    while (query.next())
        values.append(query.value(0).toString());
    return values;
}

QByteArray fileDigest(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void newFileHasEveryTableAndColumn_data();
    void newFileHasEveryTableAndColumn();
    void newFileHasNoOtherTables();
    void newFileSeedRows();
    void newFileIsPrivateAndShared();
    void initRefusesToReplace();
    void unusableFileIsLeftUntouched_data();
    void unusableFileIsLeftUntouched();
    void damagedPageIsFoundByTheFullReading();
    void deletingPersonWithItemsIsRefused();
    void deletingSheetTakesItsItemsAndLinks();
    void twoConnectionsWriteAtOnce();
    void clockComesFromEngine();
};

void TestDatabase::newFileHasEveryTableAndColumn_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    const auto row = [](const char *table, const QString &columns) {
        QTest::newRow(table) << QString::fromLatin1(table) << columns.split(u' ');
    };
    row("tbl_cadpessoal",
        QStringLiteral(
            "cpf_cadpessoal cod_tipocadastro matric_cadpessoal rg_cadpessoal orgaorg_cadpessoal "
            "dtrg_cadpessoal "
            "nome_cadpessoal nomereduz_cadpessoal end_cadpessoal numend_cadpessoal compend_cadpessoal "
            "bairroend_cadpessoal cidadeend_cadpessoal uf_estado cepend_cadpessoal cod_formapgto "
            "numbanco_cadpessoal agencia_cadpessoal conta_cadpessoal dacconta_cadpessoal salbruto_cadpessoal "
            "numdepend_cadpessoal ddd_cadpessoal tel1_cadpessoal ramal1_cadpessoal "
            "codregimeservidor_cadpessoal docinss_cadpessoal numdocinss_cadpessoal numeroCelular dddCelular "
            "email cpfPagadorPensao auxilioAlimentacao tipoPensao cpfIdentificadorUnico dtNascto sexo racaCor "
            "paisNac"));
    row("tbl_tipocadastro",
        QStringLiteral(
            "cod_tipocadastro descosind_tipocadastro desco1_tipocadastro percentdesco1_tipocadastro "
            "nomedesco1_tipocadastro desco2_tipocadastro percentdesco2_tipocadastro nomedesco2_tipocadastro "
            "descoprev_tipocadastro isentoIr"));
    row("tbl_formapgto", QStringLiteral("cod_formapgto desc_formapgto descreduz_formapgto"));
    row("tbl_estado", QStringLiteral("uf_estado nome_estado"));
    row("tbl_tipodocinss", QStringLiteral("cod_tipodocinss nome_tipodocinss"));
    row("tbl_pagador", QStringLiteral("cod_pagador cnpj_pagador codbanco_pagador agencia_pagador "
                                      "conta_pagador dac_pagador nome_pagador "
                                      "nomebanco_pagador endemp_pagador endnum_pagador endcomp_pagador "
                                      "endcidade_pagador endcep_pagador "
                                      "uf_estado ident_pagador"));
    row("tbl_funcao",
        QStringLiteral("cod_funcao nome_funcao valorunidade_funcao unidade_funcao descricao_funcao"));
    row("tbl_projeto", QStringLiteral("cod_projeto nome_projeto descricao_projeto"));
    row("tbl_pessoalpensao",
        QStringLiteral(
            "cod_pessoalpensao cpf_pessoalpensao nome_pessoalpensao cod_modcalcpensao percent_pessoalpensao "
            "cpf_cadpessoal nomereduz_pessoalpensao cod_formapgto numbanco_pessoalpensao "
            "numagencia_pessoalpensao numconta_pessoalpensao numdacconta_pessoalpensao ddd_pessoalpensao "
            "tel1_pessoalpensao ramal1_pessoalpensao rg_pessoalpensao orgaorg_pessoalpensao "
            "dtrg_pessoalpensao"));
    row("tbl_folha",
        QStringLiteral(
            "cod_folha nome_folha dtcria_folha dtprevpag_folha desc_folha cod_pagador fechada_folha "
            "cod_projeto "
            "processo_folha dtini_folha dtfim_folha periodo_folha dtliquid_folha dtPagDef dtLiquidDef"));
    row("tbl_folhaprojeto", QStringLiteral("cod_folha cod_projeto"));
    row("tbl_itemfolha",
        QStringLiteral(
            "cod_folha cpf_cadpessoal cod_tipocadastro salbruto_itemfolha numfalta_itemfolha "
            "descfalta_itemfolha "
            "descir_itemfolha descsind_itemfolha descprev_itemfolha salliq_itemfolha outrodesc_itemfolha "
            "dtprevpag_itemfolha subsir_itemfolha cod_formapgto nome_funcao qtd_funcao valunidade_funcao "
            "valorinss_itemfolha numdepend_itemfolha descdepend_itemfolha descpensao_itemfolha "
            "subpensao_itemfolha numbanco_itemfolha agencia_itemfolha conta_itemfolha dacconta_itemfolha "
            "descinss_itemfolha dtliquid_folha recebextinss_itemfolha ArqPag descInssDevolvido "
            "auxilioAlimentacao"));
    row("tbl_itemfolhapensao",
        QStringLiteral(
            "cod_folha cpf_cadpessoal cod_pessoalpensao cpf_pessoalpensao cod_modcalcpensao "
            "percent_pessoalpensao valorpensao_itemfolhapensao descir_itemfolhapensao "
            "liqpensao_temfolhapensao subsir_itemfolhapensao dtprevpag_itemfolhapensao cod_formapgto "
            "numbanco_itemfolhapensao agencia_itemfolhapensao conta_itemfolhapensao "
            "dacconta_itemfolhapensao"));
    row("tbl_recebextinss",
        QStringLiteral(
            "cpf_cadpessoal origem_recebextinss valorreceb_recebeextinss dt_recebextinss descInssExt"));
    row("INSS",
        QStringLiteral("dataVigencia tetoSalarioContribuir aliquotaRecolher encargoMerq segAcidenteTrab"));
    row("IR", QStringLiteral("dataVigencia deduzirDependente"));
    row("FaixaIR", QStringLiteral("dataVigencia baseCalculo aliquotaRecolher deduzirIR"));
    row("ParametroIR",
        QStringLiteral("dataVigencia descontoSimplificado limiteIsencao reducaoMaxima limiteReducao "
                       "reducaoConstante reducaoPercentual"));
    row("tbl_varsis",
        QStringLiteral(
            "cod_VarSis irdescdepend_VarSis irf1_VarSis iff1percent_VarSis irf1deduz_VarSis irf2_VarSis "
            "irf2percent_VarSis irf2deduz_VarSis irf3_VarSis irf3percent_VarSis irf3deduz_VarSis rioprev "
            "tetodescinss_varsis inssdesc inssenc inssresid_varsis"));
    row("DescInssIndevido", QStringLiteral("codigoDesc cpf nome descInssIndev competencia"));
    row("Calculo", QStringLiteral("codFolhaCalc codFolhaOutro"));
    row("vw_servidor_jxn",
        QStringLiteral(
            "num_cpf_pessoa num_matr_servidor cod_bco cod_ag num_conta_pagto_servidor nom_compl_pessoa "
            "cod_regime_vincul_servidor num_pis_pasep"));
    row("tbl_usuario",
        QStringLiteral("id_usuario nome_usuario nivel_nivelacesso bloqueado_usuario senha_usuario"));
    row("tbl_nivelacesso", QStringLiteral("nivel_nivelacesso desc_nivelacesso"));
    row("tbl_audit", QStringLiteral("data_evento usuario_evento id_evento"));
    row("tbl_setor", QStringLiteral("nome_setor endereco_setor telefone_setor dispensaIrAte10"));
    row("tbl_ini", QStringLiteral("a_ini b_ini impedir_validacao_db_rh"));
    row("tbl_esocial_config", QStringLiteral("chave valor"));
    row("tbl_esocial_categoria", QStringLiteral("cod_tipocadastro codCateg declarar"));
    row("tbl_esocial_rubrica",
        QStringLiteral("tipo_valor codRubr ideTabRubr dscRubr natRubr tpRubr codIncCP codIncIRRF codIncFGTS"));
    row("tbl_esocial_evento", QStringLiteral("id_evento tipo_evento perApur cpf chave impressao xml estado recibo "
                                             "indRetif dtGeracao usuario"));
}

void TestDatabase::newFileHasEveryTableAndColumn()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    QCOMPARE(columnsOf(dm->connection(), table), columns);
}

void TestDatabase::newFileHasNoOtherTables()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    QStringList tables =
        column(dm->connection(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                "AND name NOT LIKE 'sqlite%' ORDER BY name"));
    QCOMPARE(tables.size(), 31);
}

void TestDatabase::newFileSeedRows()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    const QSqlDatabase db = dm->connection();
    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM tbl_estado")),
             QStringList{QStringLiteral("27")});
    QCOMPARE(
        column(db, QStringLiteral("SELECT nome_tipodocinss FROM tbl_tipodocinss ORDER BY cod_tipodocinss")),
        (QStringList{QStringLiteral("NIT"), QStringLiteral("PIS"), QStringLiteral("PASEP")}));
    QCOMPARE(column(db, QStringLiteral("SELECT nivel_nivelacesso FROM tbl_nivelacesso ORDER BY 1")),
             (QStringList{QStringLiteral("ADMINISTRADOR"), QStringLiteral("USUÁRIO")}));
    QCOMPARE(column(db, QStringLiteral(
                            "SELECT cod_formapgto || '|' || desc_formapgto || '|' || descreduz_formapgto "
                            "FROM tbl_formapgto ORDER BY 1")),
             (QStringList{QStringLiteral("01|CRÉDITO EM CONTA CORRENTE NO BRADESCO|Crédito CC"),
                          QStringLiteral("03|CRÉDITO EM CONTA EM OUTROS BANCOS|Créd.Outro"),
                          QStringLiteral("10|ORDEM DE PAGAMENTO|Ordem Pag.")}));
    for (const QString &shortText :
         column(db, QStringLiteral("SELECT descreduz_formapgto FROM tbl_formapgto")))
        QVERIFY(shortText.size() <= 10);
    QCOMPARE(column(db, QStringLiteral("SELECT nome_funcao FROM tbl_funcao")),
             QStringList{QStringLiteral("NENHUMA")});
    QCOMPARE(column(db, QStringLiteral("SELECT nome_projeto FROM tbl_projeto")),
             QStringList{QStringLiteral("OUTROS PROJETOS")});

    QStringList types =
        column(db, QStringLiteral("SELECT cod_tipocadastro FROM tbl_tipocadastro ORDER BY 1"));
    QStringList expected = tiposCadastroGarantidos();
    expected.sort();
    QCOMPARE(types, expected);
    for (const QString &name :
         {TipoCadastro::Autonomo, TipoCadastro::Estagiario, TipoCadastro::ResidenteComLiminar,
          TipoCadastro::ServidorBolsistaComRetencaoIr, TipoCadastro::ServidorBolsistaIsentoIr,
          TipoCadastro::JxnDiarias, TipoCadastro::Pensionista})
        QVERIFY2(types.contains(name), qPrintable(name));
    QCOMPARE(
        column(db, QStringLiteral(
                       "SELECT COUNT(*) FROM tbl_tipocadastro WHERE descosind_tipocadastro = 0 AND "
                       "desco1_tipocadastro = 0 AND desco2_tipocadastro = 0 AND descoprev_tipocadastro = 0")),
        QStringList{QString::number(types.size())});

    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM tbl_setor")), QStringList{QStringLiteral("1")});
    QCOMPARE(column(db, QStringLiteral("SELECT impedir_validacao_db_rh FROM tbl_ini")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM tbl_varsis")), QStringList{QStringLiteral("1")});
    QCOMPARE(
        column(db, QStringLiteral(
                       "SELECT id_usuario || '|' || nivel_nivelacesso || '|' || bloqueado_usuario || '|' "
                       "|| senha_usuario FROM tbl_usuario")),
        QStringList{QStringLiteral("ADMINISTRADOR|ADMINISTRADOR|0|woOJ7ibDiM8=")});
    // The first rows and the official ones of 2015 to 2026.
    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM INSS")), QStringList{QStringLiteral("6")});
    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM IR")), QStringList{QStringLiteral("5")});
    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM FaixaIR")), QStringList{QStringLiteral("20")});
    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM ParametroIR")),
             QStringList{QStringLiteral("4")});
}

void TestDatabase::newFileIsPrivateAndShared()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    QCOMPARE(QFile::permissions(folder.databaseFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QCOMPARE(column(dm->connection(), QStringLiteral("PRAGMA journal_mode")),
             QStringList{QStringLiteral("wal")});
    QCOMPARE(column(dm->connection(), QStringLiteral("PRAGMA foreign_keys")),
             QStringList{QStringLiteral("1")});
    QVERIFY(!QFile::exists(folder.databaseFile() + QStringLiteral(".novo")));
}

void TestDatabase::initRefusesToReplace()
{
    test::TempDataFolder folder;
    {
        auto dm = folder.createDatabase();
        dm->RegistraEvento(QStringLiteral("marca;"), QStringLiteral("teste"));
    }
    QVERIFY_THROWS_EXCEPTION(DbError, Database::create(folder.databaseFile()));
    auto dm = std::make_unique<TdmPrincipal>(Database::open(folder.databaseFile()));
    QCOMPARE(column(dm->connection(), QStringLiteral("SELECT id_evento FROM tbl_audit")),
             QStringList{QStringLiteral("marca;")});
}

void TestDatabase::unusableFileIsLeftUntouched_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("text file") << QStringLiteral("text") << QStringLiteral("O arquivo");
    QTest::newRow("other sqlite database") << QStringLiteral("other") << QStringLiteral("O arquivo");
    QTest::newRow("truncated database") << QStringLiteral("truncated") << QStringLiteral("O");
    QTest::newRow("empty file") << QStringLiteral("empty") << QStringLiteral("O arquivo");
}

void TestDatabase::unusableFileIsLeftUntouched()
{
    QFETCH(QString, kind);
    QFETCH(QString, messageStart);
    test::TempDataFolder folder;
    const QString file = folder.databaseFile();
    if (kind == QStringLiteral("text")) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("planilha de pagamentos, nao um banco\n").repeated(200));
    } else if (kind == QStringLiteral("other")) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        test::withRawConnection(file, [](QSqlDatabase &db) {
            execSql(db, QStringLiteral("CREATE TABLE notas (texto TEXT)"));
            execSql(db, QStringLiteral("INSERT INTO notas VALUES ('nada a ver')"));
        });
    } else if (kind == QStringLiteral("truncated")) {
        {
            auto dm = folder.createDatabase();
            for (int i = 0; i < 300; ++i)
                dm->RegistraEvento(QStringLiteral("evento %1 com algum texto para ocupar páginas;").arg(i),
                                   QStringLiteral("teste"));
            execSql(dm->connection(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            execSql(dm->connection(), QStringLiteral("PRAGMA journal_mode = DELETE"));
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(f.size() / 2));
    } else {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QByteArray before = fileDigest(file);
    const qint64 sizeBefore = QFileInfo(file).size();
    try {
        Database::open(file);
        QFAIL("an unusable file was opened");
    } catch (const NotKelmDatabase &error) {
        QVERIFY2(error.message().startsWith(messageStart), qPrintable(error.message()));
    } catch (const DbError &error) {
        QVERIFY2(kind == QStringLiteral("truncated"), qPrintable(error.message()));
    }
    QCOMPARE(QFileInfo(file).size(), sizeBefore);
    QCOMPARE(fileDigest(file), before);
}

// Opening reads the header and the schema only; a damaged page elsewhere is found by the
// reading of every page, with the same message a damaged file gets anywhere.
void TestDatabase::damagedPageIsFoundByTheFullReading()
{
    test::TempDataFolder folder;
    const QString file = folder.databaseFile();
    {
        auto dm = folder.createDatabase();
        verifyDatabaseIntegrity(dm->connection(), file);
        for (int i = 0; i < 50; ++i)
            dm->RegistraEvento(QStringLiteral("evento %1;").arg(i), QStringLiteral("teste"));
    }
    test::damageAuditTable(file);
    auto database = Database::open(file);
    try {
        verifyDatabaseIntegrity(database->connection(), file);
        QFAIL("a damaged page was not found");
    } catch (const NotKelmDatabase &error) {
        QCOMPARE(error.message(),
                 QStringLiteral("O banco de dados \"%1\" está danificado. Restaure a cópia de segurança mais "
                                "recente (KELM_BACKUP_….zip, na pasta do banco de dados).")
                     .arg(QDir::toNativeSeparators(file)));
    }
}

void TestDatabase::deletingPersonWithItemsIsRefused()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    const QSqlDatabase db = dm->connection();
    test::PessoaBuilder(QStringLiteral("12345678909")).nome(QStringLiteral("ANA")).insert(db);
    execSql(db, QStringLiteral("INSERT INTO tbl_folha (cod_folha, nome_folha) VALUES (7, 'F7')"));
    execSql(db, QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, salbruto_itemfolha) "
                               "VALUES (7, '12345678909', 10000)"));
    QVERIFY_THROWS_EXCEPTION(
        DbError,
        execSql(db, QStringLiteral("DELETE FROM tbl_cadpessoal WHERE cpf_cadpessoal = '12345678909'")));
    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM tbl_cadpessoal")),
             QStringList{QStringLiteral("1")});
    QCOMPARE(column(db, QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha")),
             QStringList{QStringLiteral("1")});
}

void TestDatabase::deletingSheetTakesItsItemsAndLinks()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    const QSqlDatabase db = dm->connection();
    test::PessoaBuilder(QStringLiteral("12345678909")).insert(db);
    execSql(db, QStringLiteral("INSERT INTO tbl_folha (cod_folha) VALUES (7), (8)"));
    execSql(db,
            QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal) VALUES (7, '12345678909'), "
                           "(8, '12345678909')"));
    execSql(db, QStringLiteral("INSERT INTO tbl_folhaprojeto VALUES (7, 1), (8, 1)"));
    execSql(db, QStringLiteral("DELETE FROM tbl_folha WHERE cod_folha = 7"));
    QCOMPARE(column(db, QStringLiteral("SELECT cod_folha FROM tbl_itemfolha")),
             QStringList{QStringLiteral("8")});
    QCOMPARE(column(db, QStringLiteral("SELECT cod_folha FROM tbl_folhaprojeto")),
             QStringList{QStringLiteral("8")});
}

void TestDatabase::twoConnectionsWriteAtOnce()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    const QString file = folder.databaseFile();
    std::atomic<int> failures = 0;
    std::thread other([&] {
        try {
            TdmPrincipal second(Database::open(file));
            for (int i = 0; i < 150; ++i) {
                Transaction tx(second.connection());
                second.RegistraEvento(QStringLiteral("outro %1;").arg(i), QStringLiteral("b"));
                tx.commit();
            }
        } catch (const DbError &) {
            ++failures;
        }
    });
    for (int i = 0; i < 150; ++i) {
        Transaction tx(dm->connection());
        dm->RegistraEvento(QStringLiteral("este %1;").arg(i), QStringLiteral("a"));
        tx.commit();
    }
    other.join();
    QCOMPARE(failures.load(), 0);
    QCOMPARE(column(dm->connection(), QStringLiteral("SELECT COUNT(*) FROM tbl_audit")),
             QStringList{QStringLiteral("300")});
}

void TestDatabase::clockComesFromEngine()
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    const QDateTime engine = dm->AgoraBanco();
    QVERIFY(engine.isValid());
    QVERIFY(qAbs(engine.secsTo(QDateTime::currentDateTime())) < 60);
    const QDateTime pinned(QDate(2010, 3, 10), QTime(23, 59, 30));
    dm->database().pinClock(pinned);
    QCOMPARE(dm->AgoraBanco(), pinned);
}

void TestDatabase::initTestCase()
{
    KELM_SKIP_ON_POSTGRES("about the SQLite file itself: creation under a temporary name, owner-only modes, "
                          "WAL, damaged and locked files");
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
