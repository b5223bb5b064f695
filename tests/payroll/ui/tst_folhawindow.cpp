#include "db/sqlquery.h"
#include "fixtures.h"
#include "payroll/tdmfolha.h"
#include "payroll/ui/tfrmfolhapag.h"
#include "scriptedinteraction.h"
#include "session/accesspolicy.h"
#include "widgets/windowkeys.h"
#include "windowlookup.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>

using namespace kelm;
using Messages = QList<test::ScriptedInteraction::Message>;

namespace
{

const QDateTime agora(QDate(2024, 6, 10), QTime(8, 0, 0));
const QString perguntaProjeto = QStringLiteral("Você precisa escolher um Projeto. Deseja escolher agora?");

test::ScriptedInteraction::Message erro(const QString &text)
{
    return {QStringLiteral("error"), text};
}
test::ScriptedInteraction::Message pergunta(const QString &text)
{
    return {QStringLiteral("confirm"), text};
}
test::ScriptedInteraction::Message informacao(const QString &text)
{
    return {QStringLiteral("information"), text};
}

} // namespace

class TestFolhaWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void listShowsTheSheetsOnTheLastRow();
    void createSheetWithProcess123AndLinkAProject();
    void refusedStoreKeepsTheInputAndFocusesTheField_data();
    void refusedStoreKeepsTheInputAndFocusesTheField();
    void cancelOnANewSheetReturnsToTheList();
    void closedSheetIsReadOnlyExceptProcessAndPayer();
    void escPressesCancelarOrFechar();
    void ctrlSSavesAndEscCancels_data();
    void ctrlSSavesAndEscCancels();
    void listKeysFindAndPrint();
    void findOnTheEditPageGoesToThePaymentsFilter();
    void menuEntriesHaveTheirOwnMnemonics_data();
    void menuEntriesHaveTheirOwnMnemonics();
    void refusesToCloseOnTheEditingPage();
    void duplicate_data();
    void duplicate();
    void reopen_data();
    void reopen();
    void deleteSheet_data();
    void deleteSheet();
    void searchLabelCyclesAndLocates();
    void chosenOrderOutlivesTheWindow();
    void itemButtonsAskForTheItemPages();
    void importOpensForTheCurrentSheet();
    void monthEndFromButtonsAndKeys_data();
    void monthEndFromButtonsAndKeys();
    void monthEndOnlyForAnOpenStoredSheet();
    void projectButtonLinksAStoredOpenSheet();
    void itemPageKeepsItsOwnFindKey();

private:
    TfrmFolhaPag *window() const { return m_window.get(); }
    QStackedWidget *pages() const { return m_window->findChild<QStackedWidget *>(); }
    QTableWidget *grid(const QString &name) const { return test::fieldNamed<QTableWidget>(window(), name); }
    QTableWidget *list() const { return grid(QStringLiteral("Folhas de Pagamento")); }
    QLineEdit *field(const QString &caption) const { return test::fieldNamed(window(), caption); }
    QComboBox *combo(const QString &caption) const { return test::fieldNamed<QComboBox>(window(), caption); }
    QAbstractButton *button(const QString &caption) const { return test::buttonNamed(window(), caption); }
    void click(const QString &caption) { test::click(window(), caption); }
    QAction *menuAction(const QString &caption) const;
    void openWindow();
    void clickRow(int row);
    int currentCode() const { return list()->item(list()->currentRow(), 0)->text().toInt(); }
    bool onEditPage() const { return pages()->currentIndex() == 1; }
    int insertSheet(const QString &nome, bool fechada = false);
    int count(const QString &table) const
    {
        return SqlQuery(m_dm->connection(), QStringLiteral("SELECT count(*) FROM ") + table).scalar().toInt();
    }

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TfrmFolhaPag> m_window;
};

void TestFolhaWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_dm->database().pinClock(agora);
    m_dm->iniciarSessao(QStringLiteral("maria"), NivelUsuario);
    execSql(m_dm->connection(), QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES "
                                               "(1, 'MERQ'), (2, 'FUNDO')"));
    execSql(m_dm->connection(), QStringLiteral("INSERT INTO tbl_projeto (nome_projeto) VALUES ('BOLSAS')"));
    TdmFolha::setOrdemLista(OrdemFolhas::Codigo);
    m_ui.clear();
}

void TestFolhaWindow::cleanup()
{
    m_window.reset();
    m_dm.reset();
    m_folder.reset();
    m_ui.verifyAllUsed();
}

