#include "fixtures.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmhistorico.h"
#include "windowlookup.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace kelm;

namespace
{

const QDate today(2010, 3, 15);

} // namespace

class TestHistoricoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void gridIsNewestFirst();
    void detailFollowsSelection();
    void filterFieldsFollowTheBox();
    void filter_data();
    void filter();
    void clearingTheBoxReloadsAll();
    void printSendsTheFilter_data();
    void printSendsTheFilter();

private:
    void addEvent(const QDateTime &at, const QString &evento, const QString &usuario)
    {
        m_dm->database().pinClock(at);
        m_dm->RegistraEvento(evento, usuario);
    }
    void openWindow()
    {
        m_dm->database().pinClock(QDateTime(today, QTime(10, 0)));
        m_window = std::make_unique<TfrmHistorico>(*m_dm, m_ui);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    QTableView *grid() const
    {
        return test::fieldNamed<QTableView>(m_window.get(), QStringLiteral("Grade de Eventos"));
    }
    QStringList column(int c) const
    {
        QStringList values;
        const QAbstractItemModel *model = grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            values.append(model->index(row, c).data().toString());
        return values;
    }
    template <typename T> T *field(const QString &caption) const
    {
        return test::fieldNamed<T>(m_window.get(), caption);
    }
    QAbstractButton *button(const QString &caption) const
    {
        return test::buttonNamed(m_window.get(), caption);
    }
    void filterBy(const QDate &from, const QDate &to)
    {
        button(QStringLiteral("Habilitar o filtro"))->setChecked(true);
        field<QDateEdit>(QStringLiteral("Data inicial"))->setDate(from);
        field<QDateEdit>(QStringLiteral("Data final"))->setDate(to);
        QTest::mouseClick(button(QStringLiteral("Filtrar")), Qt::LeftButton);
    }

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmHistorico> m_window;
};

void TestHistoricoWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_ui.clear();
    m_ui.confirmAnswers.clear();
    // Written out of order, so the grid's order comes from the dates.
    addEvent(QDateTime(QDate(2010, 3, 10), QTime(23, 59, 30)), QStringLiteral("Sistema Finalizado;"),
             QStringLiteral("maria"));
    addEvent(QDateTime(QDate(2010, 3, 9), QTime(23, 59, 59)), QStringLiteral("Sistema Inicializado;"),
             QStringLiteral("joao"));
    addEvent(QDateTime(QDate(2010, 3, 11), QTime(0, 0, 0)),
             QStringLiteral("Tentativa de Logon Mal sucedida; Usuário: Não identificado"),
             QStringLiteral("Não identificado"));
    addEvent(QDateTime(QDate(2010, 3, 10), QTime(0, 0, 0)), QStringLiteral("EXCLUSÃO da Folha 12 ;"),
             QStringLiteral("maria"));
    openWindow();
}

void TestHistoricoWindow::cleanup()
{
    m_window.reset();
    m_dm.reset();
    m_folder.reset();
}

