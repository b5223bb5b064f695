// The lists of the desktop as a clerk works with them: a header click sorts as the column
// reads, the widths dragged come back when the window opens again, the buttons follow the row
// selected from the moment the list opens, and the filter box narrows as one types.
#include "payroll/ui/tfrmfolhapag.h"
#include "payroll/ui/tfrmlocalizaitens.h"
#include "registers/ui/tfrmcadpessoal.h"
#include "registers/ui/tfrmfuncao.h"
#include "session/ui/tfrmhistorico.h"
#include "session/ui/tfrmusuarios.h"
#include "tst_itemwindowhelpers.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>

using namespace kelm;
using namespace kelm::test;

// Picks the list window a data row exercises: abrir maps each value to a window class, and
// nomeDaLista maps it to the accessible name of that window's table.
enum class Lista { Pessoas, Folhas, Funcoes, ItensDaFolha, Usuarios };
// Registered so QTest::addColumn<Lista> and QFETCH can carry the value in the data tables.
Q_DECLARE_METATYPE(Lista)

namespace
{

// These two people are added in init on top of the fixture's people. They are stored as bare
// digits, while the Pessoas list shows them formatted, for example 444.444.444-44.
const QString cpfAlvaro = QStringLiteral("44444444444");
const QString cpfJose = QStringLiteral("55555555555");

// Gives the accessible name that the lista helper passes to fieldNamed to find the table. The
// empty string after the switch is reached only for a value outside the enum.
QString nomeDaLista(Lista lista)
{
    switch (lista) {
    case Lista::Pessoas:
        return QStringLiteral("Lista de Pessoas");
    case Lista::Folhas:
        return QStringLiteral("Folhas de Pagamento");
    case Lista::Funcoes:
        return QStringLiteral("Funções");
    case Lista::ItensDaFolha:
        return QStringLiteral("Itens da Folha");
    case Lista::Usuarios:
        return QStringLiteral("Grade de Usuários");
    }
    return {};
}

// The column holding each row's name.
int colunaDoNome(Lista lista)
{
    // Pessoas and Funções have the name in column 0. Every other list, Usuarios included, uses
    // column 1, because Folhas keeps its code in column 0.
    return lista == Lista::Pessoas || lista == Lista::Funcoes ? 0 : 1;
}

// The event is delivered with sendEvent, so the header has reacted before this returns. The button
// that changed is always LeftButton, while botoes holds the buttons still down after the event:
// LeftButton on press and move, NoButton on release.
void enviarMouse(QWidget *widget, QEvent::Type tipo, const QPoint &ponto, Qt::MouseButtons botoes)
{
    QMouseEvent evento(tipo, ponto, widget->mapToGlobal(ponto), Qt::LeftButton, botoes, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &evento);
}

// A click on the middle of a column's header.
void clicarCabecalho(QTableView *view, int coluna)
{
    QHeaderView *cabecalho = view->horizontalHeader();
    // Takes the middle of the section in viewport coordinates, away from both dividers, so the
    // header reads a click and not a resize. For example, a section at x 120 with width 80 gives x
    // 160.
    const QPoint meio(cabecalho->sectionViewportPosition(coluna) + cabecalho->sectionSize(coluna) / 2,
                      cabecalho->height() / 2);
    // A press and release at the same point is a section click. Each click toggles the sort order,
    // as headerClickSorts checks.
    enviarMouse(cabecalho->viewport(), QEvent::MouseButtonPress, meio, Qt::LeftButton);
    enviarMouse(cabecalho->viewport(), QEvent::MouseButtonRelease, meio, Qt::NoButton);
}

// The divider on the right of a column dragged `deslocamento` pixels, as a person does.
void arrastarDivisoria(QTableView *view, int coluna, int deslocamento)
{
    QHeaderView *cabecalho = view->horizontalHeader();
    // Subtracting 1 keeps the point on this column's side of its right divider, inside the area
    // where a press starts a resize of this section.
    const QPoint divisoria(cabecalho->sectionViewportPosition(coluna) + cabecalho->sectionSize(coluna) - 1,
                           cabecalho->height() / 2);
    const QPoint destino = divisoria + QPoint(deslocamento, 0);
    enviarMouse(cabecalho->viewport(), QEvent::MouseButtonPress, divisoria, Qt::LeftButton);
    // An intermediate move comes before the final one. With deslocamento 57 the moves go to +28
    // and then +57, and the width grows by the whole offset, which
    // widthsComeBackWhenTheWindowOpensAgain checks as automatica + 57.
    enviarMouse(cabecalho->viewport(), QEvent::MouseMove, divisoria + QPoint(deslocamento / 2, 0),
                Qt::LeftButton);
    enviarMouse(cabecalho->viewport(), QEvent::MouseMove, destino, Qt::LeftButton);
    enviarMouse(cabecalho->viewport(), QEvent::MouseButtonRelease, destino, Qt::NoButton);
}

// The texts of a column in the rows the list shows, top to bottom.
QStringList coluna(const QTableView *view, int coluna)
{
    QStringList textos;
    const QAbstractItemModel *model = view->model();
    // Model row order is taken as the order on screen. Rows the filter has hidden are skipped, so
    // after filtering the list holds only what the person sees.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (!view->isRowHidden(row))
            textos.append(model->index(row, coluna).data().toString());
    }
    return textos;
}

