// Tab goes through every window in the order a person reads it: top to bottom, and left to
// right within a row, finishing a group before the next group. The walk presses the keys a
// keyboard user presses.
#include "backup/ui/tfrmbackup.h"
#include "calculo/ui/tfrmtabelasimposto.h"
#include "db/sqlquery.h"
#include "files/ui/tfrmconsolidador.h"
#include "files/ui/tfrmdirf.h"
#include "files/ui/tfrmdividirconsolidador.h"
#include "files/ui/tfrmgfip.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "imports/ui/tfrmimportarcadastropessoal.h"
#include "imports/ui/tfrmimportarpessoafolhapagamento.h"
#include "payroll/tdmfolha.h"
#include "payroll/ui/tfrmaddfuncao.h"
#include "payroll/ui/tfrmduplicfolha.h"
#include "payroll/ui/tfrmfechafolha.h"
#include "payroll/ui/tfrmfolhapag.h"
#include "payroll/ui/tfrmfolhaprojeto.h"
#include "payroll/ui/tfrminssexterno.h"
#include "payroll/ui/tfrmitensfolha.h"
#include "payroll/ui/tfrmlocalizaitens.h"
#include "registers/ui/tfrmajudatipocadastro.h"
#include "registers/ui/tfrmcadpessoal.h"
#include "registers/ui/tfrmfuncao.h"
#include "registers/ui/tfrmpagador.h"
#include "registers/ui/tfrmprojeto.h"
#include "reports/ui/relatoriosdialogs.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "session/ui/tfrmhistorico.h"
#include "session/ui/tfrmlogin.h"
#include "session/ui/tfrmsenhabanco.h"
#include "session/ui/tfrmsetor.h"
#include "session/ui/tfrmtrocasenha.h"
#include "session/ui/tfrmusuarios.h"
#include "session/ui/tfrmvalidarh.h"
#include "shell/ui/tfrmprimeirouso.h"
#include "shell/ui/tfrmsobre.h"
#include "windowlookup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <algorithm>

using namespace kelm;

namespace
{

// What a person reads at the widget: its caption, else its text, else its kind.
QString describe(const QWidget *widget)
{
    QString name = widget->accessibleName();
    if (name.isEmpty()) {
        if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            name = button->text().remove(u'&');
        else if (auto *combo = qobject_cast<const QComboBox *>(widget))
            name = combo->currentText();
    }
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return QStringLiteral("%1 \"%2\" at (%3, %4)")
        .arg(QString::fromLatin1(widget->metaObject()->className()), name)
        .arg(at.x())
        .arg(at.y());
}

// A box a person sees: a widget, or a layout that groups the widgets in it.
struct Box {
    const void *id;
    QRect rect; // in the coordinates of the widget that holds it
};

// The nested layouts of `layout` that lead to `widget`, outermost first; false when the
// widget is not in it.
bool layoutPath(const QLayout *layout, const QWidget *widget, QList<Box> &path)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return true;
        if (const QLayout *inner = item->layout()) {
            path.append({inner, inner->geometry()});
            if (layoutPath(inner, widget, path))
                return true;
            path.removeLast();
        }
    }
    return false;
}

// The boxes around `widget` from `root` down: each widget and the layouts holding it.
QList<Box> boxes(const QWidget *widget, const QWidget *root)
{
    QList<const QWidget *> chain;
    for (const QWidget *w = widget; w && w != root; w = w->parentWidget())
        chain.prepend(w);
    QList<Box> result;
    const QWidget *parent = root;
    for (const QWidget *w : chain) {
        if (const QLayout *layout = parent->layout())
            layoutPath(layout, w, result);
        result.append({w, w->geometry()});
        parent = w;
    }
    return result;
}

