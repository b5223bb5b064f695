// The first start on a data folder without a database: a person chooses, nothing is
// created silently.
#include "db/database.h"
#include "kelmaccessfixture.h"
#include "scriptedinteraction.h"
#include "session/login.h"
#include "session/tdmprincipal.h"
#include "shell/ui/tfrmprimeirouso.h"
#include "windowlookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

class TstPrimeiroUso : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheDataFolderAndTheThreeChoices()
    {
        QTemporaryDir dir;
        test::ScriptedInteraction ui;
        TfrmPrimeiroUso dialog(dir.path(), ui);
        dialog.show();
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("pastaDados"))->text(),
                 QDir::toNativeSeparators(dir.path()));
        for (const QString &caption :
             {QStringLiteral("Criar um banco de dados novo"),
              QStringLiteral("Trazer o banco do sistema anterior (.mdb)…"), QStringLiteral("Sair")})
            QVERIFY2(test::buttonNamed(&dialog, caption) && test::buttonNamed(&dialog, caption)->isVisible(),
                     qPrintable(caption));
    }

    void leavingCreatesNothing()
    {
        QTemporaryDir dir;
        test::ScriptedInteraction ui;
        TfrmPrimeiroUso dialog(dir.path(), ui);
        dialog.show();
        test::click(&dialog, QStringLiteral("Sair"));
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!QFileInfo::exists(Database::pathInDataFolder(dir.path())));
    }

    void createsANewDatabaseWhenAsked()
    {
        QTemporaryDir dir;
        test::ScriptedInteraction ui;
        TfrmPrimeiroUso dialog(dir.path(), ui);
        dialog.show();
        test::click(&dialog, QStringLiteral("Criar um banco de dados novo"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(Database::open(Database::pathInDataFolder(dir.path())) != nullptr);
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages.first().kind, QStringLiteral("information"));
    }

    void bringsThePreviousSystemsDatabase()
    {
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("kelm.mdb"));
        test::kelmAccessFixture(true).write(old);
        const QString data = dir.filePath(QStringLiteral("dados"));
        test::ScriptedInteraction ui;
        ui.fileAnswers.enqueue(old);
        TfrmPrimeiroUso dialog(data, ui);
        dialog.show();
        test::click(&dialog, QStringLiteral("Trazer o banco do sistema anterior (.mdb)…"));
        QVERIFY(ui.fileAnswers.isEmpty());
        QVERIFY2(ui.messages.isEmpty(), qPrintable(ui.texts().join(u'\n')));

        // The report stays on screen until the person goes on.
        auto *report = dialog.findChild<QPlainTextEdit *>(QStringLiteral("relatorioMigracao"));
        QVERIFY(report->isVisible());
        QVERIFY(report->toPlainText().contains(QStringLiteral("Linhas que não puderam ser trazidas: 1")));
        QCOMPARE(report->toPlainText(), dialog.reportText());
        // The bar followed the tables to the last one (DescInssIndevido, three rows).
        auto *bar = dialog.findChild<QProgressBar *>();
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 3);
        QCOMPARE(dialog.result(), 0);
        test::click(&dialog, QStringLiteral("Continuar"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        TdmPrincipal dm(Database::open(Database::pathInDataFolder(data)));
        QVERIFY(attemptLogin(dm, QStringLiteral("maria"), QStringLiteral("abcdefgh"), ui).accepted);
    }

    void aBadFileIsExplainedAndTheChoiceStays_data()
    {
        QTest::addColumn<bool>("accessFile");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("not Access") << false << QString() << "não é um banco de dados do Access";
        QTest::newRow("wrong password") << true << QStringLiteral("errada") << "senha do banco de dados";
    }

    void aBadFileIsExplainedAndTheChoiceStays()
    {
        QFETCH(bool, accessFile);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("kelm.mdb"));
        if (accessFile) {
            test::kelmAccessFixture(false).write(old);
        } else {
            QFile file(old);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("nome;cpf\n");
        }
        const QString data = dir.filePath(QStringLiteral("dados"));
        test::ScriptedInteraction ui;
        ui.fileAnswers.enqueue(old);
        TfrmPrimeiroUso dialog(data, ui);
        dialog.show();
        test::fieldNamed(&dialog, QStringLiteral("Senha do banco do sistema anterior"))->setText(password);
        test::click(&dialog, QStringLiteral("Trazer o banco do sistema anterior (.mdb)…"));
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(ui.messages.first().kind, QStringLiteral("error"));
        QVERIFY2(ui.messages.first().text.contains(message), qPrintable(ui.messages.first().text));
        QCOMPARE(dialog.result(), 0);
        QVERIFY(test::buttonNamed(&dialog, QStringLiteral("Criar um banco de dados novo"))->isEnabled());
        QVERIFY(test::buttonNamed(&dialog, QStringLiteral("Sair"))->isEnabled());
        QVERIFY(!QFileInfo::exists(Database::pathInDataFolder(data)));
    }
};

QTEST_MAIN(TstPrimeiroUso)
#include "tst_primeirouso.moc"