// Typed into the box key by key; letters a keyboard event cannot carry in tests (accented
// ones) arrive as a person's input method would give them.
void digitar(QLineEdit *caixa, const QString &texto)
{
    for (const QChar c : texto) {
        // ASCII characters go through real key clicks, so the box sees key events. For "Álvaro", Á
        // is inserted and "lvaro" is clicked key by key.
        if (c.unicode() < 0x80)
            QTest::keyClick(caixa, c.toLatin1());
        else
            caixa->insert(QString(c));
    }
}

// The filter box shown (a window's other pages have boxes of their own).
QLineEdit *filtroVisivel(const QWidget *janela)
{
    // A box must match both the accessible name and visibility, so a hidden box on another page is
    // passed over. nullptr means the window shows no filter.
    for (QLineEdit *caixa : janela->findChildren<QLineEdit *>()) {
        if (caixa->accessibleName() == QStringLiteral("Filtrar") && caixa->isVisible())
            return caixa;
    }
    return nullptr;
}

// The list is taken by value, so the caller's list is left as it was. This gives the expected
// descending order.
QStringList invertida(QStringList textos)
{
    std::reverse(textos.begin(), textos.end());
    return textos;
}

// A button by its caption, or by its accessible name when it shows only an icon.
QAbstractButton *botao(const QWidget *janela, const QString &nome)
{
    // The caption is tried first through buttonNamed, with a fallback to the accessible name. A
    // null result reaches the callers' QVERIFY2.
    if (QAbstractButton *porTexto = buttonNamed(janela, nome))
        return porTexto;
    return fieldNamed<QAbstractButton>(janela, nome);
}

} // namespace

// ItemWindowFixture privately supplies the database objects (m_dm, m_hr, m_ui, m_folha) and the
// insert and lookup helpers used below.
class TestListWindows : public QObject, private ItemWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    // Runs after each test function and after each data row, undoing what init set up.
    void cleanup() { tearDown(); }
    void headerClickSorts_data();
    void headerClickSorts();
    void orderMenuGoesBackToTheWindowsOrder();
    void widthsComeBackWhenTheWindowOpensAgain_data();
    void widthsComeBackWhenTheWindowOpensAgain();
    void buttonsFollowThePreselectedRow_data();
    void buttonsFollowThePreselectedRow();
    void filterNarrowsAsOneTypes_data();
    void filterNarrowsAsOneTypes();
    void editOpensTheRowShownAfterSorting();
    void historyDatesSortAsDates();

private:
    // Returns nullptr when the window is never exposed, so each caller QVERIFYs the result.
    std::unique_ptr<QWidget> abrir(Lista lista);
    QTableView *lista(const QWidget *janela, Lista qual) const
    {
        return fieldNamed<QTableView>(janela, nomeDaLista(qual));
    }

    // Holds the directory that QSettings writes to for this run. It is removed when the test
    // object is destroyed.
    QTemporaryDir m_configuracoes;
};

