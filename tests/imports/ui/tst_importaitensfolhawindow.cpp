#include "../../registers/tst_cadpessoal_dados.h"
#include "../xlsfixture.h"
#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "imports/importacaoplanilha.h"
#include "imports/importaitensfolha.h"
#include "imports/ui/tfrmimportarcadastropessoal.h"
#include "imports/ui/tfrmimportarpessoafolhapagamento.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "util/money.h"
#include "windowlookup.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kelm;
using namespace Qt::StringLiterals;
using Message = test::ScriptedInteraction::Message;

namespace
{

const QString cpfMaria = test::cpfValido(u"529982247"_s);
const QString cpfJoao = test::cpfValido(u"111444777"_s);
const QString cpfNinguem = test::cpfValido(u"222333444"_s);

} // namespace

class TstImportaItensFolhaWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importaEMostraOsErros();
    void valorQueNaoENumeroFechaAPlanilha();
    void cancelarGuardaOQueFoiGravado();

private:
    // Worksheet MERQ with NOME, CPF, VALOR and these rows.
    QString planilha(const QList<QVariantList> &linhas);
    int itens() const
    {
        return SqlQuery(m_dm->connection(), u"SELECT COUNT(*) FROM tbl_itemfolha WHERE cod_folha = :f"_s)
            .bind(u"f"_s, m_codFolha)
            .scalar()
            .toInt();
    }
    int linhasDaGrade(const QWidget *janela) const
    {
        return janela->findChild<QTableView *>()->model()->rowCount();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
    int m_codFolha = 0;
};

void TstImportaItensFolhaWindow::init()
{
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    test::inserirPessoaDireto(*m_dm, cpfMaria, u"MARIA"_s, TipoCadastro::BolsistaAmplaCap);
    test::inserirPessoaDireto(*m_dm, cpfJoao, u"JOAO"_s, TipoCadastro::Estagiario);
    execSql(m_dm->connection(), u"INSERT INTO tbl_folha (nome_folha) VALUES ('BOLSAS MARCO')"_s);
    m_codFolha = SqlQuery(m_dm->connection(), u"SELECT MAX(cod_folha) FROM tbl_folha"_s).scalar().toInt();
    m_ui.clear();
    m_ui.confirmAnswers.clear();
    m_ui.fileAnswers.clear();
}

void TstImportaItensFolhaWindow::cleanup()
{
    m_dm.reset();
    m_pasta.reset();
    m_ui.verifyAllUsed();
}

QString TstImportaItensFolhaWindow::planilha(const QList<QVariantList> &linhas)
{
    test::FolhaXls folha{u"MERQ"_s, {{u"NOME"_s, u"CPF"_s, u"VALOR"_s}}};
    folha.linhas.append(linhas);
    const QString caminho = m_dir.filePath(u"itens.xls"_s);
    if (!test::escreverXls(caminho, {folha}))
        return {};
    return caminho;
}

void TstImportaItensFolhaWindow::importaEMostraOsErros()
{
    const QString caminho = planilha({{u"Maria"_s, cpfMaria, u"1.500,50"_s},
                                      {u"Sem CPF"_s, QVariant(), u"10"_s},
                                      {u"Ninguem"_s, cpfNinguem, u"10"_s},
                                      {QVariant(), cpfJoao, QVariant()}});
    QVERIFY(!caminho.isEmpty());
    TfrmImportarPessoaFolhaPagamento janela(*m_dm, m_ui, m_codFolha);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    QCOMPARE(janela.windowTitle(), u"IMPORTAR PARA FOLHA DE PAGAMENTO"_s);
    QCOMPARE(test::fieldNamed(&janela, u"Código:"_s)->text(), QString::number(m_codFolha));
    QCOMPARE(test::fieldNamed(&janela, u"Folha:"_s)->text(), u"BOLSAS MARCO"_s);

    m_ui.fileAnswers.enqueue(caminho);
    test::click(&janela, u"Excel"_s);
    QCOMPARE(test::fieldNamed(&janela, NomeCaminhoPlanilha)->text(), caminho);
    QCOMPARE(linhasDaGrade(&janela), 4);

    auto *confirmar = janela.findChild<QCheckBox *>();
    QCOMPARE(confirmar->text(), u"Confirmar importação"_s);
    confirmar->setChecked(true);
    test::click(&janela, u"Validar / Importar"_s);

    // The row without a CPF is neither listed nor counted.
    const QStringList esperados{
        linhaErroImportacao(u"CPF INEXISTENTE NO CADASTRO PESSOAL"_s, cpfNinguem),
        linhaErroImportacao(u"NOME EM BRANCO"_s, cpfJoao),
        linhaErroImportacao(u"VALOR DE PAGAMENTO EM BRANCO"_s, cpfJoao, QString()),
    };
    QListWidget *erros = test::fieldNamed<QListWidget>(&janela, NomeListaErros);
    QStringList vistos;
    for (int i = 0; i < erros->count(); ++i)
        vistos.append(erros->item(i)->text());
    QCOMPARE(vistos, esperados);
    QCOMPARE(test::fieldNamed<QLabel>(&janela, NomeTotalErros)->text(), u"Total:  3 erro(s)"_s);
    // Maria written; Ninguem and Joao left out; the row without a CPF no row at all.
    QCOMPARE(m_ui.messages,
             (QList<Message>{
                 {u"information"_s, u"PROCESSO REALIZADO COM ERROS! 1 incluída(s), 0 atualizada(s), 2 com erro."_s}}));
    // Unlike the personnel import, the confirmation stays ticked.
    QVERIFY(confirmar->isChecked());
    QCOMPARE(itens(), 1);
    QCOMPARE(
        Money::fromSql(SqlQuery(m_dm->connection(),
                                u"SELECT salbruto_itemfolha FROM tbl_itemfolha WHERE cpf_cadpessoal = :c"_s)
                           .bind(u"c"_s, cpfMaria)
                           .scalar())
            .raw(),
        Money::parse(u"1500,50"_s)->raw());

    // A second run finds Maria on the sheet and the list starts over.
    m_ui.clear();
    test::click(&janela, u"Validar / Importar"_s);
    QCOMPARE(erros->count(), 4);
    QCOMPARE(erros->item(0)->text(),
             linhaErroImportacao(u"CPF EXISTE NA FOLHA DE PAGAMENTO"_s, cpfMaria, u"Maria"_s));
    QCOMPARE(test::fieldNamed<QLabel>(&janela, NomeTotalErros)->text(), u"Total:  4 erro(s)"_s);
    QCOMPARE(itens(), 1);
}

