#include "db/dberror.h"
#include "reports/report.h"
#include "shell/ui/kelmapplication.h"
#include "windowlookup.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

using namespace kelm;

class TestKelmApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stopEscapingASlotIsShownAndTheProgramGoesOn_data();
    void stopEscapingASlotIsShownAndTheProgramGoesOn();
};

void TestKelmApplication::stopEscapingASlotIsShownAndTheProgramGoesOn_data()
{
    QTest::addColumn<std::function<void()>>("stop");
    QTest::addColumn<QString>("message");
    QTest::newRow("database") << std::function<void()>([] {
        throw DbError(QStringLiteral("Falha ao gravar no banco de dados."));
    }) << QStringLiteral("Falha ao gravar no banco de dados.");
    QTest::newRow("report") << std::function<void()>([] {
        throw ReportError(QStringLiteral("Não há dados para o relatório."));
    }) << QStringLiteral("Não há dados para o relatório.");
}

void TestKelmApplication::stopEscapingASlotIsShownAndTheProgramGoesOn()
{
    QFETCH(std::function<void()>, stop);
    QFETCH(QString, message);

    QWidget window;
    auto *failing = new QPushButton(QStringLiteral("Falhar"), &window);
    auto *working = new QPushButton(QStringLiteral("Contar"), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(failing);
    layout->addWidget(working);
    int clicks = 0;
    QObject::connect(failing, &QPushButton::clicked, &window, stop);
    QObject::connect(working, &QPushButton::clicked, &window, [&clicks] { ++clicks; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    test::whenModalShown([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        shown = box->text();
        icon = box->icon();
        box->accept();
    });
    // A real click: the event passes through the application, as it does for a person.
    QTest::mouseClick(failing, Qt::LeftButton);
    QCOMPARE(shown, message);
    QCOMPARE(icon, QMessageBox::Critical);

    QTest::mouseClick(working, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

int main(int argc, char *argv[])
{
    KelmApplication app(argc, argv);
    TestKelmApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kelmapplication.moc"