void TestListWindows::initTestCase()
{
    // The person's settings of this run, not those of whoever runs the tests.
    QVERIFY(m_configuracoes.isValid());
    // The organization and application names fix the file a default QSettings() opens. Together
    // with setPath they must run before any QSettings is used.
    QCoreApplication::setOrganizationName(QStringLiteral("KELM"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_listwindows"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_configuracoes.path());
}

void TestListWindows::init()
{
    // Cleared before every test, so widths saved by an earlier test do not leak. The single-group
    // count in widthsComeBackWhenTheWindowOpensAgain depends on starting from empty settings.
    QSettings().clear();
    setUpWithPeople();
    // ÁLVARO starts with an accented letter, so a sort that ignores accents puts him beside ANA.
    insertPerson(cpfAlvaro, QStringLiteral("ÁLVARO DIAS"), QStringLiteral("AUTÔNOMO"));
    insertPerson(cpfJose, QStringLiteral("JOSÉ DA SILVA"), QStringLiteral("AUTÔNOMO"));
    insertSheet(QStringLiteral("ÁGUA E ESGOTO"));
    insertSheet(QStringLiteral("BOLSAS DE ESTUDO"));
    // valorunidade is stored in ten-thousandths of a real: 90000 shows as R$ 9,00.
    execSql(db(), QStringLiteral("INSERT INTO tbl_funcao (cod_funcao, nome_funcao, valorunidade_funcao) "
                                 "VALUES (4, 'AULA', 90000)"));
    // The amounts use the same unit, so 12345600 / 10000 = 1.234,56. As text they would sort 0,50,
    // 1.234,56, 10,00, 9,00, which differs from numeric order.
    insertItem(cpfAna, FuncaoNenhuma, 0, 0, 100000);    // 10,00
    insertItem(cpfBeto, FuncaoNenhuma, 0, 0, 90000);    // 9,00
    insertItem(cpfCaio, FuncaoNenhuma, 0, 0, 12345600); // 1.234,56
    // In the items list JOSÉ's item shows as "JOSÉ DA SI", the short name.
    insertItem(cpfJose, FuncaoNenhuma, 0, 0, 5000);     // 0,50
}

std::unique_ptr<QWidget> TestListWindows::abrir(Lista lista)
{
    std::unique_ptr<QWidget> janela;
    // Only Pessoas and ItensDaFolha take m_hr, and ItensDaFolha opens on the fixture's sheet
    // m_folha.
    switch (lista) {
    case Lista::Pessoas:
        janela = std::make_unique<TfrmCadPessoal>(*m_dm, *m_hr, m_ui);
        break;
    case Lista::Folhas:
        janela = std::make_unique<TfrmFolhaPag>(*m_dm, m_ui);
        break;
    case Lista::Funcoes:
        janela = std::make_unique<TfrmFuncao>(*m_dm, m_ui);
        break;
    case Lista::ItensDaFolha:
        janela = std::make_unique<TfrmLocalizaItens>(*m_dm, *m_hr, m_ui, m_folha);
        break;
    case Lista::Usuarios:
        janela = std::make_unique<TfrmUsuarios>(*m_dm, m_ui);
        break;
    }
    // A fixed size gives every run the same header geometry for the clicks and drags.
    janela->resize(900, 500);
    janela->show();
    // Header positions are only valid once the window is laid out and on screen, so the tests wait
    // for that.
    if (!QTest::qWaitForWindowExposed(janela.get()))
        return nullptr;
    return janela;
}

void TestListWindows::headerClickSorts_data()
{
    QTest::addColumn<Lista>("lista");
    QTest::addColumn<int>("coluna");
    QTest::addColumn<QStringList>("crescente");

    // Names ignore accents and case: "ÁLVARO" beside "ANA", not after "JOSÉ".
    QTest::newRow("pessoas por nome")
        << Lista::Pessoas << 0
        << QStringList{"ÁLVARO DIAS", "ANA LIMA", "BETO SOUZA", "CAIO ALVES", "JOSÉ DA SILVA"};
    // CPFs sort by their digits and are shown formatted.
    QTest::newRow("pessoas por CPF") << Lista::Pessoas << 1
                                     << QStringList{"111.111.111-11", "222.222.222-22", "333.333.333-33",
                                                    "444.444.444-44", "555.555.555-55"};
    QTest::newRow("folhas por nome") << Lista::Folhas << 1
                                     << QStringList{"ÁGUA E ESGOTO", "BOLSAS DE ESTUDO", "FOLHA DE MARÇO"};
    // Amounts as amounts: 9,00 before 10,00, and 1.234,56 last.
    QTest::newRow("funções por valor")
        << Lista::Funcoes << 2 << QStringList{"R$ 0,00", "R$ 9,00", "R$ 12,50", "R$ 100,00"};
    // The gross amounts sort as numbers, not as the text they display.
    QTest::newRow("itens por bruto") << Lista::ItensDaFolha << 3
                                     << QStringList{"0,50", "9,00", "10,00", "1.234,56"};
    // The items show the short name.
    QTest::newRow("itens por nome") << Lista::ItensDaFolha << 1
                                    << QStringList{"ANA LIMA", "BETO SOUZA", "CAIO ALVES", "JOSÉ DA SI"};
}

void TestListWindows::headerClickSorts()
{
    QFETCH(Lista, lista);
    QFETCH(int, coluna);
    QFETCH(QStringList, crescente);
    const auto janela = abrir(lista);
    QVERIFY(janela);
    QTableView *view = this->lista(janela.get(), lista);
    QVERIFY(view);

    // The first click sorts ascending and sets the indicator on that section. The second click
    // reverses both.
    clicarCabecalho(view, coluna);
    QCOMPARE(::coluna(view, coluna), crescente);
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), coluna);
    QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    clicarCabecalho(view, coluna);
    QCOMPARE(::coluna(view, coluna), invertida(crescente));
    QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestListWindows::orderMenuGoesBackToTheWindowsOrder()
{
    const auto janela = abrir(Lista::Folhas);
    QVERIFY(janela);
    QTableView *view = lista(janela.get(), Lista::Folhas);
    clicarCabecalho(view, 1);
    clicarCabecalho(view, 1);
    // After two clicks the sheets are in descending order by name, so the menu action has
    // something to undo.
    QCOMPARE(coluna(view, 1), (QStringList{"FOLHA DE MARÇO", "BOLSAS DE ESTUDO", "ÁGUA E ESGOTO"}));

    QAction *porCodigo = nullptr;
    for (QAction *action : view->actions()) {
        // The '&' mnemonic is stripped before comparing captions. If several actions match, the
        // last one is kept.
        if (action->text().remove(u'&') == QStringLiteral("Ordenar por Código da Folha"))
            porCodigo = action;
    }
    QVERIFY(porCodigo);
    porCodigo->trigger();
    // The action restores code order 1, 2, 3 and clears the header's indicator, which then reports
    // section -1.
    QCOMPARE(coluna(view, 0), (QStringList{"1", "2", "3"}));
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), -1);
}