void TestFolhaWindow::openWindow()
{
    m_window = std::make_unique<TfrmFolhaPag>(*m_dm, m_ui);
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

int TestFolhaWindow::insertSheet(const QString &nome, bool fechada)
{
    SqlQuery query(
        m_dm->connection(),
        QStringLiteral("INSERT INTO tbl_folha (nome_folha, dtcria_folha, dtprevpag_folha, dtliquid_folha, "
                       "cod_pagador, fechada_folha, processo_folha, dtini_folha, dtfim_folha, "
                       "periodo_folha, dtPagDef, dtLiquidDef) VALUES (:n, '2024-05-01 10:00:00', "
                       "'2024-05-02 10:00:00', '2024-05-02 09:00:00', 2, :f, '00000000000777', "
                       "'2024-05-01 00:00:00', '2024-05-31 00:00:00', 'Maio', :d, :d)"));
    query
        .bind({{QStringLiteral("n"), nome},
               {QStringLiteral("f"), fechada ? 1 : 0},
               {QStringLiteral("d"), fechada ? QVariant(QStringLiteral("2024-05-05 00:00:00")) : QVariant()}})
        .exec();
    return query.lastInsertId().toInt();
}

QAction *TestFolhaWindow::menuAction(const QString &caption) const
{
    const auto actions = list()->actions();
    for (QAction *action : actions) {
        if (action->text().remove(u'&') == caption)
            return action;
    }
    return nullptr;
}

void TestFolhaWindow::clickRow(int row)
{
    QTableWidget *grid = list();
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void TestFolhaWindow::listShowsTheSheetsOnTheLastRow()
{
    insertSheet(QStringLiteral("PRIMEIRA"));
    insertSheet(QStringLiteral("SEGUNDA"), true);
    openWindow();

    QCOMPARE(window()->windowTitle(), QStringLiteral("FOLHAS DE PAGAMENTO"));
    QStringList headers;
    for (int column = 0; column < list()->columnCount(); ++column)
        headers.append(list()->horizontalHeaderItem(column)->text());
    QCOMPARE(headers, (QStringList{QStringLiteral("Código"), QStringLiteral("Nome da Folha"),
                                   QStringLiteral("Processo"), QStringLiteral("Mês Referência"),
                                   QStringLiteral("Situação"), QStringLiteral("Pagamento"),
                                   QStringLiteral("Liquidação"), QStringLiteral("Bruto"),
                                   QStringLiteral("INSS"), QStringLiteral("IR"), QStringLiteral("Líquido")}));
    QCOMPARE(list()->rowCount(), 2);
    QCOMPARE(list()->item(1, 2)->text(), QStringLiteral("00000000000777"));
    // An open sheet shows its planned dates, a closed one its definitive dates.
    const auto linha = [this](int row) {
        QStringList celulas;
        for (int column = 4; column < list()->columnCount(); ++column)
            celulas.append(list()->item(row, column)->text());
        return celulas;
    };
    QCOMPARE(linha(0), (QStringList{QStringLiteral("Aberta"), QStringLiteral("02/05/2024"),
                                    QStringLiteral("02/05/2024"), QStringLiteral("0,00"),
                                    QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00")}));
    QCOMPARE(linha(1), (QStringList{QStringLiteral("Fechada"), QStringLiteral("05/05/2024"),
                                    QStringLiteral("05/05/2024"), QStringLiteral("0,00"),
                                    QStringLiteral("0,00"), QStringLiteral("0,00"), QStringLiteral("0,00")}));
    QCOMPARE(currentCode(), 2);
    QCOMPARE(window()->focusWidget(), button(QStringLiteral("Adicionar")));
    // Editar, Imprimir, Excluir and "Abrir Folha" follow the sheet selected when the list opens.
    QVERIFY(button(QStringLiteral("Editar"))->isEnabled());
    QVERIFY(button(QStringLiteral("Imprimir"))->isEnabled());
    QVERIFY(button(QStringLiteral("Excluir"))->isEnabled());
    QVERIFY(menuAction(QStringLiteral("Abrir Folha"))->isEnabled());
    clickRow(0);
    QVERIFY(button(QStringLiteral("Editar"))->isEnabled());
    QVERIFY(button(QStringLiteral("Excluir"))->isEnabled());
    QVERIFY(button(QStringLiteral("Imprimir"))->isEnabled());
    QVERIFY(!menuAction(QStringLiteral("Abrir Folha"))->isEnabled());
}

void TestFolhaWindow::createSheetWithProcess123AndLinkAProject()
{
    openWindow();
    click(QStringLiteral("Adicionar"));
    QVERIFY(onEditPage());
    QCOMPARE(window()->focusWidget(), field(CampoNomeFolha));
    QCOMPARE(combo(CampoFontePagadora)->currentText(), QStringLiteral("MERQ"));
    QCOMPARE(field(QStringLiteral("Dt. de Criação"))->text(), QStringLiteral("10/06/2024"));
    QVERIFY(button(QStringLiteral("Modo Edição"))->isVisible());
    QVERIFY(!button(QStringLiteral("Modo Edição"))->isEnabled());
    QVERIFY(!button(QStringLiteral("Fechar"))->isEnabled());

    QTest::keyClicks(field(CampoNomeFolha), QStringLiteral("Bolsas de junho"));
    QTest::keyClicks(field(CampoProcesso), QStringLiteral("123"));
    QTest::keyClicks(field(CampoDtInicial), QStringLiteral("01062024"));
    QTest::keyClicks(field(CampoDtFinal), QStringLiteral("31062024")); // no such day: today
    QTest::keyClicks(combo(CampoMesReferencia), QStringLiteral("Jun"));
    QTest::keyClicks(
        test::fieldNamed<QPlainTextEdit>(window(), QStringLiteral("Descrição da Folha de Pagamento")),
        QStringLiteral("Residentes"));

    // One question: having said they want to choose a project now, the person is not asked
    // again whether to save the one chosen.
    m_ui.confirmAnswers = QQueue<bool>({true});
    QStringList linkWindow;
    test::whenModalShown([&](QWidget *dialog) {
        const auto closer = qScopeGuard([dialog] { dialog->close(); });
        linkWindow.append(dialog->windowTitle());
        QVERIFY(test::fieldNamed(dialog, QStringLiteral("Código do projeto"))->text().isEmpty());
        QVERIFY(test::buttonNamed(dialog, QStringLiteral("Fechar"))->isEnabled());
        QTest::keyClicks(test::fieldNamed<QComboBox>(dialog, QStringLiteral("Nome do projeto")),
                         QStringLiteral("BOL"));
        linkWindow.append(test::fieldNamed(dialog, QStringLiteral("Código do projeto"))->text());
        QVERIFY(!test::buttonNamed(dialog, QStringLiteral("Fechar"))->isEnabled());
        test::click(dialog, QStringLiteral("Salvar"));
        test::click(dialog, QStringLiteral("Fechar"));
    });
    click(QStringLiteral("Salvar"));

    QCOMPARE(linkWindow, (QStringList{QStringLiteral("Projetos associados à folha"), QStringLiteral("2")}));
    QCOMPARE(m_ui.messages, Messages{pergunta(perguntaProjeto)});
    QCOMPARE(SqlQuery(m_dm->connection(),
                      QStringLiteral(
                          "SELECT nome_folha || '|' || processo_folha || '|' || cod_pagador || '|' || "
                          "dtini_folha || '|' || dtfim_folha || '|' || periodo_folha || '|' || "
                          "desc_folha || '|' || dtprevpag_folha || '|' || fechada_folha FROM tbl_folha"))
                 .scalar()
                 .toString(),
             QStringLiteral("Bolsas de junho|00000000000123|1|2024-06-01 00:00:00|2024-06-10 00:00:00|Junho|"
                            "Residentes|2024-06-10 08:00:00|0"));
    QCOMPARE(SqlQuery(m_dm->connection(), QStringLiteral("SELECT cod_folha || '|' || cod_projeto FROM "
                                                         "tbl_folhaprojeto"))
                 .scalar()
                 .toString(),
             QStringLiteral("1|2"));
    // The page shows the stored sheet with its link.
    QVERIFY(onEditPage());
    QCOMPARE(field(QStringLiteral("Código"))->text(), QStringLiteral("1"));
    QCOMPARE(field(CampoProcesso)->text(), QStringLiteral("00000000000123"));
    QTableWidget *projetos = grid(QStringLiteral("Projeto associado à folha"));
    QCOMPARE(projetos->rowCount(), 1);
    QCOMPARE(projetos->item(0, 1)->text(), QStringLiteral("BOLSAS"));
    QVERIFY(button(QStringLiteral("Fechar"))->isEnabled());
    QVERIFY(!button(QStringLiteral("Salvar"))->isEnabled());

    click(QStringLiteral("Fechar"));
    QVERIFY(!onEditPage());
    QCOMPARE(currentCode(), 1);
}

void TestFolhaWindow::refusedStoreKeepsTheInputAndFocusesTheField_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("processo");
    QTest::addColumn<QString>("mes");
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("name") << QString() << QStringLiteral("1") << QStringLiteral("Jan")
                          << QStringLiteral("01012024")
                          << QStringLiteral("Você precisa digitar um Nome para a Folha de Pagamento.")
                          << CampoNomeFolha;
    QTest::newRow("process") << QStringLiteral("X") << QStringLiteral("  ") << QStringLiteral("Jan")
                             << QStringLiteral("01012024")
                             << QStringLiteral("Você precisa digitar um número de processo.")
                             << CampoProcesso;
    QTest::newRow("month") << QStringLiteral("X") << QStringLiteral("1") << QString()
                           << QStringLiteral("01012024")
                           << QStringLiteral("Você precisa escolher o mês referência.") << CampoMesReferencia;
    QTest::newRow("start date") << QStringLiteral("X") << QStringLiteral("1") << QStringLiteral("Jan")
                                << QString() << QStringLiteral("Você precisa escolher a Data Início.")
                                << CampoDtInicial;
}

void TestFolhaWindow::refusedStoreKeepsTheInputAndFocusesTheField()
{
    QFETCH(QString, nome);
    QFETCH(QString, processo);
    QFETCH(QString, mes);
    QFETCH(QString, inicio);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    openWindow();
    click(QStringLiteral("Adicionar"));
    QTest::keyClicks(field(CampoNomeFolha), nome);
    QTest::keyClicks(field(CampoProcesso), processo);
    QTest::keyClicks(combo(CampoMesReferencia), mes);
    QTest::keyClicks(field(CampoDtInicial), inicio);
    QTest::keyClicks(field(CampoDtFinal), QStringLiteral("31012024"));
    click(QStringLiteral("Salvar"));

    QCOMPARE(m_ui.messages, Messages{erro(message)});
    QVERIFY(onEditPage());
    QCOMPARE(window()->focusWidget(), test::fieldNamed<QWidget>(window(), focus));
    QCOMPARE(field(CampoProcesso)->text(), processo);
    QVERIFY(button(QStringLiteral("Salvar"))->isEnabled());
    QCOMPARE(count(QStringLiteral("tbl_folha")), 0);
}

void TestFolhaWindow::cancelOnANewSheetReturnsToTheList()
{
    insertSheet(QStringLiteral("PRIMEIRA"));
    insertSheet(QStringLiteral("SEGUNDA"));
    openWindow();
    clickRow(0);
    click(QStringLiteral("Adicionar"));
    QTest::keyClicks(field(CampoNomeFolha), QStringLiteral("NOVA"));
    click(QStringLiteral("Cancelar"));
    QVERIFY(!onEditPage());
    QCOMPARE(currentCode(), 2);
    QCOMPARE(count(QStringLiteral("tbl_folha")), 2);
}

void TestFolhaWindow::closedSheetIsReadOnlyExceptProcessAndPayer()
{
    const int codigo = insertSheet(QStringLiteral("FECHADA"), true);
    execSql(m_dm->connection(), QStringLiteral("UPDATE tbl_folha SET dtLiquidDef = NULL"));
    openWindow();
    clickRow(0);
    click(QStringLiteral("Editar"));
    QVERIFY(onEditPage());

    QVERIFY(field(CampoNomeFolha)->isReadOnly());
    QVERIFY(field(CampoDtInicial)->isReadOnly());
    QVERIFY(field(CampoDtFinal)->isReadOnly());
    QVERIFY(!combo(CampoMesReferencia)->isEnabled());
    QVERIFY(test::fieldNamed<QPlainTextEdit>(window(), QStringLiteral("Descrição da Folha de Pagamento"))
                ->isReadOnly());
    QVERIFY(!field(CampoProcesso)->isReadOnly());
    QVERIFY(combo(CampoFontePagadora)->isEnabled());
    QCOMPARE(combo(CampoFontePagadora)->currentText(), QStringLiteral("FUNDO"));
    QVERIFY(!button(QStringLiteral("Modo Edição"))->isVisible());
    QVERIFY(button(QStringLiteral("Comprovante"))->isVisible());
    // A definitive date is missing: the cursor waits in the process number.
    QCOMPARE(window()->focusWidget(), field(CampoProcesso));

    // No project link window for a closed sheet.
    QTableWidget *projetos = grid(QStringLiteral("Projeto associado à folha"));
    QTest::mouseDClick(projetos->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!QApplication::activeModalWidget());

    // A user cannot store a change to it.
    field(CampoProcesso)->selectAll();
    QTest::keyClicks(field(CampoProcesso), QStringLiteral("888"));
    click(QStringLiteral("Salvar"));
    QCOMPARE(m_ui.messages, Messages{erro(QStringLiteral(
                                "Somente um administrador pode alterar a data de pagamento de uma folha."))});
    QVERIFY(button(QStringLiteral("Cancelar"))->isEnabled());
    QCOMPARE(TdmFolha(*m_dm, m_ui).ler(codigo)->processo, QStringLiteral("00000000000777"));
}

void TestFolhaWindow::escPressesCancelarOrFechar()
{
    insertSheet(QStringLiteral("ABERTA"));
    openWindow();
    clickRow(0);
    click(QStringLiteral("Editar"));
    QTest::keyClicks(field(CampoNomeFolha), QStringLiteral(" X"));
    QVERIFY(button(QStringLiteral("Cancelar"))->isEnabled());
    // Typed data goes only when the person says so.
    m_ui.confirmAnswers = QQueue<bool>({false, true});
    QTest::keyClick(field(CampoNomeFolha), Qt::Key_Escape);
    QCOMPARE(field(CampoNomeFolha)->text(), QStringLiteral("ABERTA X"));
    QTest::keyClick(field(CampoNomeFolha), Qt::Key_Escape);
    QCOMPARE(m_ui.messages,
             (Messages{pergunta(QStringLiteral("Descartar o que foi digitado e não foi salvo?")),
                       pergunta(QStringLiteral("Descartar o que foi digitado e não foi salvo?"))}));
    QVERIFY(onEditPage());
    QCOMPARE(field(CampoNomeFolha)->text(), QStringLiteral("ABERTA"));
    QVERIFY(button(QStringLiteral("Fechar"))->isEnabled());
    QTest::keyClick(field(CampoNomeFolha), Qt::Key_Escape);
    QVERIFY(!onEditPage());
}

void TestFolhaWindow::ctrlSSavesAndEscCancels_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Ctrl+S") << QKeySequence(QKeySequence::Save) << QStringLiteral("ABERTA X");
    QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape) << QStringLiteral("ABERTA");
}

void TestFolhaWindow::ctrlSSavesAndEscCancels()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, stored);
    const int codigo = insertSheet(QStringLiteral("ABERTA"));
    openWindow();
    clickRow(0);
    click(QStringLiteral("Editar"));
    field(CampoNomeFolha)->setFocus();
    QTest::keyClicks(field(CampoNomeFolha), QStringLiteral(" X"));
    // Esc asks before it throws the typing away.
    if (keys == QKeySequence(Qt::Key_Escape))
        m_ui.confirmAnswers = QQueue<bool>({true});
    QTest::keySequence(field(CampoNomeFolha), keys);
    QVERIFY(!button(QStringLiteral("Cancelar"))->isEnabled());
    QCOMPARE(field(CampoNomeFolha)->text(), stored);
    QCOMPARE(TdmFolha(*m_dm, m_ui).ler(codigo)->nome, stored);
    QVERIFY(onEditPage());
}