// Reading order of two widgets: compared as the two boxes of their nearest common box that
// hold them, so that a group (a group box, a column of fields) is read whole before the
// group beside it. Boxes that share most of their height stand on one row, read left to right.
bool readsBefore(const QWidget *a, const QWidget *b, const QWidget *root)
{
    const QList<Box> ba = boxes(a, root);
    const QList<Box> bb = boxes(b, root);
    qsizetype level = 0;
    while (level < ba.size() && level < bb.size() && ba.at(level).id == bb.at(level).id)
        ++level;
    if (level == ba.size())
        return true; // a holds b
    if (level == bb.size())
        return false;
    const QRect ra = ba.at(level).rect;
    const QRect rb = bb.at(level).rect;
    const int overlap = qMin(ra.bottom(), rb.bottom()) - qMax(ra.top(), rb.top());
    if (overlap > qMin(ra.height(), rb.height()) / 2)
        return ra.left() < rb.left();
    return ra.top() < rb.top();
}

// Whether Tab has anywhere to go from `current` in the window.
bool otherStop(const QWidget *root, const QWidget *current)
{
    const auto widgets = root->findChildren<QWidget *>();
    return std::any_of(widgets.cbegin(), widgets.cend(), [current](const QWidget *w) {
        return w != current && w->isVisible() && w->isEnabled() && !w->focusProxy() &&
               (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
    });
}

void press(QWidget *widget, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget, Qt::Key_Tab, modifiers);
    QApplication::processEvents();
}

} // namespace

class TestTabOrder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tabFollowsTheReadingOrder_data();
    void tabFollowsTheReadingOrder();

private:
    std::unique_ptr<QWidget> make(const QString &window);

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<LocalHrDirectory> m_hr;
    std::unique_ptr<TdmFolha> m_folhas;
    test::ScriptedInteraction m_ui;
    int m_codFolha = 0;
};

void TestTabOrder::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_dm->iniciarSessao(QStringLiteral("administrador"), QStringLiteral("ADMINISTRADOR"));
    m_hr = std::make_unique<LocalHrDirectory>(m_dm->connection());
    execSql(m_dm->connection(),
            QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES (1, 'TESOURO')"));
    execSql(
        m_dm->connection(),
        QStringLiteral("INSERT INTO tbl_folha (nome_folha, dtcria_folha, dtprevpag_folha, dtliquid_folha, "
                       "cod_pagador, fechada_folha, processo_folha, dtini_folha, dtfim_folha, "
                       "periodo_folha) VALUES ('BOLSAS MARCO', '2026-03-02 10:00:00', "
                       "'2026-03-02 10:00:00', '2026-03-02 10:00:00', 1, 0, '00000000012345', "
                       "'2026-03-01 00:00:00', '2026-03-31 00:00:00', 'Março')"));
    m_codFolha =
        SqlQuery(m_dm->connection(), QStringLiteral("SELECT MAX(cod_folha) FROM tbl_folha")).scalar().toInt();
    m_folhas = std::make_unique<TdmFolha>(*m_dm, m_ui);
    m_ui.clear();
}

void TestTabOrder::cleanup()
{
    m_folhas.reset();
    m_hr.reset();
    m_dm.reset();
    m_folder.reset();
}