void TestListWindows::widthsComeBackWhenTheWindowOpensAgain_data()
{
    QTest::addColumn<Lista>("lista");
    QTest::newRow("pessoas") << Lista::Pessoas;
    QTest::newRow("folhas") << Lista::Folhas;
    QTest::newRow("funções") << Lista::Funcoes;
    QTest::newRow("itens da folha") << Lista::ItensDaFolha;
}

void TestListWindows::widthsComeBackWhenTheWindowOpensAgain()
{
    QFETCH(Lista, lista);
    int ajustada = 0;
    int automatica = 0;
    {
        // The inner scope destroys the first window before the second opens. The second window
        // therefore sees only what the first left in QSettings.
        const auto janela = abrir(lista);
        QVERIFY(janela);
        QTableView *view = this->lista(janela.get(), lista);
        automatica = view->horizontalHeader()->sectionSize(0);
        arrastarDivisoria(view, 0, 57);
        ajustada = view->horizontalHeader()->sectionSize(0);
        // The drag changes the width pixel for pixel.
        QCOMPARE(ajustada, automatica + 57);
    }
    const auto janela = abrir(lista);
    QVERIFY(janela);
    QCOMPARE(this->lista(janela.get(), lista)->horizontalHeader()->sectionSize(0), ajustada);

    // Each list keeps its own widths.
    const Lista outra = lista == Lista::Folhas ? Lista::Funcoes : Lista::Folhas;
    const auto outraJanela = abrir(outra);
    QVERIFY(outraJanela);
    QVERIFY(QSettings().childGroups().contains(QStringLiteral("listas")));
    QSettings configuracoes;
    configuracoes.beginGroup(QStringLiteral("listas"));
    QCOMPARE(configuracoes.childGroups().size(), 1);
}

