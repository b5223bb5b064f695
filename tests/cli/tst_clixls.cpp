// The built kelm-cli reads an .xls through the reader built beside it, as it does once
// installed: no KELM_XLS_HELPER (every other test names the reader through it).
#include "clirun.h"
#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "session/login.h"
#include "session/tdmprincipal.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;

class TstCliXls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qunsetenv("KELM_XLS_HELPER"); }
    void leitorAoLadoDoPrograma();
};

void TstCliXls::leitorAoLadoDoPrograma()
{
    const QFileInfo cli(QStringLiteral(KELM_CLI_PATH));
    QVERIFY2(QFileInfo(cli.dir().filePath(u"kelm-xls"_s)).isExecutable(), qPrintable(cli.absolutePath()));

    test::TempDataFolder pasta;
    auto dm = pasta.createDatabase();
    const QString senha = u"segredo1"_s;
    storePassword(*dm, u"ADMINISTRADOR"_s, senha);
    const QString arquivo = QDir(QStringLiteral(KELM_IMPORTS_FIXTURES)).filePath(u"pessoas20.xls"_s);
    const test::CliRun run = test::runKelmCli(pasta.path(),
                                              {u"import"_s, u"pessoas"_s, arquivo, u"--tipo"_s,
                                               TipoCadastro::BolsistaAmplaCap, u"--confirm"_s, u"--user"_s,
                                               u"ADMINISTRADOR"_s},
                                              senha);
    // The workbook's 20 rows (fixtures/gerar.py): 12 refused, 7 new people and row 18 updating
    // row 0's person; exit 1 says some rows were refused, 2 would say the file was not read.
    QVERIFY2(!run.err.contains(u"não foi encontrado"_s), qPrintable(run.err));
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(SqlQuery(dm->connection(), u"SELECT COUNT(*) FROM tbl_cadpessoal"_s).scalar().toInt(), 7);
}

QTEST_GUILESS_MAIN(TstCliXls)
#include "tst_clixls.moc"