std::unique_ptr<QWidget> TestTabOrder::make(const QString &window)
{
    TdmPrincipal &dm = *m_dm;
    if (window == u"login")
        return std::make_unique<TfrmLogin>(dm, m_ui);
    if (window == u"primeiro uso")
        return std::make_unique<TfrmPrimeiroUso>(m_folder->path(), m_ui);
    if (window == u"sobre")
        return std::make_unique<TfrmSobre>(nullptr, m_folder->path());
    if (window == u"setor")
        return std::make_unique<TfrmSetor>(dm, m_ui);
    if (window == u"usuarios")
        return std::make_unique<TfrmUsuarios>(dm, m_ui);
    if (window == u"historico")
        return std::make_unique<TfrmHistorico>(dm, m_ui);
    if (window == u"troca senha")
        return std::make_unique<TfrmTrocaSenha>(dm, m_ui);
    if (window == u"senha banco")
        return std::make_unique<TfrmSenhaBanco>(QStringLiteral("Motivo"), QStringLiteral("kelm"));
    if (window == u"valida rh")
        return std::make_unique<TfrmValidaRh>(dm, m_ui);
    if (window == u"backup")
        return std::make_unique<TfrmBackup>(dm, m_ui, nullptr, m_folder->path());
    if (window == u"tabelas")
        return std::make_unique<TfrmTabelasImposto>(dm, m_ui);
    if (window == u"consolidador")
        return std::make_unique<TfrmConsolidador>(dm, m_ui);
    if (window == u"dividir consolidador")
        return std::make_unique<TfrmDividirConsolidador>(1000, m_ui);
    if (window == u"dirf")
        return std::make_unique<TfrmDirf>(dm, m_ui);
    if (window == u"gfip")
        return std::make_unique<TfrmGfip>(dm, m_ui);
    if (window == u"importar pessoal")
        return std::make_unique<TfrmImportarCadastroPessoal>(dm, *m_hr, m_ui);
    if (window == u"importar itens")
        return std::make_unique<TfrmImportarPessoaFolhaPagamento>(dm, m_ui, m_codFolha);
    if (window == u"folhas")
        return std::make_unique<TfrmFolhaPag>(dm, m_ui);
    if (window == u"fechar folha")
        return std::make_unique<TfrmFechaFolha>(dm, m_ui, m_codFolha);
    if (window == u"duplicar folha")
        return std::make_unique<TfrmDuplicFolha>(m_codFolha);
    if (window == u"projetos da folha")
        return std::make_unique<TfrmFolhaProjeto>(*m_folhas, m_ui, m_codFolha, std::nullopt);
    if (window == u"itens")
        return std::make_unique<TfrmItensFolha>(dm, *m_hr, m_ui, m_codFolha);
    if (window == u"localizar itens")
        return std::make_unique<TfrmLocalizaItens>(dm, *m_hr, m_ui, m_codFolha);
    if (window == u"inss externo")
        return std::make_unique<TfrmInssExterno>(dm, m_ui, QStringLiteral("52998224725"),
                                                 QStringLiteral("MARIA DA SILVA"));
    if (window == u"item")
        return std::make_unique<TfrmAddFuncao>(
            dm, m_ui, QList<FuncaoItem>{{QStringLiteral("MONITOR"), Money::fromCents(10000)}},
            PessoaItem{.cpf = QStringLiteral("52998224725"), .nome = QStringLiteral("MARIA DA SILVA")},
            std::nullopt);
    if (window == u"tipos de cadastro")
        return std::make_unique<TfrmAjudaTipoCadastro>();
    if (window == u"pessoal")
        return std::make_unique<TfrmCadPessoal>(dm, *m_hr, m_ui);
    if (window == u"funcoes")
        return std::make_unique<TfrmFuncao>(dm, m_ui);
    if (window == u"projetos")
        return std::make_unique<TfrmProjeto>(dm, m_ui);
    if (window == u"pagadores")
        return std::make_unique<TfrmPagador>(dm, m_ui);
    if (window == u"cpf e ano")
        return std::make_unique<TfrmParametrosCpfAno>(dm, m_ui,
                                                      TfrmParametrosCpfAno::Relatorio::PagamentosCpf);
    if (window == u"comprovante ir")
        return std::make_unique<TfrmComprovanteIr>(dm, m_ui);
    if (window == u"folhas por projeto")
        return std::make_unique<TfrmFolhasProjeto>(dm, m_ui);
    if (window == u"ano")
        return std::make_unique<TfrmParametrosAno>(dm, m_ui);
    return nullptr;
}