void TestListWindows::buttonsFollowThePreselectedRow_data()
{
    QTest::addColumn<Lista>("lista");
    QTest::addColumn<QStringList>("botoes");
    QTest::newRow("pessoas") << Lista::Pessoas << QStringList{"Editar", "Excluir", "Imprimir"};
    QTest::newRow("folhas") << Lista::Folhas << QStringList{"Editar", "Excluir", "Imprimir"};
    QTest::newRow("funções") << Lista::Funcoes << QStringList{"Editar", "Excluir"};
    QTest::newRow("usuários") << Lista::Usuarios << QStringList{"Editar", "Excluir"};
}

void TestListWindows::buttonsFollowThePreselectedRow()
{
    QFETCH(Lista, lista);
    QFETCH(QStringList, botoes);
    const auto janela = abrir(lista);
    QVERIFY(janela);
    QTableView *view = this->lista(janela.get(), lista);
    // A row is selected as the list opens, and its buttons work at once, without a click.
    QVERIFY(view->currentIndex().isValid());
    // {} is the root parent, meaning a top-level row is selected.
    QVERIFY(view->selectionModel()->isRowSelected(view->currentIndex().row(), {}));
    for (const QString &nome : std::as_const(botoes)) {
        QAbstractButton *b = botao(janela.get(), nome);
        QVERIFY2(b, qPrintable(nome));
        QVERIFY2(b->isEnabled(), qPrintable(nome));
    }

    // No row shown, no row to act on.
    QLineEdit *filtro = filtroVisivel(janela.get());
    // A window without a visible filter stops here, after only the first half of the checks.
    if (!filtro)
        return;
    digitar(filtro, QStringLiteral("nenhum nome assim"));
    // Once the filter hides every row, each button is expected to be disabled.
    QVERIFY(coluna(view, colunaDoNome(lista)).isEmpty());
    for (const QString &nome : std::as_const(botoes))
        QVERIFY2(!botao(janela.get(), nome)->isEnabled(), qPrintable(nome));
    // Escape empties the box and brings the rows back, and the buttons are enabled again.
    QTest::keyClick(filtro, Qt::Key_Escape);
    QCOMPARE(filtro->text(), QString());
    for (const QString &nome : std::as_const(botoes))
        QVERIFY2(botao(janela.get(), nome)->isEnabled(), qPrintable(nome));
}

void TestListWindows::filterNarrowsAsOneTypes_data()
{
    QTest::addColumn<Lista>("lista");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QStringList>("nomes");
    // The filter ignores case and accents, and matches a CPF with or without its punctuation. On
    // item lists it also matches the amount's text.
    QTest::newRow("pessoas sem acento") << Lista::Pessoas << "jose" << QStringList{"JOSÉ DA SILVA"};
    QTest::newRow("pessoas com acento") << Lista::Pessoas << "Álvaro" << QStringList{"ÁLVARO DIAS"};
    QTest::newRow("pessoas por parte do CPF") << Lista::Pessoas << "333.333" << QStringList{"CAIO ALVES"};
    QTest::newRow("pessoas pelos dígitos do CPF")
        << Lista::Pessoas << "5555555" << QStringList{"JOSÉ DA SILVA"};
    QTest::newRow("pessoas por parte do nome") << Lista::Pessoas << "lim" << QStringList{"ANA LIMA"};
    QTest::newRow("folhas") << Lista::Folhas << "agua" << QStringList{"ÁGUA E ESGOTO"};
    QTest::newRow("itens da folha") << Lista::ItensDaFolha << "josé" << QStringList{"JOSÉ DA SI"};
    QTest::newRow("itens da folha pelo valor") << Lista::ItensDaFolha << "1.234" << QStringList{"CAIO ALVES"};
}