void TestFolhaWindow::listKeysFindAndPrint()
{
    insertSheet(QStringLiteral("ABERTA"));
    openWindow();
    list()->setFocus();
    QTest::keySequence(list(), QKeySequence::Find);
    QCOMPARE(QApplication::focusWidget(), field(QStringLiteral("Localizar")));

    // Ctrl+P opens "Imprimir"'s menu of reports.
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (const QAction *action : menu->actions())
                shown.append(action->text().remove(u'&') + u'|');
            menu->close();
        }
    });
    QTest::keySequence(list(), QKeySequence::Print);
    QCOMPARE(shown, QStringLiteral("Por Tipo de Cadastro|Por Função|Por Forma de Pagamento|"
                                   "FOLHA DE PAGAMENTO ATÉ 2011|"));
}

void TestFolhaWindow::findOnTheEditPageGoesToThePaymentsFilter()
{
    insertSheet(QStringLiteral("ABERTA"));
    openWindow();
    clickRow(0);
    click(QStringLiteral("Editar"));
    QVERIFY(onEditPage());
    field(CampoNomeFolha)->setFocus();
    QTest::keySequence(field(CampoNomeFolha), QKeySequence::Find);
    auto *filtro = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(filtro);
    QCOMPARE(filtro->placeholderText(), QStringLiteral("Filtrar…"));
    QVERIFY(filtro->isVisible());
    QVERIFY(onEditPage());
}

