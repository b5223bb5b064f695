// The desktop offers a restore when the database does not open: the administrator logs in against
// the backup's own users, and the damaged file is kept beside the restored one.
#include "backup/backup.h"
#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmlogin.h"
#include "session/users.h"
#include "shell/ui/restoreatstart.h"
#include "testdatabase.h"
#include "util/passwordcipher.h"
#include "windowlookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace kelm;

namespace
{

const QString Senha = QStringLiteral("segredo1");

} // namespace

class TestRestoreAtStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoresADamagedFileAfterAnAdministratorLogsIn_data();
    void restoresADamagedFileAfterAnAdministratorLogsIn();
};

void TestRestoreAtStart::restoresADamagedFileAfterAnAdministratorLogsIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("restored");
    QTest::newRow("administrator") << "administrador" << Senha << true;
    QTest::newRow("plain user") << "maria"
                                << "senha123" << false;
}

void TestRestoreAtStart::restoresADamagedFileAfterAnAdministratorLogsIn()
{
    KELM_SKIP_ON_POSTGRES("a damaged file");
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, restored);
    test::TempDataFolder folder;
    QString archive;
    {
        auto dm = folder.createDatabase();
        storePassword(*dm, QStringLiteral("ADMINISTRADOR"), Senha);
        SqlQuery(dm->connection(),
                 QStringLiteral("INSERT INTO tbl_usuario VALUES ('maria', 'MARIA', 'USUÁRIO', 0, :s)"))
            .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("senha123")))
            .exec();
        test::ScriptedInteraction none;
        archive = writeBackupArchive(dm->database(), none);
    }
    const QString file = folder.databaseFile();
    {
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        damaged.write(QByteArray(100, 'x'));
    }

    test::ScriptedInteraction ui;
    ui.confirmAnswers.enqueue(true);
    ui.fileAnswers.enqueue(archive);
    if (restored)
        ui.confirmAnswers.enqueue(true);
    test::whenModalShown([&](QWidget *login) {
        QVERIFY(qobject_cast<TfrmLogin *>(login));
        test::fieldNamed(login, CampoUsuario)->setText(user);
        test::fieldNamed(login, CampoSenha)->setText(password);
        test::click(login, QStringLiteral("OK"));
    });
    QCOMPARE(offerRestoreAtStart(QStringLiteral("O arquivo está danificado."),
                                 DatabaseLocation::sqliteFile(file), ui, nullptr),
             restored);
    QVERIFY(ui.verifyAllUsed());
    const QStringList kept = QFileInfo(file).absoluteDir().entryList({QStringLiteral("kelm.db.anterior-*")});
    if (!restored) {
        QCOMPARE(ui.messages.constLast().text,
                 QStringLiteral("Você não tem permissões para Restaurar uma Cópia de Segurança."));
        QVERIFY(kept.isEmpty());
        return;
    }
    QCOMPARE(kept.size(), 1);
    QVERIFY(ui.messages.constLast().text.startsWith(QStringLiteral("Cópia de segurança restaurada.")));
    TdmPrincipal dm(Database::open(file));
    QCOMPARE(SqlQuery(dm.connection(), QStringLiteral("SELECT count(*) FROM tbl_audit WHERE id_evento LIKE "
                                                      "'RESTAURAÇÃO%'"))
                 .scalar()
                 .toInt(),
             1);
}

QTEST_MAIN(TestRestoreAtStart)
#include "tst_restoreatstart.moc"