void TestListWindows::filterNarrowsAsOneTypes()
{
    QFETCH(Lista, lista);
    QFETCH(QString, digitado);
    QFETCH(QStringList, nomes);
    const auto janela = abrir(lista);
    QVERIFY(janela);
    QTableView *view = this->lista(janela.get(), lista);
    const QStringList todos = coluna(view, colunaDoNome(lista));
    QLineEdit *filtro = filtroVisivel(janela.get());
    QVERIFY(filtro);
    // The placeholder ends with the single ellipsis character, not three dots.
    QCOMPARE(filtro->placeholderText(), QStringLiteral("Filtrar…"));

    digitar(filtro, digitado);
    QCOMPARE(coluna(view, colunaDoNome(lista)), nomes);
    // The row shown is the current one.
    QCOMPARE(view->currentIndex().sibling(view->currentIndex().row(), colunaDoNome(lista)).data().toString(),
             nomes.first());

    QTest::keyClick(filtro, Qt::Key_Escape);
    QCOMPARE(filtro->text(), QString());
    QCOMPARE(coluna(view, colunaDoNome(lista)), todos);
    // Escape clears the filter without closing the window.
    QVERIFY(janela->isVisible());
}

void TestListWindows::editOpensTheRowShownAfterSorting()
{
    // The functions in reverse order of name: Editar opens the row the person sees selected.
    const auto janela = abrir(Lista::Funcoes);
    QVERIFY(janela);
    QTableView *view = lista(janela.get(), Lista::Funcoes);
    clicarCabecalho(view, 0);
    clicarCabecalho(view, 0);
    // In descending name order the fixture's functions come first and AULA comes last.
    QCOMPARE(coluna(view, 0), (QStringList{"PLANTÃO", "NENHUMA", "MONITORIA", "AULA"}));
    // Row 3 is AULA in the sorted view. The Nome field must show AULA, meaning Editar opens the
    // row as sorted, not the row at that position before sorting.
    view->setCurrentIndex(view->model()->index(3, 0));
    click(janela.get(), QStringLiteral("Editar"));
    QCOMPARE(fieldNamed(janela.get(), CampoFuncao::Nome)->text(), QStringLiteral("AULA"));
}

void TestListWindows::historyDatesSortAsDates()
{
    // Written out of order; as text "01/02" would come before "02/01" and "15/12".
    for (const QDateTime &quando :
         {QDateTime(QDate(2026, 1, 2), QTime(8, 0)), QDateTime(QDate(2025, 12, 15), QTime(9, 30)),
          QDateTime(QDate(2026, 2, 1), QTime(7, 15))}) {
        // pinClock fixes the time each event is recorded with. The three events are written out of
        // order and cross a year boundary.
        m_dm->database().pinClock(quando);
        m_dm->RegistraEvento(QStringLiteral("Evento de teste;"), QStringLiteral("maria"));
    }
    TfrmHistorico janela(*m_dm, m_ui);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    QTableView *view = fieldNamed<QTableView>(&janela, QStringLiteral("Grade de Eventos"));
    QVERIFY(view);
    clicarCabecalho(view, 0);
    const QStringList crescente = coluna(view, 0);
    // Only the last three rows are compared, since the log may hold other events besides these.
    QCOMPARE(crescente.mid(crescente.size() - 3),
             (QStringList{"15/12/2025 09:30:00", "02/01/2026 08:00:00", "01/02/2026 07:15:00"}));
    clicarCabecalho(view, 0);
    QCOMPARE(coluna(view, 0).mid(0, 3),
             (QStringList{"01/02/2026 07:15:00", "02/01/2026 08:00:00", "15/12/2025 09:30:00"}));
    // The detail below shows the event selected.
    QCOMPARE(fieldNamed(&janela, QStringLiteral("Data"))->text(),
             view->currentIndex().siblingAtColumn(0).data().toString());
}

// QTEST_MAIN creates the application and runs the private slots. The .moc include is needed
// because a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestListWindows)
#include "tst_listwindows.moc"