void TestFolhaWindow::menuEntriesHaveTheirOwnMnemonics_data()
{
    QTest::addColumn<QString>("menu");
    QTest::newRow("list's context menu") << QStringLiteral("context");
    QTest::newRow("Imprimir") << QStringLiteral("Imprimir");
    QTest::newRow("list's buttons") << QStringLiteral("buttons");
}

void TestFolhaWindow::menuEntriesHaveTheirOwnMnemonics()
{
    QFETCH(QString, menu);
    openWindow();
    QList<QAction *> entries;
    if (menu == QStringLiteral("context"))
        entries = list()->actions();
    else if (menu != QStringLiteral("buttons"))
        entries = qobject_cast<QPushButton *>(button(menu))->menu()->actions();
    // The buttons under the list, as actions carrying their captions.
    std::vector<std::unique_ptr<QAction>> captions;
    for (QPushButton *shown : window()->findChildren<QPushButton *>()) {
        if (shown->isVisible() && !shown->isFlat()) {
            captions.push_back(std::make_unique<QAction>(shown->text()));
            entries.append(captions.back().get());
        }
    }
    if (menu != QStringLiteral("buttons"))
        entries.resize(entries.size() - qsizetype(captions.size()));
    QVERIFY(!entries.isEmpty());
    // One marked letter per entry, none repeated within the menu (nor within a submenu).
    const std::function<void(const QList<QAction *> &)> check = [&](const QList<QAction *> &actions) {
        QString keys;
        for (const QAction *action : actions) {
            const QString text = action->text();
            const qsizetype mark = text.indexOf(u'&');
            QVERIFY2(mark >= 0 && mark + 1 < text.size(), qPrintable(text));
            const QChar key = text.at(mark + 1).toUpper();
            QVERIFY2(!keys.contains(key), qPrintable(text));
            keys.append(key);
            if (action->menu())
                check(action->menu()->actions());
        }
    };
    check(entries);
}