void TestHistoricoWindow::gridIsNewestFirst()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("HISTÓRICO DE OPERAÇÕES"));
    const QAbstractItemModel *model = grid()->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Data"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Evento"));
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Usuário"));
    QCOMPARE(column(0),
             (QStringList{QStringLiteral("11/03/2010 00:00:00"), QStringLiteral("10/03/2010 23:59:30"),
                          QStringLiteral("10/03/2010 00:00:00"), QStringLiteral("09/03/2010 23:59:59")}));
    QCOMPARE(column(2), (QStringList{QStringLiteral("Não identificado"), QStringLiteral("maria"),
                                     QStringLiteral("maria"), QStringLiteral("joao")}));
    QCOMPARE(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

void TestHistoricoWindow::detailFollowsSelection()
{
    auto *data = field<QLineEdit>(QStringLiteral("Data"));
    auto *usuario = field<QLineEdit>(QStringLiteral("Usuário"));
    auto *evento = field<QPlainTextEdit>(QStringLiteral("Evento"));
    QVERIFY(evento->isReadOnly());
    QCOMPARE(data->text(), QStringLiteral("11/03/2010 00:00:00"));
    QCOMPARE(evento->toPlainText(),
             QStringLiteral("Tentativa de Logon Mal sucedida; Usuário: Não identificado"));

    QTableView *view = grid();
    const QRect cell = view->visualRect(view->model()->index(2, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(data->text(), QStringLiteral("10/03/2010 00:00:00"));
    QCOMPARE(usuario->text(), QStringLiteral("maria"));
    QCOMPARE(evento->toPlainText(), QStringLiteral("EXCLUSÃO da Folha 12 ;"));
}

void TestHistoricoWindow::filterFieldsFollowTheBox()
{
    auto *box = button(QStringLiteral("Habilitar o filtro"));
    const QList<QWidget *> fields{field<QDateEdit>(QStringLiteral("Data inicial")),
                                  field<QDateEdit>(QStringLiteral("Data final")),
                                  button(QStringLiteral("Filtrar"))};
    QVERIFY(!box->isChecked());
    for (QWidget *field : fields)
        QVERIFY(!field->isEnabled());
    QCOMPARE(field<QDateEdit>(QStringLiteral("Data inicial"))->date(), today);
    QCOMPARE(field<QDateEdit>(QStringLiteral("Data final"))->date(), today);
    QTest::mouseClick(box, Qt::LeftButton);
    for (QWidget *field : fields)
        QVERIFY(field->isEnabled());
}

void TestHistoricoWindow::filter_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("dates");
    QTest::newRow("one day, both ends inclusive")
        << QDate(2010, 3, 10) << QDate(2010, 3, 10)
        << QStringList{QStringLiteral("10/03/2010 23:59:30"), QStringLiteral("10/03/2010 00:00:00")};
    QTest::newRow("two days") << QDate(2010, 3, 9) << QDate(2010, 3, 10)
                              << QStringList{QStringLiteral("10/03/2010 23:59:30"),
                                             QStringLiteral("10/03/2010 00:00:00"),
                                             QStringLiteral("09/03/2010 23:59:59")};
    QTest::newRow("start after end") << QDate(2010, 3, 11) << QDate(2010, 3, 10) << QStringList();
}

void TestHistoricoWindow::filter()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, dates);
    filterBy(from, to);
    QCOMPARE(column(0), dates);
    QVERIFY(m_ui.messages.isEmpty());
    if (dates.isEmpty())
        QCOMPARE(field<QPlainTextEdit>(QStringLiteral("Evento"))->toPlainText(), QString());
}

void TestHistoricoWindow::clearingTheBoxReloadsAll()
{
    filterBy(QDate(2010, 3, 11), QDate(2010, 3, 11));
    QCOMPARE(column(0).size(), 1);
    // Written after the window opened: a reload shows it.
    addEvent(QDateTime(QDate(2010, 3, 12), QTime(8, 0)), QStringLiteral("Sistema Inicializado;"),
             QStringLiteral("ana"));
    QTest::mouseClick(button(QStringLiteral("Habilitar o filtro")), Qt::LeftButton);
    QCOMPARE(column(0).size(), 5);
    QCOMPARE(column(0).first(), QStringLiteral("12/03/2010 08:00:00"));
}

void TestHistoricoWindow::printSendsTheFilter_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("filter ticked") << true;
    QTest::newRow("no filter") << false;
}

void TestHistoricoWindow::printSendsTheFilter()
{
    QFETCH(bool, ticked);
    if (ticked)
        filterBy(QDate(2010, 3, 9), QDate(2010, 3, 10));
    std::optional<QDate> from = QDate(1900, 1, 1), to = QDate(1900, 1, 1);
    int requests = 0;
    connect(m_window.get(), &TfrmHistorico::printRequested, this,
            [&](std::optional<QDate> f, std::optional<QDate> t) {
                ++requests;
                from = f;
                to = t;
            });
    QTest::mouseClick(button(QStringLiteral("Imprimir")), Qt::LeftButton);
    QCOMPARE(requests, 1);
    QCOMPARE(from, ticked ? std::optional(QDate(2010, 3, 9)) : std::nullopt);
    QCOMPARE(to, ticked ? std::optional(QDate(2010, 3, 10)) : std::nullopt);
}

QTEST_MAIN(TestHistoricoWindow)
#include "tst_historicowindow.moc"
