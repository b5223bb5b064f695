#include "../../registers/tst_cadpessoal_dados.h"
#include "../xlsfixture.h"
#include "common/registertypes.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "imports/importacadastropessoal.h"
#include "imports/importacaoplanilha.h"
#include "imports/ui/tfrmimportarcadastropessoal.h"
#include "registers/ui/tfrmcadpessoal.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "windowlookup.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;
using Message = test::ScriptedInteraction::Message;

namespace
{

const QString cpfMaria = test::cpfValido(u"529982247"_s);

// Worksheet `planilha` with the 21 titles, one good row and one without identity.
bool escreverPlanilha(const QString &caminho, const QString &planilha = u"MERQ"_s)
{
    const QStringList titulos = titulosCadastroPessoal();
    const QVariantList boa{u"Maria da Silva"_s,
                           cpfMaria,
                           u"MG123"_s,
                           u"SSP"_s,
                           u"31"_s,
                           u"33334444"_s,
                           QVariant(),
                           QVariant(),
                           QVariant(),
                           756,
                           1234,
                           56789,
                           7,
                           QVariant(),
                           QVariant(),
                           QVariant(),
                           QVariant(),
                           QVariant(),
                           QVariant(),
                           QVariant(),
                           QVariant()};
    QVariantList semIdentidade = boa;
    semIdentidade[0] = u"Joao"_s;
    semIdentidade[1] = test::cpfValido(u"111444777"_s);
    semIdentidade[2] = QVariant();
    return test::escreverXls(
        caminho, {{planilha, {QVariantList(titulos.cbegin(), titulos.cend()), boa, semIdentidade}}});
}

} // namespace

class TstImportaCadastroPessoalWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importaEMostraOsErros();
    void planilhaUnicaOuDanificada();
    void listaDeTiposIlegivel();
    void bancoIlegivelAoAbrir();
    void abertaPeloCadastroDePessoal();

private:
    QListWidget *lista(QWidget *janela, const QString &nome) const
    {
        return test::fieldNamed<QListWidget>(janela, nome);
    }
    void clicarTipo(QWidget *janela, const QString &tipo);

    QTemporaryDir m_dir;
    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<LocalHrDirectory> m_rh;
    test::ScriptedInteraction m_ui;
};

void TstImportaCadastroPessoalWindow::init()
{
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    m_dm->iniciarSessao(u"maria"_s, u"USUÁRIO"_s);
    m_rh = std::make_unique<LocalHrDirectory>(m_dm->connection());
    m_ui.clear();
    m_ui.confirmAnswers.clear();
    m_ui.fileAnswers.clear();
}

void TstImportaCadastroPessoalWindow::cleanup()
{
    m_rh.reset();
    m_dm.reset();
    m_pasta.reset();
    m_ui.verifyAllUsed();
}

void TstImportaCadastroPessoalWindow::clicarTipo(QWidget *janela, const QString &tipo)
{
    QListWidget *tipos = lista(janela, NomeListaTipos);
    QVERIFY(tipos);
    const auto achados = tipos->findItems(tipo, Qt::MatchExactly);
    QVERIFY2(!achados.isEmpty(), qPrintable(tipo));
    tipos->scrollToItem(achados.first());
    QTest::mouseClick(tipos->viewport(), Qt::LeftButton, {}, tipos->visualItemRect(achados.first()).center());
}

void TstImportaCadastroPessoalWindow::importaEMostraOsErros()
{
    const QString caminho = m_dir.filePath(u"pessoas.xls"_s);
    QVERIFY(escreverPlanilha(caminho));
    TfrmImportarCadastroPessoal janela(*m_dm, *m_rh, m_ui);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    QCOMPARE(janela.windowTitle(), u"IMPORTAR CADASTRO PESSOAL"_s);

    m_ui.fileAnswers.enqueue(caminho);
    test::click(&janela, u"Excel"_s);
    QCOMPARE(test::fieldNamed(&janela, NomeCaminhoPlanilha)->text(), caminho);
    QCOMPARE(janela.findChild<QTableView *>()->model()->rowCount(), 2);

    clicarTipo(&janela, TipoCadastro::Pensionista);
    QCOMPARE(lista(&janela, NomeListaTipos)->currentRow(), 0);
    QVERIFY(test::fieldNamed(&janela, NomeTipoSelecionado)->text().isEmpty());
    clicarTipo(&janela, TipoCadastro::BolsistaAmplaCap);
    QCOMPARE(test::fieldNamed(&janela, NomeTipoSelecionado)->text(), TipoCadastro::BolsistaAmplaCap);

    auto *confirmar = janela.findChild<QCheckBox *>();
    QCOMPARE(confirmar->text(), u"Confirmar Importação"_s);
    confirmar->setChecked(true);
    m_ui.confirmAnswers.enqueue(true);
    test::click(&janela, u"Validar / Importar"_s);

    QListWidget *erros = lista(&janela, NomeListaErros);
    QCOMPARE(erros->count(), 1);
    QCOMPARE(erros->item(0)->text(),
             u"[IDENTIDADE EM BRANCO]   CPF: "_s + test::cpfValido(u"111444777"_s) + u"   NOME: Joao"_s);
    QCOMPARE(test::fieldNamed<QLabel>(&janela, NomeTotalErros)->text(), u"Total:  1 erro(s)"_s);
    QVERIFY(!confirmar->isChecked());
    const QList<Message> esperadas{
        {u"information"_s, u"O Tipo \"PENSIONISTA\" não está liberado para importação!"_s},
        {u"confirm"_s, u"FOI SELECIONADO:\r\r-> BOLSISTA AMPLA CAP\r\rDESEJA CONTINUAR?"_s},
        {u"information"_s, u"PROCESSO REALIZADO COM ERROS! 1 incluída(s), 0 atualizada(s), 1 com erro."_s}};
    QCOMPARE(m_ui.messages, esperadas);
    QCOMPARE(SqlQuery(m_dm->connection(), u"SELECT cpf_cadpessoal FROM tbl_cadpessoal"_s).scalar().toString(),
             cpfMaria);
}