void TestFolhaWindow::refusesToCloseOnTheEditingPage()
{
    openWindow();
    click(QStringLiteral("Adicionar"));
    QVERIFY(!window()->close());
    QVERIFY(window()->isVisible());
    click(QStringLiteral("Cancelar"));
    QVERIFY(window()->close());
}

void TestFolhaWindow::duplicate_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<Messages>("messages");
    QTest::newRow("OK") << true << 2 << 2
                        << Messages{informacao(QStringLiteral("Folha duplicada com sucesso. Código da nova folha: 2."))};
    QTest::newRow("Cancelar") << false << 1 << 1
                              << Messages{erro(QStringLiteral("Duplicação cancelada pelo usuário."))};
}

void TestFolhaWindow::duplicate()
{
    QFETCH(bool, ok);
    QFETCH(int, current);
    QFETCH(int, sheets);
    QFETCH(Messages, messages);
    insertSheet(QStringLiteral("ORIGINAL"));
    openWindow();

    QStringList shown;
    test::whenModalShown([&](QWidget *dialog) {
        const auto closer = qScopeGuard([dialog] { dialog->close(); });
        shown.append(dialog->windowTitle());
        const auto labels = dialog->findChildren<QLabel *>();
        for (QLabel *label : labels)
            shown.append(label->text());
        test::click(dialog, ok ? QStringLiteral("OK") : QStringLiteral("Cancelar"));
    });
    menuAction(QStringLiteral("Duplicar Folha"))->trigger();

    QVERIFY(shown.contains(QStringLiteral("Duplicando Folha")));
    QVERIFY(shown.contains(QStringLiteral("A folha será copiada numa folha nova, com código próprio.\n"
                                          "Acesse a nova folha e seus itens para fazer modificações.")));
    QVERIFY(shown.contains(QStringLiteral("Código da folha duplicada")));
    QCOMPARE(m_ui.messages, messages);
    QCOMPARE(count(QStringLiteral("tbl_folha")), sheets);
    QCOMPARE(currentCode(), current);
    if (ok)
        QCOMPARE(list()->item(list()->currentRow(), 3)->text(), QStringLiteral("a escolher"));
}

