#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/tdmrh.h"
#include "pghrdatabase.h"
#include "session/installsettings.h"

#include <QFile>
#include <QTest>

using namespace kelm;

namespace
{

bool writeIni(const QString &folder, const QByteArray &text)
{
    QFile file(InstallSettings::fileName(folder));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

class TestTdmRH : public QObject
{
    Q_OBJECT

private:
    QString m_pgSkipReason;

private Q_SLOTS:
    void initTestCase() { m_pgSkipReason = test::preparePgOdbc(); }

    void settings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("servidor");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("banco");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<int>("pacote");
        QTest::addColumn<int>("consulta");
        QTest::addColumn<bool>("configurado");

        QTest::newRow("no section: defaults, no server")
            << QByteArray("[atualizacao]\nservidor=http://x/\n") << "FreeTDS"
            << "" << 0 << "db_ab"
            << "" << 512 << 300 << false;
        QTest::newRow("production server")
            << QByteArray("[rh]\ndriver=FreeTDS\ntds_version=5.0\nservidor= rh.local \nporta=5000\n"
                          "usuario=consulta\nsenha=s3nha\n")
            << "FreeTDS"
            << "rh.local" << 5000 << "db_ab"
            << "s3nha" << 512 << 300 << true;
        QTest::newRow("every key")
            << QByteArray("[rh]\ndriver=PostgreSQL Unicode\nservidor=10.0.0.5\nporta=5432\n"
                          "banco=rh\nsenha=x\ntamanho_pacote=4096\ntempo_limite_consulta=60\n")
            << "PostgreSQL Unicode"
            << "10.0.0.5" << 5432 << "rh"
            << "x" << 4096 << 60 << true;
        QTest::newRow("unquoted comma stays in the password")
            << QByteArray("[rh]\nservidor=rh\nsenha=a,b\n") << "FreeTDS"
            << "rh" << 0 << "db_ab"
            << "a,b" << 512 << 300 << true;
        QTest::newRow("quoted password keeps semicolon and comma")
            << QByteArray("[rh]\nservidor=rh\nsenha=\"a;b,c\"\n") << "FreeTDS"
            << "rh" << 0 << "db_ab"
            << "a;b,c" << 512 << 300 << true;
        QTest::newRow("malformed or negative numbers keep the defaults")
            << QByteArray("[rh]\nservidor=rh\nporta=abc\ntamanho_pacote=-1\ntempo_limite_consulta=x\n")
            << "FreeTDS"
            << "rh" << 0 << "db_ab"
            << "" << 512 << 300 << true;
        QTest::newRow("blank server means none")
            << QByteArray("[rh]\nservidor=   \nporta=5000\n") << "FreeTDS"
            << "" << 5000 << "db_ab"
            << "" << 512 << 300 << false;
    }

    void settings()
    {
        QFETCH(QByteArray, ini);
        test::TempDataFolder folder;
        QVERIFY(writeIni(folder.path(), ini));
        const RhSettings rh = InstallSettings::read(folder.path()).rh;
        QTEST(rh.driver, "driver");
        QTEST(rh.servidor, "servidor");
        QTEST(rh.porta, "porta");
        QTEST(rh.banco, "banco");
        QTEST(rh.senha, "senha");
        QTEST(rh.tamanhoPacote, "pacote");
        QTEST(rh.tempoLimiteConsulta, "consulta");
        QTEST(rh.configurado(), "configurado");
    }

    // The same CPF is in both places under different names, so the name tells which was read.
    void choosesBySettings_data()
    {
        QTest::addColumn<bool>("comServidor");
        QTest::addColumn<QString>("nome");

        QTest::newRow("no server: local table") << false << "NOME NA TABELA LOCAL";
        QTest::newRow("server in [rh]: HR view") << true << "NOME NO SERVIDOR DO RH";
    }

    void choosesBySettings()
    {
        QFETCH(bool, comServidor);
        if (comServidor && !m_pgSkipReason.isEmpty())
            QSKIP(qPrintable(m_pgSkipReason));
        const QString cpf = QStringLiteral("12345678909");

        test::TempDataFolder folder;
        const auto dm = folder.createDatabase();
        SqlQuery(dm->connection(),
                 QStringLiteral("INSERT INTO vw_servidor_jxn (num_cpf_pessoa, nom_compl_pessoa, "
                                "cod_bco, cod_ag, cod_regime_vincul_servidor) "
                                "VALUES (:c, 'NOME NA TABELA LOCAL', '1', '1', '1')"))
            .bind(QStringLiteral("c"), cpf)
            .exec();

        std::unique_ptr<test::PgHrDatabase> hr;
        RhSettings settings;
        if (comServidor) {
            hr = std::make_unique<test::PgHrDatabase>();
            hr->insertServidor(cpf, QStringLiteral("NOME NO SERVIDOR DO RH"), QStringLiteral("1"), 1, 1,
                               QStringLiteral("11"), 1, QStringLiteral("1"));
            settings = hr->settings();
        }

        TdmRH rh(settings, dm->database());
        QCOMPARE(rh.usaServidorRh(), comServidor);
        const auto servidor = rh.lookup(cpf);
        QVERIFY(servidor);
        QTEST(servidor->nome, "nome");
    }

    // The backup closes and reopens the main connection while the HR module lives on.
    void localTableSurvivesMainConnectionReopen()
    {
        test::TempDataFolder folder;
        const auto dm = folder.createDatabase();
        TdmRH rh(RhSettings{}, dm->database());
        QVERIFY(!rh.lookup(QStringLiteral("12345678909")));
        dm->database().close();
        dm->database().reopen();
        QVERIFY(!rh.lookup(QStringLiteral("12345678909")));
    }
};

QTEST_GUILESS_MAIN(TestTdmRH)
#include "tst_tdmrh.moc"
