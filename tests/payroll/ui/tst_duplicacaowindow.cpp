// "Duplicar Folha" through the sheet window: every column of the copied sheet and of its items
// holds what the dialog "Duplicando Folha" says of it, and the dialog names every column.
#include "db/sqlquery.h"
#include "fixtures.h"
#include "payroll/tdmfolha.h"
#include "payroll/ui/tfrmfolhapag.h"
#include "pessoabuilder.h"
#include "scriptedinteraction.h"
#include "session/accesspolicy.h"
#include "windowlookup.h"

#include <QAction>
#include <QLabel>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>

using namespace kelm;

namespace
{

// What the dialog promises of a column, and the words that promise it.
struct Promessa {
    enum Tipo { Copiado, DoCadastro, Igual, Vazio };
    QString coluna;
    Tipo tipo;
    QString esperado; // Igual: the value; DoCadastro: the register's column
    QString frase;
};

const QString Hoje = QStringLiteral("2024-06-10 00:00:00");

// A value as text on either engine: dates as stored on the file, yes/no as 0/1.
QString texto(const QVariant &valor)
{
    if (valor.isNull())
        return QString();
    if (valor.metaType().id() == QMetaType::QDateTime)
        return valor.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (valor.metaType().id() == QMetaType::Bool)
        return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return valor.toString();
}

QSqlRecord linha(const QSqlDatabase &db, const QString &sql, const QVariantMap &valores)
{
    SqlQuery query(db, sql);
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        query.bind(it.key(), it.value());
    query.exec();
    if (!query.next())
        return {};
    return query.raw().record();
}

// The promise for `coluna` (the server folds names to lower case), or null.
const Promessa *promessaDe(const QList<Promessa> &promessas, const QString &coluna)
{
    for (const Promessa &p : promessas) {
        if (p.coluna.compare(coluna, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

} // namespace

class TestDuplicacaoWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void copiaCumpreOQueODialogoDiz();

private:
    QSqlDatabase db() const { return m_dm->connection(); }
    // Compares every column of `copia` with its promise; the source and the person give the
    // copied values.
    void comparar(const QSqlRecord &copia, const QSqlRecord &fonte, const QSqlRecord &pessoa,
                  const QList<Promessa> &promessas, const QString &dialogo);

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
};

void TestDuplicacaoWindow::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_dm->database().pinClock(QDateTime(QDate(2024, 6, 10), QTime(8, 0, 0)));
    m_dm->iniciarSessao(QStringLiteral("maria"), NivelUsuario);
    TdmFolha::setOrdemLista(OrdemFolhas::Codigo);
}

void TestDuplicacaoWindow::cleanup()
{
    m_dm.reset();
    m_folder.reset();
    m_ui.verifyAllUsed();
}

void TestDuplicacaoWindow::comparar(const QSqlRecord &copia, const QSqlRecord &fonte, const QSqlRecord &pessoa,
                                    const QList<Promessa> &promessas, const QString &dialogo)
{
    QVERIFY(!copia.isEmpty());
    for (int i = 0; i < copia.count(); ++i) {
        const QString coluna = copia.fieldName(i);
        const Promessa *p = promessaDe(promessas, coluna);
        QVERIFY2(p, qPrintable(QStringLiteral("the dialog promises nothing of %1").arg(coluna)));
        QVERIFY2(dialogo.contains(p->frase), qPrintable(coluna + QStringLiteral(": ") + p->frase));
        const QString valor = texto(copia.value(i));
        QString esperado;
        switch (p->tipo) {
        case Promessa::Copiado:
            esperado = texto(fonte.value(coluna));
            QVERIFY2(!esperado.isEmpty(), qPrintable(coluna)); // the fixture fills every copied column
            break;
        case Promessa::DoCadastro:
            esperado = texto(pessoa.value(p->esperado));
            break;
        case Promessa::Igual:
            esperado = p->esperado;
            break;
        case Promessa::Vazio:
            QVERIFY2(copia.value(i).isNull(), qPrintable(coluna + QStringLiteral(" = ") + valor));
            continue;
        }
        QVERIFY2(valor == esperado, qPrintable(QStringLiteral("%1: %2, expected %3").arg(coluna, valor, esperado)));
    }
}

void TestDuplicacaoWindow::copiaCumpreOQueODialogoDiz()
{
    // The source: a closed sheet of May with a project and an item whose every column is
    // filled, the register of its person changed since (type, bank, dependants, allowance);
    // a second person now paid by payment order.
    execSql(db(), QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES (1, 'MERQ'), (2, 'FUNDO')"));
    execSql(db(), QStringLiteral("INSERT INTO tbl_projeto (nome_projeto) VALUES ('BOLSAS')"));
    execSql(db(), QStringLiteral(
                      "INSERT INTO tbl_folha (nome_folha, dtcria_folha, dtprevpag_folha, dtliquid_folha, desc_folha, "
                      "cod_pagador, fechada_folha, cod_projeto, processo_folha, dtini_folha, dtfim_folha, periodo_folha, "
                      "dtPagDef, dtLiquidDef) VALUES ('BOLSAS DE MAIO', '2024-05-01 10:00:00', '2024-05-02 10:00:00', "
                      "'2024-05-02 09:00:00', 'Bolsas do projeto', 2, 1, 1, '23000012345202', '2024-05-01 00:00:00', "
                      "'2024-05-31 00:00:00', 'Maio', '2024-05-05 00:00:00', '2024-05-06 00:00:00')"));
    const int origem = SqlQuery(db(), QStringLiteral("SELECT MAX(cod_folha) FROM tbl_folha")).scalar().toInt();
    execSql(db(), QStringLiteral("INSERT INTO tbl_folhaprojeto (cod_folha, cod_projeto) VALUES (%1, 1)").arg(origem));
    const QString ana = QStringLiteral("11144477735");
    const QString rui = QStringLiteral("52998224725");
    test::PessoaBuilder(ana)
        .nome(QStringLiteral("ANA"))
        .tipo(QStringLiteral("AUTÔNOMO"))
        .formaPagamento(QStringLiteral("01"))
        .banco(QStringLiteral("237"))
        .agencia(QStringLiteral("01234"))
        .conta(QStringLiteral("000000056789"))
        .dacConta(QStringLiteral("7 "))
        .dependentes(2)
        .auxilioAlimentacao(1500000)
        .insert(db());
    test::PessoaBuilder(rui)
        .nome(QStringLiteral("RUI"))
        .tipo(QStringLiteral("AUTÔNOMO"))
        .formaPagamento(QStringLiteral("10"))
        .banco(QStringLiteral("000"))
        .agencia(QStringLiteral("04321"))
        .conta(QStringLiteral("000000011111"))
        .dacConta(QStringLiteral("3 "))
        .dependentes(1)
        .auxilioAlimentacao(700000)
        .insert(db());
    for (const QString &cpf : {ana, rui})
        SqlQuery(db(), QStringLiteral(
                           "INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, salbruto_itemfolha, "
                           "numfalta_itemfolha, descfalta_itemfolha, descir_itemfolha, descsind_itemfolha, "
                           "descprev_itemfolha, salliq_itemfolha, outrodesc_itemfolha, dtprevpag_itemfolha, "
                           "subsir_itemfolha, cod_formapgto, nome_funcao, qtd_funcao, valunidade_funcao, "
                           "valorinss_itemfolha, numdepend_itemfolha, descdepend_itemfolha, descpensao_itemfolha, "
                           "subpensao_itemfolha, numbanco_itemfolha, agencia_itemfolha, conta_itemfolha, "
                           "dacconta_itemfolha, descinss_itemfolha, dtliquid_folha, recebextinss_itemfolha, ArqPag, "
                           "descInssDevolvido, auxilioAlimentacao) VALUES (:f, :c, 'BOLSISTA COTA CAP', 30000000, 2, "
                           "2000000, 3500000, 100000, 200000, 21000000, 300000, '2024-05-02 00:00:00', 25000000, "
                           "'03', 'MONITOR', 3, 10000000, 6000000, 4, 7580000, 900000, 2800000, '341', '00001', "
                           "'000000000001', '1 ', 3300000, '2024-05-02 09:00:00', 500000, 1, 400000, 100000)"))
            .bind({{QStringLiteral("f"), origem}, {QStringLiteral("c"), cpf}})
            .exec();

    TfrmFolhaPag janela(*m_dm, m_ui);
    janela.show();
    QVERIFY(QTest::qWaitForWindowActive(&janela));
    QString dialogo;
    test::whenModalShown([&](QWidget *dialog) {
        const auto fechar = qScopeGuard([dialog] { dialog->close(); });
        const auto rotulos = dialog->findChildren<QLabel *>();
        for (QLabel *rotulo : rotulos)
            dialogo += rotulo->text() + u'\n';
        test::click(dialog, QStringLiteral("OK"));
    });
    QAction *duplicar = nullptr;
    const auto acoes = janela.findChildren<QAction *>();
    for (QAction *acao : acoes) {
        if (acao->text().remove(u'&') == QStringLiteral("Duplicar Folha"))
            duplicar = acao;
    }
    QVERIFY(duplicar);
    duplicar->trigger();
    const int nova = origem + 1;
    QCOMPARE(m_ui.texts(), QStringList{QStringLiteral("Folha duplicada com sucesso. Código da nova folha: %1.").arg(nova)});

    // The sheet.
    const QString novaTexto = QString::number(nova);
    const QList<Promessa> folha{
        {QStringLiteral("cod_folha"), Promessa::Igual, novaTexto, QStringLiteral("numa folha nova, com código próprio")},
        {QStringLiteral("nome_folha"), Promessa::Copiado, {}, QStringLiteral("Copiados da folha: nome")},
        {QStringLiteral("desc_folha"), Promessa::Copiado, {}, QStringLiteral("descrição")},
        {QStringLiteral("cod_pagador"), Promessa::Copiado, {}, QStringLiteral("fonte pagadora")},
        {QStringLiteral("dtcria_folha"), Promessa::Igual, Hoje, QStringLiteral("as datas de criação")},
        {QStringLiteral("dtini_folha"), Promessa::Igual, Hoje, QStringLiteral("inicial, final")},
        {QStringLiteral("dtfim_folha"), Promessa::Igual, Hoje, QStringLiteral("inicial, final")},
        {QStringLiteral("dtprevpag_folha"), Promessa::Igual, Hoje,
         QStringLiteral("de pagamento e de liquidação (a data de hoje)")},
        {QStringLiteral("dtliquid_folha"), Promessa::Igual, Hoje,
         QStringLiteral("de pagamento e de liquidação (a data de hoje)")},
        {QStringLiteral("processo_folha"), Promessa::Igual, QStringLiteral("00000000000000"),
         QStringLiteral("o processo (zeros, a digitar)")},
        {QStringLiteral("periodo_folha"), Promessa::Igual, MesNaoEscolhido,
         QStringLiteral("o mês referência (a escolher)")},
        {QStringLiteral("cod_projeto"), Promessa::Igual, QStringLiteral("0"),
         QStringLiteral("o projeto (nenhum, a associar)")},
        {QStringLiteral("fechada_folha"), Promessa::Igual, QStringLiteral("0"), QStringLiteral("a folha fica aberta")},
        {QStringLiteral("dtPagDef"), Promessa::Vazio, {},
         QStringLiteral("sem datas definitivas de pagamento e de liquidação")},
        {QStringLiteral("dtLiquidDef"), Promessa::Vazio, {},
         QStringLiteral("sem datas definitivas de pagamento e de liquidação")},
    };
    const QString sqlFolha = QStringLiteral("SELECT * FROM tbl_folha WHERE cod_folha = :f");
    comparar(linha(db(), sqlFolha, {{QStringLiteral("f"), nova}}), linha(db(), sqlFolha, {{QStringLiteral("f"), origem}}),
             {}, folha, dialogo);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(SqlQuery(db(), QStringLiteral("SELECT COUNT(*) FROM tbl_folhaprojeto WHERE cod_folha = :f"))
                 .bind(QStringLiteral("f"), nova)
                 .scalar()
                 .toInt(),
             0);
    QVERIFY(dialogo.contains(QStringLiteral("Não são copiados: os itens de pessoas que não estão mais no cadastro "
                                            "pessoal e os projetos da folha.")));

    // The items: amounts from the source item, payment data from the register as it is now,
    // zero bank data for the payment order, the INSS discount and the marks left empty.
    const QString bancarios = QStringLiteral("dados bancários (zerados no pagamento por ordem)");
    const QString funcao = QStringLiteral("a função com quantidade e valor unitário");
    const QString faltas = QStringLiteral("as faltas e seu desconto");
    const QString descontos = QStringLiteral("os descontos sindical, de previdência e outros");
    const QString ir = QStringLiteral("a base e o desconto do IR");
    const QString pensao = QStringLiteral("a base e o desconto da pensão");
    QList<Promessa> itens{
        {QStringLiteral("cod_folha"), Promessa::Igual, novaTexto, QStringLiteral("numa folha nova")},
        {QStringLiteral("cpf_cadpessoal"), Promessa::Copiado, {}, QStringLiteral("Copiados de cada item: a pessoa")},
        {QStringLiteral("salbruto_itemfolha"), Promessa::Copiado, {}, QStringLiteral("o valor bruto")},
        {QStringLiteral("nome_funcao"), Promessa::Copiado, {}, funcao},
        {QStringLiteral("qtd_funcao"), Promessa::Copiado, {}, funcao},
        {QStringLiteral("valunidade_funcao"), Promessa::Copiado, {}, funcao},
        {QStringLiteral("numfalta_itemfolha"), Promessa::Copiado, {}, faltas},
        {QStringLiteral("descfalta_itemfolha"), Promessa::Copiado, {}, faltas},
        {QStringLiteral("descsind_itemfolha"), Promessa::Copiado, {}, descontos},
        {QStringLiteral("descprev_itemfolha"), Promessa::Copiado, {}, descontos},
        {QStringLiteral("outrodesc_itemfolha"), Promessa::Copiado, {}, descontos},
        {QStringLiteral("subsir_itemfolha"), Promessa::Copiado, {}, ir},
        {QStringLiteral("descir_itemfolha"), Promessa::Copiado, {}, ir},
        {QStringLiteral("subpensao_itemfolha"), Promessa::Copiado, {}, pensao},
        {QStringLiteral("descpensao_itemfolha"), Promessa::Copiado, {}, pensao},
        {QStringLiteral("descdepend_itemfolha"), Promessa::Copiado, {}, QStringLiteral("a dedução por dependentes")},
        {QStringLiteral("valorinss_itemfolha"), Promessa::Copiado, {}, QStringLiteral("o INSS da organização")},
        {QStringLiteral("salliq_itemfolha"), Promessa::Copiado, {}, QStringLiteral("e o líquido")},
        {QStringLiteral("cod_tipocadastro"), Promessa::DoCadastro, QStringLiteral("cod_tipocadastro"),
         QStringLiteral("Do cadastro atual de cada pessoa: tipo de cadastro")},
        {QStringLiteral("cod_formapgto"), Promessa::DoCadastro, QStringLiteral("cod_formapgto"),
         QStringLiteral("forma de pagamento")},
        {QStringLiteral("numdepend_itemfolha"), Promessa::DoCadastro, QStringLiteral("numdepend_cadpessoal"),
         QStringLiteral("número de dependentes")},
        {QStringLiteral("auxilioAlimentacao"), Promessa::DoCadastro, QStringLiteral("auxilioAlimentacao"),
         QStringLiteral("auxílio-alimentação")},
        {QStringLiteral("descinss_itemfolha"), Promessa::Vazio, {},
         QStringLiteral("Em branco em cada item: o desconto de INSS")},
        {QStringLiteral("recebextinss_itemfolha"), Promessa::Vazio, {}, QStringLiteral("o INSS recebido de outras fontes")},
        {QStringLiteral("descInssDevolvido"), Promessa::Vazio, {}, QStringLiteral("o INSS devolvido")},
        {QStringLiteral("dtliquid_folha"), Promessa::Vazio, {}, QStringLiteral("a data de liquidação")},
        {QStringLiteral("ArqPag"), Promessa::Vazio, {}, QStringLiteral("a marca do arquivo de pagamento")},
        {QStringLiteral("dtprevpag_itemfolha"), Promessa::Igual, Hoje, QStringLiteral("a data de pagamento é a de hoje")},
    };
    const QString sqlItem = QStringLiteral("SELECT * FROM tbl_itemfolha WHERE cod_folha = :f AND cpf_cadpessoal = :c");
    const QString sqlPessoa = QStringLiteral("SELECT * FROM tbl_cadpessoal WHERE cpf_cadpessoal = :c");
    for (const QString &cpf : {ana, rui}) {
        const bool ordem = cpf == rui;
        QList<Promessa> desta = itens;
        for (const QString &coluna : {QStringLiteral("numbanco"), QStringLiteral("agencia"), QStringLiteral("conta"),
                                      QStringLiteral("dacconta")}) {
            if (ordem) {
                static const QMap<QString, QString> zeros{{QStringLiteral("numbanco"), QStringLiteral("000")},
                                                          {QStringLiteral("agencia"), QStringLiteral("00000")},
                                                          {QStringLiteral("conta"), QStringLiteral("000000000000")},
                                                          {QStringLiteral("dacconta"), QStringLiteral("00")}};
                desta.append({coluna + QStringLiteral("_itemfolha"), Promessa::Igual, zeros.value(coluna), bancarios});
            } else {
                desta.append({coluna + QStringLiteral("_itemfolha"), Promessa::DoCadastro,
                              coluna + QStringLiteral("_cadpessoal"), bancarios});
            }
        }
        comparar(linha(db(), sqlItem, {{QStringLiteral("f"), nova}, {QStringLiteral("c"), cpf}}),
                 linha(db(), sqlItem, {{QStringLiteral("f"), origem}, {QStringLiteral("c"), cpf}}),
                 linha(db(), sqlPessoa, {{QStringLiteral("c"), cpf}}), desta, dialogo);
        if (QTest::currentTestFailed())
            return;
    }

    // The list names the month still to be chosen in words.
    auto *lista = test::fieldNamed<QTableWidget>(&janela, QStringLiteral("Folhas de Pagamento"));
    QVERIFY(lista);
    QCOMPARE(lista->item(lista->currentRow(), 0)->text(), novaTexto);
    QCOMPARE(lista->item(lista->currentRow(), 3)->text(), QStringLiteral("a escolher"));
}

QTEST_MAIN(TestDuplicacaoWindow)
#include "tst_duplicacaowindow.moc"