void TestFolhaWindow::reopen_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<bool>("reopened");
    QTest::newRow("administrator") << NivelAdministrador
                                   << Messages{pergunta(
                                          QStringLiteral("Deseja abrir essa Folha de Pagamento?"))}
                                   << true;
    QTest::newRow("user") << NivelUsuario
                          << Messages{erro(QStringLiteral("Você não tem permissões para Abrir uma Folha de "
                                                          "Pagamento."))}
                          << false;
}

void TestFolhaWindow::reopen()
{
    QFETCH(QString, level);
    QFETCH(Messages, messages);
    QFETCH(bool, reopened);
    insertSheet(QStringLiteral("ABERTA"));
    const int fechada = insertSheet(QStringLiteral("FECHADA"), true);
    m_dm->iniciarSessao(QStringLiteral("maria"), level);
    openWindow();
    QCOMPARE(currentCode(), fechada);
    m_ui.answerQuestionsIn(messages, true); // a refusal asks nothing

    menuAction(QStringLiteral("Abrir Folha"))->trigger();
    QCOMPARE(m_ui.messages, messages);
    const Folha folha = *TdmFolha(*m_dm, m_ui).ler(fechada);
    QCOMPARE(folha.fechada, !reopened);
    QCOMPARE(folha.dtPagDef.isValid(), !reopened);
    QCOMPARE(currentCode(), fechada);
    QCOMPARE(menuAction(QStringLiteral("Abrir Folha"))->isEnabled(), !reopened);
}

void TestFolhaWindow::deleteSheet_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<int>("sheets");
    QTest::newRow("user") << NivelUsuario
                          << Messages{erro(QStringLiteral("Você não tem permissões para Excluir Folhas de "
                                                          "Pagamento."))}
                          << 2;
    QTest::newRow("administrator") << NivelAdministrador
                                   << Messages{pergunta(QStringLiteral(
                                          "Confirma a exclusão da folha 2 e todos os seus itens?"))}
                                   << 1;
}

void TestFolhaWindow::deleteSheet()
{
    QFETCH(QString, level);
    QFETCH(Messages, messages);
    QFETCH(int, sheets);
    insertSheet(QStringLiteral("PRIMEIRA"));
    insertSheet(QStringLiteral("SEGUNDA"));
    m_dm->iniciarSessao(QStringLiteral("maria"), level);
    openWindow();
    clickRow(1);
    m_ui.answerQuestionsIn(messages, true); // a refusal asks nothing
    click(QStringLiteral("Excluir"));

    QCOMPARE(m_ui.messages, messages);
    QCOMPARE(count(QStringLiteral("tbl_folha")), sheets);
    QCOMPARE(list()->rowCount(), sheets);
    // After a deletion the list stands on its first row.
    QCOMPARE(currentCode(), sheets == 1 ? 1 : 2);
}