void TstImportaItensFolhaWindow::valorQueNaoENumeroFechaAPlanilha()
{
    const QString caminho =
        planilha({{u"Maria"_s, cpfMaria, u"10,00"_s}, {u"Joao"_s, cpfJoao, u"dez reais"_s}});
    QVERIFY(!caminho.isEmpty());
    TfrmImportarPessoaFolhaPagamento janela(*m_dm, m_ui, m_codFolha);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    m_ui.fileAnswers.enqueue(caminho);
    test::click(&janela, u"Excel"_s);
    QCOMPARE(linhasDaGrade(&janela), 2);

    // Validation alone does not read the amount.
    test::click(&janela, u"Validar / Importar"_s);
    QCOMPARE(test::fieldNamed<QLabel>(&janela, NomeTotalErros)->text(), u"Total:  0 erro(s)"_s);
    QCOMPARE(itens(), 0);

    janela.findChild<QCheckBox *>()->setChecked(true);
    test::click(&janela, u"Validar / Importar"_s);
    QCOMPARE(linhasDaGrade(&janela), 0);
    // The workbook must be chosen again.
    test::click(&janela, u"Validar / Importar"_s);
    const QList<Message> esperadas{
        {u"information"_s, u"Verificação concluída: nada foi gravado; 0 erro(s)."_s},
        {u"plain"_s, u"ERRO NA GRAVAÇÃO DOS DADOS! ('dez reais' não é um número válido.)"_s},
        {u"information"_s, u"INFORME O ARQUIVO EXCEL!"_s}};
    QCOMPARE(m_ui.messages, esperadas);
    // The item written before the failure stays.
    QCOMPARE(itens(), 1);
}

// "Cancelar" while the run goes on: it stops before the next row, the rows written stay and
// the message says how many.
void TstImportaItensFolhaWindow::cancelarGuardaOQueFoiGravado()
{
    const QString caminho = planilha({{u"Maria"_s, cpfMaria, u"10,00"_s}, {u"Joao"_s, cpfJoao, u"20,00"_s}});
    QVERIFY(!caminho.isEmpty());
    TfrmImportarPessoaFolhaPagamento janela(*m_dm, m_ui, m_codFolha);
    janela.show();
    QVERIFY(QTest::qWaitForWindowExposed(&janela));
    m_ui.fileAnswers.enqueue(caminho);
    test::click(&janela, u"Excel"_s);
    auto *cancelar = test::buttonNamed(&janela, u"Cancelar"_s);
    QVERIFY(!cancelar->isVisible());

    janela.findChild<QCheckBox *>()->setChecked(true);
    // Runs when the run first lets the window's events through, after its first row.
    QTimer::singleShot(0, cancelar, [cancelar] {
        QVERIFY(cancelar->isVisible());
        cancelar->click();
    });
    test::click(&janela, u"Validar / Importar"_s);

    const QList<Message> esperadas{{u"information"_s, u"PROCESSO CANCELADO! 1 registro(s) gravado(s)."_s}};
    QCOMPARE(m_ui.messages, esperadas);
    QCOMPARE(itens(), 1);
    QVERIFY(!cancelar->isVisible());
    QCOMPARE(linhasDaGrade(&janela), 2);
}

QTEST_MAIN(TstImportaItensFolhaWindow)
#include "tst_importaitensfolhawindow.moc"
