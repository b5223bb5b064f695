#include "shell/ui/tfrmsobre.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

using namespace kelm;

class TestSobreWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsOrganisationAndVersion();
    void showsTheDataFolderWhenGiven();
};

void TestSobreWindow::showsOrganisationAndVersion()
{
    TfrmSobre window;
    QCOMPARE(window.windowTitle(), QStringLiteral("KELM - Sistema de Pagamento"));
    QVERIFY(window.isModal());
    QStringList lines;
    for (const QLabel *label : window.findChildren<QLabel *>())
        lines.append(label->text());
    // "Versão:" and two blanks: the line has always been written that way.
    QCOMPARE(lines, (QStringList{sobre::Orgao, sobre::DiretoriaFinancas, sobre::DiretoriaTi,
                                 QStringLiteral("Versão:  ") + QStringLiteral(KELM_VERSION)}));
    QVERIFY(QStringLiteral(KELM_VERSION)
                .contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"))));
    for (const QString &line : lines.first(3))
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral(" \\([A-Z]+\\)$"))), qPrintable(line));
    // Closed from its title bar only.
    QVERIFY(window.findChildren<QAbstractButton *>().isEmpty());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

void TestSobreWindow::showsTheDataFolderWhenGiven()
{
    TfrmSobre window(nullptr, QStringLiteral("/home/maria/KELM"));
    const auto *pasta = window.findChild<QLabel *>(QStringLiteral("pastaDados"));
    QVERIFY(pasta);
    QCOMPARE(pasta->text(), QStringLiteral("Pasta de dados: /home/maria/KELM"));
    // Below the version line.
    const QList<QLabel *> labels = window.findChildren<QLabel *>();
    QCOMPARE(labels.size(), 5);
    QCOMPARE(labels.last(), pasta);
}

QTEST_MAIN(TestSobreWindow)
#include "tst_sobrewindow.moc"