void TestFolhaWindow::searchLabelCyclesAndLocates()
{
    insertSheet(QStringLiteral("ALFA"));
    insertSheet(QStringLiteral("BETA"));
    execSql(m_dm->connection(),
            QStringLiteral("UPDATE tbl_folha SET processo_folha = '00000000000123' WHERE cod_folha = 1"));
    openWindow();
    QLineEdit *box = field(QStringLiteral("Localizar"));
    QCOMPARE(
        box->toolTip(),
        QStringLiteral("Digite um Código de Folha e tecle Enter para localizar o registro correspondente."));
    QVERIFY(button(QStringLiteral("Nome:")));

    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("alf"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(currentCode(), 1);

    click(QStringLiteral("Nome:"));
    QVERIFY(button(QStringLiteral("Proc:")));
    box->clear();
    QTest::keyClicks(box, QStringLiteral("123"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(m_ui.messages, Messages{erro(QStringLiteral("Folha não encontrada."))});
    QCOMPARE(currentCode(), 1);

    click(QStringLiteral("Proc:"));
    click(QStringLiteral("Cód:"));
    QVERIFY(button(QStringLiteral("Nome:")));
    click(QStringLiteral("Nome:"));
    click(QStringLiteral("Proc:"));
    box->clear();
    QTest::keyClicks(box, QStringLiteral("2"));
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(currentCode(), 2);

    // Leaving the box clears it.
    QVERIFY(box->hasFocus());
    QVERIFY(!box->text().isEmpty());
    list()->setFocus();
    QVERIFY(box->text().isEmpty());
}

void TestFolhaWindow::chosenOrderOutlivesTheWindow()
{
    insertSheet(QStringLiteral("ZULU"));
    insertSheet(QStringLiteral("alfa"));
    openWindow();
    menuAction(QStringLiteral("Ordenar por Nome da Folha"))->trigger();
    QCOMPARE(list()->item(0, 1)->text(), QStringLiteral("alfa"));
    m_window.reset();

    openWindow();
    QCOMPARE(list()->item(0, 1)->text(), QStringLiteral("alfa"));
    menuAction(QStringLiteral("Ordenar por Código da Folha"))->trigger();
    QCOMPARE(list()->item(0, 1)->text(), QStringLiteral("ZULU"));
}

void TestFolhaWindow::itemButtonsAskForTheItemPages()
{
    const int codigo = insertSheet(QStringLiteral("ABERTA"));
    openWindow();
    clickRow(0);
    click(QStringLiteral("Editar"));
    QSignalSpy requests(window(), &TfrmFolhaPag::itemsRequested);
    click(QStringLiteral("Modo Edição"));
    click(QStringLiteral("Comprovante"));
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0), (QVariantList{codigo, true}));
    QCOMPARE(requests.at(1), (QVariantList{codigo, false}));

    // An item page takes the editing page's place until it hands back.
    auto *itemPage = new QWidget;
    window()->showItemPage(itemPage);
    QCOMPARE(pages()->currentWidget(), itemPage);
    QVERIFY(!window()->close());
    window()->returnFromItemPage();
    QVERIFY(onEditPage());
    QCOMPARE(window()->currentSheet(), std::optional<int>(codigo));
}

void TestFolhaWindow::importOpensForTheCurrentSheet()
{
    insertSheet(QStringLiteral("PRIMEIRA"));
    const int segunda = insertSheet(QStringLiteral("SEGUNDA"));
    openWindow();
    QCOMPARE(currentCode(), segunda);

    QString titulo;
    QStringList campos;
    test::whenModalShown([&](QWidget *dialog) {
        const auto closer = qScopeGuard([dialog] { dialog->close(); });
        titulo = dialog->windowTitle();
        const auto edits = dialog->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits)
            campos.append(edit->text());
    });
    menuAction(QStringLiteral("IMPORTAR PARA FOLHA DE PAGAMENTO"))->trigger();

    QCOMPARE(titulo, QStringLiteral("IMPORTAR PARA FOLHA DE PAGAMENTO"));
    QVERIFY2(campos.contains(QString::number(segunda)), qPrintable(campos.join(u'|')));
    QVERIFY(m_ui.messages.isEmpty());
}

void TestFolhaWindow::monthEndFromButtonsAndKeys_data()
{
    QTest::addColumn<bool>("onTheEditPage");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("dialogTitle");
    const QString calcular = QStringLiteral("Calcular retenções");
    const QString fechar = QStringLiteral("Registrar pagamento / Fechar folha");
    const QString tituloCalculo = QStringLiteral("Calcular retenções - Folha 2");
    const QString tituloFechamento = QStringLiteral("Registrar pagamento / Fechar folha 2");
    QTest::newRow("list, button: calculate") << false << calcular << QKeySequence() << tituloCalculo;
    QTest::newRow("list, F9") << false << QString() << QKeySequence(Qt::Key_F9) << tituloCalculo;
    QTest::newRow("list, button: close") << false << fechar << QKeySequence() << tituloFechamento;
    QTest::newRow("list, Ctrl+F9") << false << QString() << QKeySequence(Qt::CTRL | Qt::Key_F9)
                                   << tituloFechamento;
    QTest::newRow("editing, button: calculate") << true << calcular << QKeySequence() << tituloCalculo;
    QTest::newRow("editing, F9") << true << QString() << QKeySequence(Qt::Key_F9) << tituloCalculo;
    QTest::newRow("editing, button: close") << true << fechar << QKeySequence() << tituloFechamento;
    QTest::newRow("editing, Ctrl+F9")
        << true << QString() << QKeySequence(Qt::CTRL | Qt::Key_F9) << tituloFechamento;
}

// The month's end without the right-click menu: a button on each page and a key, for the
// sheet selected in the list or shown on the editing page.
void TestFolhaWindow::monthEndFromButtonsAndKeys()
{
    QFETCH(bool, onTheEditPage);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, dialogTitle);
    m_dm->iniciarSessao(QStringLiteral("ana"), NivelAdministrador);
    insertSheet(QStringLiteral("PRIMEIRA"));
    insertSheet(QStringLiteral("SEGUNDA"));
    openWindow();
    QCOMPARE(currentCode(), 2);
    if (onTheEditPage) {
        click(QStringLiteral("Editar"));
        QVERIFY(onEditPage());
    }
    QString shown;
    test::whenModalShown([&shown](QWidget *dialog) {
        QVERIFY(dialog);
        shown = dialog->windowTitle();
        test::click(dialog, QStringLiteral("Cancelar"));
    });
    if (keys.isEmpty()) {
        QVERIFY(button(caption)->isVisible());
        QVERIFY(!button(caption)->toolTip().isEmpty());
        click(caption);
    } else {
        QTest::keySequence(QApplication::focusWidget(), keys);
    }
    QCOMPARE(shown, dialogTitle);
    QCOMPARE(onEditPage(), onTheEditPage);
}

