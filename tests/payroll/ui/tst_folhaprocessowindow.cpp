// The sheet's "Processo" field: the limit is shown in the field, and a longer number, typed or
// pasted, is kept whole and refused at "Salvar" with a message instead of being cut.
#include "db/sqlquery.h"
#include "fixtures.h"
#include "payroll/tdmfolha.h"
#include "payroll/ui/tfrmfolhapag.h"
#include "scriptedinteraction.h"
#include "session/accesspolicy.h"
#include "windowlookup.h"

#include <QClipboard>
#include <QComboBox>
#include <QTest>

using namespace kelm;

class TestFolhaProcessoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void processoLongoRecusadoInteiro_data();
    void processoLongoRecusadoInteiro();

private:
    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
};

void TestFolhaProcessoWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_dm->iniciarSessao(QStringLiteral("maria"), NivelUsuario);
    execSql(m_dm->connection(), QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES (1, 'MERQ')"));
    m_ui.clear();
}

void TestFolhaProcessoWindow::cleanup()
{
    m_dm.reset();
    m_folder.reset();
    m_ui.verifyAllUsed();
}

void TestFolhaProcessoWindow::processoLongoRecusadoInteiro_data()
{
    QTest::addColumn<bool>("colado");
    QTest::newRow("typed") << false;
    QTest::newRow("pasted") << true;
}

void TestFolhaProcessoWindow::processoLongoRecusadoInteiro()
{
    QFETCH(bool, colado);
    TfrmFolhaPag janela(*m_dm, m_ui);
    janela.show();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    test::click(&janela, QStringLiteral("Adicionar"));
    QLineEdit *processo = test::fieldNamed(&janela, CampoProcesso);
    QVERIFY(processo);
    QCOMPARE(processo->placeholderText(), QStringLiteral("Máximo de 14 caracteres."));

    QTest::keyClicks(test::fieldNamed(&janela, CampoNomeFolha), QStringLiteral("Bolsas de junho"));
    // A process number of the federal administration: 20 characters.
    const QString numero = QStringLiteral("23000.012345/2026-11");
    if (colado) {
        QGuiApplication::clipboard()->setText(numero);
        processo->setFocus();
        QTest::keySequence(processo, QKeySequence::Paste);
    } else {
        QTest::keyClicks(processo, numero);
    }
    QCOMPARE(processo->text(), numero);
    QTest::keyClicks(test::fieldNamed<QComboBox>(&janela, CampoMesReferencia), QStringLiteral("Jun"));

    test::click(&janela, QStringLiteral("Salvar"));
    QCOMPARE(m_ui.messages, (QList<test::ScriptedInteraction::Message>{
                                {QStringLiteral("error"), QStringLiteral("O campo \"Processo\" aceita no máximo 14 caracteres.")}}));
    QCOMPARE(janela.focusWidget(), processo);
    QCOMPARE(processo->text(), numero);
    QCOMPARE(SqlQuery(m_dm->connection(), QStringLiteral("SELECT COUNT(*) FROM tbl_folha")).scalar().toInt(), 0);
}

QTEST_MAIN(TestFolhaProcessoWindow)
#include "tst_folhaprocessowindow.moc"