void TestTabOrder::tabFollowsTheReadingOrder_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("button"); // pressed first to show the page walked, if any
    const QStringList plain{QStringLiteral("login"),
                            QStringLiteral("primeiro uso"),
                            QStringLiteral("sobre"),
                            QStringLiteral("setor"),
                            QStringLiteral("usuarios"),
                            QStringLiteral("historico"),
                            QStringLiteral("troca senha"),
                            QStringLiteral("senha banco"),
                            QStringLiteral("valida rh"),
                            QStringLiteral("backup"),
                            QStringLiteral("tabelas"),
                            QStringLiteral("consolidador"),
                            QStringLiteral("dividir consolidador"),
                            QStringLiteral("dirf"),
                            QStringLiteral("gfip"),
                            QStringLiteral("importar pessoal"),
                            QStringLiteral("importar itens"),
                            QStringLiteral("folhas"),
                            QStringLiteral("fechar folha"),
                            QStringLiteral("duplicar folha"),
                            QStringLiteral("projetos da folha"),
                            QStringLiteral("itens"),
                            QStringLiteral("localizar itens"),
                            QStringLiteral("inss externo"),
                            QStringLiteral("item"),
                            QStringLiteral("tipos de cadastro"),
                            QStringLiteral("pessoal"),
                            QStringLiteral("funcoes"),
                            QStringLiteral("projetos"),
                            QStringLiteral("pagadores"),
                            QStringLiteral("cpf e ano"),
                            QStringLiteral("comprovante ir"),
                            QStringLiteral("folhas por projeto"),
                            QStringLiteral("ano")};
    for (const QString &window : plain)
        QTest::newRow(qPrintable(window)) << window << QString();
    for (const QString &window :
         {QStringLiteral("usuarios"), QStringLiteral("folhas"), QStringLiteral("pessoal"),
          QStringLiteral("funcoes"), QStringLiteral("projetos"), QStringLiteral("pagadores")})
        QTest::newRow(qPrintable(window + QStringLiteral(", Adicionar")))
            << window << QStringLiteral("Adicionar");
}

void TestTabOrder::tabFollowsTheReadingOrder()
{
    QFETCH(QString, window);
    QFETCH(QString, button);
    std::unique_ptr<QWidget> root = make(window);
    QVERIFY2(root, qPrintable(window));
    root->show();
    root->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(root.get()));
    if (!button.isEmpty()) {
        QAbstractButton *adicionar = test::buttonNamed(root.get(), button);
        QVERIFY2(adicionar, qPrintable(button));
        adicionar->setFocus();
        QTest::keyClick(adicionar, Qt::Key_Space);
        QApplication::processEvents();
    }
    if (!QApplication::focusWidget())
        press(root.get(), Qt::NoModifier);
    QWidget *first = QApplication::focusWidget();
    if (!first) {
        // Nothing to fill in or press: Esc is the way out.
        QTest::keyClick(root.get(), Qt::Key_Escape);
        QVERIFY(!root->isVisible());
        return;
    }

    QList<QWidget *> walk{first};
    for (int step = 0; step < 200; ++step) {
        QWidget *current = QApplication::focusWidget();
        // A date goes through its day, month and year first.
        for (int section = 0; section < 3 && QApplication::focusWidget() == current; ++section)
            press(current, Qt::NoModifier);
        QWidget *next = QApplication::focusWidget();
        if (next == current && walk.size() == 1 && !otherStop(root.get(), current))
            break; // the only field of the window
        QVERIFY2(next != current, qPrintable(QStringLiteral("Tab stops at ") + describe(current)));
        if (next == first)
            break;
        if (walk.contains(next)) {
            QStringList order;
            for (QWidget *w : walk)
                order << describe(w);
            QFAIL(qPrintable(QStringLiteral("Tab goes back to ") + describe(next) +
                             QStringLiteral(" after:\n  ") + order.join(QStringLiteral("\n  "))));
        }
        walk.append(next);
    }

    // A cycle: one step (from the last back to the first) may go up the window, no other.
    QStringList backwards;
    for (qsizetype i = 0; i < walk.size(); ++i) {
        QWidget *from = walk.at(i);
        QWidget *to = walk.at((i + 1) % walk.size());
        if (readsBefore(to, from, root.get()))
            backwards << describe(from) + QStringLiteral(" -> ") + describe(to);
    }
    QStringList order;
    for (QWidget *w : walk)
        order << describe(w);
    QVERIFY2(backwards.size() <= 1,
             qPrintable(QStringLiteral("out of reading order:\n  ") + backwards.join(QStringLiteral("\n  ")) +
                        QStringLiteral("\nwhole walk:\n  ") + order.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(TestTabOrder)
#include "tst_taborder.moc"