void TestFolhaWindow::monthEndOnlyForAnOpenStoredSheet()
{
    insertSheet(QStringLiteral("FECHADA"), true);
    insertSheet(QStringLiteral("ABERTA"));
    openWindow();
    const QString calcular = QStringLiteral("Calcular retenções");
    const QString fechar = QStringLiteral("Registrar pagamento / Fechar folha");
    QVERIFY(button(calcular)->isEnabled());
    QVERIFY(button(fechar)->isEnabled());
    clickRow(0);
    QVERIFY(!button(calcular)->isEnabled());
    QVERIFY(!button(fechar)->isEnabled());
    click(QStringLiteral("Editar"));
    QVERIFY(!button(calcular)->isEnabled());
    click(QStringLiteral("Fechar"));
    clickRow(1);
    click(QStringLiteral("Editar"));
    QVERIFY(button(calcular)->isEnabled());
    // Not while the sheet has changes that are not stored.
    QTest::keyClicks(field(CampoNomeFolha), QStringLiteral("X"));
    QVERIFY(!button(calcular)->isEnabled());
    QVERIFY(!button(fechar)->isEnabled());
    QTest::keySequence(field(CampoNomeFolha), QKeySequence(Qt::Key_F9));
    QVERIFY(m_ui.messages.isEmpty());
}

// The link window without the double click: a button beside the grid, one question.
void TestFolhaWindow::projectButtonLinksAStoredOpenSheet()
{
    insertSheet(QStringLiteral("FECHADA"), true);
    insertSheet(QStringLiteral("ABERTA"));
    openWindow();
    const QString associar = QStringLiteral("Associar projeto…");
    clickRow(0);
    click(QStringLiteral("Editar"));
    QVERIFY(button(associar)->isVisible());
    QVERIFY(!button(associar)->isEnabled());
    click(QStringLiteral("Fechar"));
    clickRow(1);
    click(QStringLiteral("Editar"));
    QVERIFY(button(associar)->isEnabled());
    QTest::keyClicks(field(CampoNomeFolha), QStringLiteral("X"));
    QVERIFY(!button(associar)->isEnabled());
    click(QStringLiteral("Cancelar"));
    QVERIFY(button(associar)->isEnabled());

    m_ui.confirmAnswers = QQueue<bool>({true});
    test::whenModalShown([&](QWidget *dialog) {
        const auto closer = qScopeGuard([dialog] { dialog->close(); });
        QTest::keyClicks(test::fieldNamed<QComboBox>(dialog, QStringLiteral("Nome do projeto")),
                         QStringLiteral("BOL"));
        test::click(dialog, QStringLiteral("Salvar"));
        test::click(dialog, QStringLiteral("Fechar"));
    });
    click(associar);
    QCOMPARE(m_ui.messages, Messages{pergunta(QStringLiteral("Deseja salvar o registro?"))});
    QCOMPARE(SqlQuery(m_dm->connection(),
                      QStringLiteral("SELECT cod_folha || '|' || cod_projeto FROM tbl_folhaprojeto"))
                 .scalar()
                 .toString(),
             QStringLiteral("2|2"));
    QCOMPARE(grid(QStringLiteral("Projeto associado à folha"))->rowCount(), 1);
}

// On an item page Ctrl+F is the page's: its search box, the old text selected to be typed over.
void TestFolhaWindow::itemPageKeepsItsOwnFindKey()
{
    insertSheet(QStringLiteral("ABERTA"));
    openWindow();
    click(QStringLiteral("Editar"));
    auto *page = new QWidget;
    auto *busca = new QLineEdit(QStringLiteral("12345678909"), page);
    auto *outro = new QLineEdit(page);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(busca);
    layout->addWidget(outro);
    addFindShortcut(page, busca);
    window()->showItemPage(page);
    outro->setFocus();
    QTest::keySequence(outro, QKeySequence::Find);
    QCOMPARE(QApplication::focusWidget(), busca);
    QCOMPARE(busca->selectedText(), QStringLiteral("12345678909"));

    // Back on the sheet, Ctrl+F is the window's again: the payments' filter.
    window()->returnFromItemPage();
    field(CampoNomeFolha)->setFocus();
    QTest::keySequence(field(CampoNomeFolha), QKeySequence::Find);
    auto *filtro = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(filtro);
    QCOMPARE(filtro->placeholderText(), QStringLiteral("Filtrar…"));
}

QTEST_MAIN(TestFolhaWindow)
#include "tst_folhawindow.moc"