// A workbook whose only worksheet is not named MERQ is read; a damaged .xls that kills the
// reader leaves the window as it was before, with its message.
void TstImportaCadastroPessoalWindow::planilhaUnicaOuDanificada()
{
    const QString caminho = m_dir.filePath(u"plan1.xls"_s);
    QVERIFY(escreverPlanilha(caminho, u"Plan1"_s));
    TfrmImportarCadastroPessoal janela(*m_dm, *m_rh, m_ui);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));

    m_ui.fileAnswers.enqueue(caminho);
    test::click(&janela, u"Excel"_s);
    QCOMPARE(janela.findChild<QTableView *>()->model()->rowCount(), 2);
    QVERIFY(lista(&janela, NomeListaTipos)->count() > 0);
    QVERIFY(m_ui.messages.isEmpty());

    m_ui.fileAnswers.enqueue(QDir(test::pastaFixtures()).filePath(u"danificado.xls"_s));
    test::click(&janela, u"Excel"_s);
    QCOMPARE(janela.findChild<QTableView *>()->model()->rowCount(), 0);
    QCOMPARE(lista(&janela, NomeListaTipos)->count(), 0);
    test::click(&janela, u"Validar / Importar"_s);

    const QList<Message> esperadas{{u"plain"_s, u"ERRO NO ARQUIVO EXCEL!  (arquivo danificado)"_s},
                                   {u"information"_s, u"INFORME O ARQUIVO EXCEL!"_s}};
    QCOMPARE(m_ui.messages, esperadas);
}

void TstImportaCadastroPessoalWindow::listaDeTiposIlegivel()
{
    const QString caminho = m_dir.filePath(u"pessoas.xls"_s);
    QVERIFY(escreverPlanilha(caminho));
    TfrmImportarCadastroPessoal janela(*m_dm, *m_rh, m_ui);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    execSql(m_dm->connection(), test::dropTableStatement(u"tbl_tipocadastro"_s));
    QString erroBanco;
    try {
        TdmImportarCadastroPessoal(*m_dm, *m_rh, m_ui).tiposCadastro();
    } catch (const DbError &erro) {
        erroBanco = erro.message();
    }
    QVERIFY(!erroBanco.isEmpty());

    m_ui.fileAnswers.enqueue(caminho);
    test::click(&janela, u"Excel"_s);
    QCOMPARE(janela.findChild<QTableView *>()->model()->rowCount(), 0);
    QCOMPARE(lista(&janela, NomeListaTipos)->count(), 0);
    test::click(&janela, u"Validar / Importar"_s);

    const QList<Message> esperadas{{u"plain"_s, u"ERRO NO ARQUIVO EXCEL!  ("_s + erroBanco + u')'},
                                   {u"information"_s, u"INFORME O ARQUIVO EXCEL!"_s}};
    QCOMPARE(m_ui.messages, esperadas);
}

void TstImportaCadastroPessoalWindow::bancoIlegivelAoAbrir()
{
    execSql(m_dm->connection(), test::dropTableStatement(u"tbl_estado"_s));
    QString erroBanco;
    try {
        execSql(m_dm->connection(), u"SELECT 1 FROM tbl_estado LIMIT 1"_s);
    } catch (const DbError &erro) {
        erroBanco = erro.message();
    }
    QVERIFY(!erroBanco.isEmpty());

    TfrmImportarCadastroPessoal janela(*m_dm, *m_rh, m_ui);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    const QList<Message> esperadas{
        {u"error"_s, u"Ocorreu o seguinte erro: "_s + erroBanco +
                         u" A conexão com o banco de dados não pode ser realizada."_s}};
    QCOMPARE(m_ui.messages, esperadas);
    QVERIFY(!test::buttonNamed(&janela, u"Excel"_s)->isEnabled());
    QVERIFY(!test::buttonNamed(&janela, u"Validar / Importar"_s)->isEnabled());
    QVERIFY(test::buttonNamed(&janela, u"Fechar"_s)->isEnabled());
}

void TstImportaCadastroPessoalWindow::abertaPeloCadastroDePessoal()
{
    const QString caminho = m_dir.filePath(u"pessoas.xls"_s);
    QVERIFY(escreverPlanilha(caminho));
    TfrmCadPessoal cadastro(*m_dm, *m_rh, m_ui);
    cadastro.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cadastro));
    QCOMPARE(cadastro.findChild<QTableView *>()->model()->rowCount(), 0);

    QString titulo;
    test::whenModalShown([&](QWidget *janela) {
        QVERIFY(janela);
        titulo = janela->windowTitle();
        m_ui.fileAnswers.enqueue(caminho);
        test::click(janela, u"Excel"_s);
        clicarTipo(janela, TipoCadastro::BolsistaAmplaCap);
        janela->findChild<QCheckBox *>()->setChecked(true);
        m_ui.confirmAnswers.enqueue(true);
        test::click(janela, u"Validar / Importar"_s);
        test::click(janela, u"Fechar"_s);
    });
    test::click(&cadastro, u"Importar"_s);

    QCOMPARE(titulo, u"IMPORTAR CADASTRO PESSOAL"_s);
    // The list is read again once the import window closes.
    QCOMPARE(cadastro.findChild<QTableView *>()->model()->rowCount(), 1);
}

QTEST_MAIN(TstImportaCadastroPessoalWindow)
#include "tst_importacadastropessoalwindow.moc"
