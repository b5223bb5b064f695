#include "common/registertypes.h"
#include "payroll/tdmitemfolha.h"
#include "tst_itemfixture.h"

using namespace kelm;
using namespace kelm::test;
using Messages = QList<ScriptedInteraction::Message>;

namespace
{

const QString cpfAna = QStringLiteral("11111111111");
const QString cpfBeto = QStringLiteral("22222222222");
const QString cpfCaio = QStringLiteral("33333333333");

Money reais(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

DadosItem porValor(const QString &tipo, const char *valor)
{
    return DadosItem{tipo, FuncaoNenhuma, Money(), Money(), reais(valor), reais("80")};
}

QString servidorMsg(const QString &nome, bool ehServidor)
{
    return QStringLiteral("A PESSOA:  ") + nome + QStringLiteral("\r\n\r\n") +
           (ehServidor ? QStringLiteral("É \"SERVIDOR\" ATIVO NO BANCO DA ZVT.")
                       : QStringLiteral("NÃO É \"SERVIDOR\" ATIVO NO BANCO DA ZVT.")) +
           QStringLiteral("\r\n\r\nCORRIJA O \"TIPO DE CADASTRO\" DESSA PESSOA ANTES DE CONTINUAR.");
}

} // namespace

class TestItemFolha : public QObject, private ItemFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        setUp();
        m_itens = std::make_unique<TdmItemFolha>(*m_dm, *m_hr, m_ui);
    }
    void cleanup()
    {
        m_itens.reset();
        tearDown();
    }
    void addByValueStoresTheNewItem();
    void addByFunction();
    void paymentFormFollowsTheBank_data();
    void paymentFormFollowsTheBank();
    void duplicateIsRefusedBeforeTheDialog();
    void activeServantRule_data();
    void activeServantRule();
    void unreachableHrStillAdds_data();
    void unreachableHrStillAdds();
    void cancelledDialogChangesNothing();
    void editKeepsWithholdingColumns();
    void editPaymentForm_data();
    void editPaymentForm();
    void removal();
    void closedSheetKeepsItsItems_data();
    void closedSheetKeepsItsItems();
    void listsAndCount();
    void searches();
    void editingModeIsAudited();

private:
    // A dialog that answers with `dados` and remembers what it was opened with.
    TdmItemFolha::DialogoItem dialog(std::optional<DadosItem> dados)
    {
        return [this, dados](const PessoaItem &pessoa, const std::optional<ItemFolha> &item) {
            ++m_dialogs;
            m_dialogPerson = pessoa;
            m_dialogItem = item;
            return dados;
        };
    }

    std::unique_ptr<TdmItemFolha> m_itens;
    int m_dialogs = 0;
    PessoaItem m_dialogPerson;
    std::optional<ItemFolha> m_dialogItem;
};

void TestItemFolha::addByValueStoresTheNewItem()
{
    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::Autonomo);
    m_dialogs = 0;
    QVERIFY(m_itens->adicionar(m_folha, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "1.500,00"))));
    QCOMPARE(m_dialogs, 1);
    QCOMPARE(m_dialogPerson.nome, QStringLiteral("ANA LIMA"));
    QCOMPARE(m_dialogPerson.auxilioAlimentacao, reais("80"));
    QVERIFY(!m_dialogItem);
    QVERIFY(m_ui.messages.isEmpty());

    const auto value = [this](const char *column) { return itemValue(cpfAna, QString::fromLatin1(column)); };
    QCOMPARE(value("cod_tipocadastro").toString(), TipoCadastro::Autonomo);
    QCOMPARE(value("nome_funcao").toString(), FuncaoNenhuma);
    QCOMPARE(value("qtd_funcao").toLongLong(), 0);
    QCOMPARE(value("valunidade_funcao").toLongLong(), 0);
    QCOMPARE(value("salbruto_itemfolha").toLongLong(), 15000000);
    QCOMPARE(value("auxilioAlimentacao").toLongLong(), 800000);
    QCOMPARE(value("dtprevpag_itemfolha").toString(), QStringLiteral("2024-03-05 10:00:00"));
    QCOMPARE(value("dtliquid_folha").toString(), QStringLiteral("2024-03-06 11:00:00"));
    for (const char *zero :
         {"descsind_itemfolha", "descprev_itemfolha", "outrodesc_itemfolha", "numfalta_itemfolha",
          "descfalta_itemfolha", "subsir_itemfolha", "descir_itemfolha", "salliq_itemfolha"}) {
        QVERIFY2(!value(zero).isNull(), zero);
        QVERIFY2(value(zero).toLongLong() == 0, zero);
    }
    for (const char *empty : {"valorinss_itemfolha", "descinss_itemfolha", "recebextinss_itemfolha",
                              "descInssDevolvido", "numdepend_itemfolha", "descpensao_itemfolha"})
        QVERIFY2(value(empty).isNull(), empty);
}

void TestItemFolha::addByFunction()
{
    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::BolsistaCotaCap);
    EntradaItem entrada;
    entrada.tipoCadastro = TipoCadastro::BolsistaCotaCap;
    entrada.metodo = MetodoPagamento::PorFuncao;
    entrada.funcao = QStringLiteral("MONITORIA");
    entrada.quantidade = reais("3");
    entrada.valorUnidade = reais("12,50");
    entrada.total = totalFuncao(entrada.quantidade, entrada.valorUnidade);
    QCOMPARE(entrada.total, reais("37,50"));
    QCOMPARE(verificarItem(entrada, *m_itens->pessoa(cpfAna), true), std::nullopt);

    QVERIFY(m_itens->adicionar(m_folha, cpfAna, dialog(dadosDoItem(entrada))));
    QCOMPARE(itemValue(cpfAna, QStringLiteral("nome_funcao")).toString(), QStringLiteral("MONITORIA"));
    QCOMPARE(itemValue(cpfAna, QStringLiteral("qtd_funcao")).toLongLong(), 30000);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("valunidade_funcao")).toLongLong(), 125000);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("salbruto_itemfolha")).toLongLong(), 375000);
}

void TestItemFolha::paymentFormFollowsTheBank_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("bankData");

    const QStringList pessoa{QString(), QStringLiteral("01234"), QStringLiteral("000000056789"),
                             QStringLiteral("7 ")};
    QTest::newRow("Bradesco") << "237"
                              << "01" << QStringList{QStringLiteral("237"), pessoa[1], pessoa[2], pessoa[3]};
    QTest::newRow("payment order") << "000"
                                   << "10"
                                   << QStringList{QStringLiteral("000"), QStringLiteral("00000"),
                                                  QStringLiteral("000000000000"), QStringLiteral("00")};
    QTest::newRow("Itaú") << "341"
                          << "03" << QStringList{QStringLiteral("341"), pessoa[1], pessoa[2], pessoa[3]};
}

void TestItemFolha::paymentFormFollowsTheBank()
{
    QFETCH(QString, bank);
    QFETCH(QString, form);
    QFETCH(QStringList, bankData);

    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::Autonomo, bank);
    QVERIFY(m_itens->adicionar(m_folha, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "10"))));
    QCOMPARE(itemValue(cpfAna, QStringLiteral("cod_formapgto")).toString(), form);
    const QStringList stored{itemValue(cpfAna, QStringLiteral("numbanco_itemfolha")).toString(),
                             itemValue(cpfAna, QStringLiteral("agencia_itemfolha")).toString(),
                             itemValue(cpfAna, QStringLiteral("conta_itemfolha")).toString(),
                             itemValue(cpfAna, QStringLiteral("dacconta_itemfolha")).toString()};
    QCOMPARE(stored, bankData);
}

void TestItemFolha::duplicateIsRefusedBeforeTheDialog()
{
    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::Autonomo);
    QVERIFY(m_itens->adicionar(m_folha, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "10"))));
    m_dialogs = 0;
    QVERIFY(!m_itens->adicionar(m_folha, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "20"))));
    QCOMPARE(m_dialogs, 0);
    QCOMPARE(m_ui.messages, Messages{erro(QStringLiteral("Item já consta na Folha."))});
    QCOMPARE(itemValue(cpfAna, QStringLiteral("salbruto_itemfolha")).toLongLong(), 100000);

    // The same person goes into another sheet.
    const int outra = insertSheet(QStringLiteral("FOLHA DE ABRIL"));
    QVERIFY(m_itens->adicionar(outra, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "20"))));
    QCOMPARE(itemCount(), 2);
}

void TestItemFolha::activeServantRule_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("inHr");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QString>("message"); // empty: added

    using namespace TipoCadastro;
    const QString nome = QStringLiteral("BETO SOUZA");
    QTest::newRow("servant absent from HR")
        << ServidorSemInssSemIr << false << false << servidorMsg(nome, false);
    QTest::newRow("servant absent, switch on") << ServidorSemInssSemIr << false << true << QString();
    QTest::newRow("servant in HR") << ServidorSemInssComIr << true << false << QString();
    QTest::newRow("active servant registered otherwise")
        << Autonomo << true << false << servidorMsg(nome, true);
    QTest::newRow("active servant registered otherwise, switch on") << Autonomo << true << true << QString();
    QTest::newRow("non servant absent from HR") << Autonomo << false << false << QString();
}

void TestItemFolha::activeServantRule()
{
    QFETCH(QString, type);
    QFETCH(bool, inHr);
    QFETCH(bool, switchOn);
    QFETCH(QString, message);

    insertPerson(cpfBeto, QStringLiteral("BETO SOUZA"), type);
    if (inHr)
        insertServant(cpfBeto);
    setDbRhSwitch(switchOn);
    m_dialogs = 0;

    const bool added = m_itens->adicionar(m_folha, cpfBeto, dialog(porValor(type, "10")));
    QCOMPARE(added, message.isEmpty());
    QCOMPARE(m_dialogs, added ? 1 : 0);
    QCOMPARE(itemCount(), added ? 1 : 0);
    QCOMPARE(m_ui.messages, message.isEmpty() ? Messages{} : Messages{erro(message)});
}

void TestItemFolha::unreachableHrStillAdds_data()
{
    QTest::addColumn<bool>("switchOn");
    QTest::newRow("validation on") << false;
    QTest::newRow("validation off") << true;
}

void TestItemFolha::unreachableHrStillAdds()
{
    QFETCH(bool, switchOn);
    insertPerson(cpfBeto, QStringLiteral("BETO SOUZA"), TipoCadastro::ServidorSemInssSemIr);
    setDbRhSwitch(switchOn);
    UnreachableHr hr;
    TdmItemFolha itens(*m_dm, hr, m_ui);

    QVERIFY(itens.adicionar(m_folha, cpfBeto, dialog(porValor(TipoCadastro::ServidorSemInssSemIr, "10"))));
    QCOMPARE(hr.lookups, 1);
    QCOMPARE(m_ui.messages, Messages{erro(QStringLiteral(
                                "PROBLEMA NA CONEXÃO COM O BANCO DE DADOS DA ZVT!\r\rNÃO FOI POSSÍVEL "
                                "VERIFICAR SE A PESSOA ESTÁ CADASTRADA NO BANCO DE DADOS DA ZVT!\r\r"
                                "(Login timeout expired)"))});
    QCOMPARE(itemCount(), 1);
}

void TestItemFolha::cancelledDialogChangesNothing()
{
    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::Autonomo);
    QVERIFY(!m_itens->adicionar(m_folha, cpfAna, dialog(std::nullopt)));
    QCOMPARE(itemCount(), 0);

    QVERIFY(m_itens->adicionar(m_folha, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "10"))));
    QVERIFY(!m_itens->editar(m_folha, cpfAna, dialog(std::nullopt)));
    QCOMPARE(itemValue(cpfAna, QStringLiteral("salbruto_itemfolha")).toLongLong(), 100000);
    QVERIFY(m_ui.messages.isEmpty());
}

void TestItemFolha::editKeepsWithholdingColumns()
{
    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::Autonomo);
    QVERIFY(m_itens->adicionar(m_folha, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "10"))));
    execSql(db(),
            QStringLiteral("UPDATE tbl_itemfolha SET salliq_itemfolha = 90000, descir_itemfolha = 5000, "
                           "descinss_itemfolha = 5000, subsir_itemfolha = 95000, ArqPag = 1, "
                           "numfalta_itemfolha = 2"));

    DadosItem novo{TipoCadastro::BolsistaCotaCap,
                   QStringLiteral("MONITORIA"),
                   reais("2"),
                   reais("12,50"),
                   reais("25"),
                   reais("99,99")};
    QVERIFY(m_itens->editar(m_folha, cpfAna, dialog(novo)));
    QVERIFY(m_dialogItem);
    QCOMPARE(m_dialogItem->bruto, reais("10"));
    QCOMPARE(m_dialogItem->funcao, FuncaoNenhuma);

    QCOMPARE(
        *m_itens->item(m_folha, cpfAna),
        (ItemFolha{m_folha, cpfAna, TipoCadastro::BolsistaCotaCap, QStringLiteral("MONITORIA"), reais("2"),
                   reais("12,50"), reais("25"), reais("99,99"), QStringLiteral("03"), QStringLiteral("341"),
                   QStringLiteral("01234"), QStringLiteral("000000056789"), QStringLiteral("7 ")}));
    QCOMPARE(itemValue(cpfAna, QStringLiteral("salliq_itemfolha")).toLongLong(), 90000);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("descir_itemfolha")).toLongLong(), 5000);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("descinss_itemfolha")).toLongLong(), 5000);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("subsir_itemfolha")).toLongLong(), 95000);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("ArqPag")).toInt(), 1);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("numfalta_itemfolha")).toInt(), 2);
    QVERIFY(itemValue(cpfAna, QStringLiteral("valorinss_itemfolha")).isNull());
    QCOMPARE(itemValue(cpfAna, QStringLiteral("dtprevpag_itemfolha")).toString(),
             QStringLiteral("2024-03-05 10:00:00"));
}

void TestItemFolha::editPaymentForm_data()
{
    QTest::addColumn<QString>("itemForm");
    QTest::addColumn<QStringList>("expected"); // form, bank, agency, account, check digit

    QTest::newRow("payment order stays")
        << "10"
        << QStringList{QStringLiteral("10"), QStringLiteral("000"), QStringLiteral("00000"),
                       QStringLiteral("000000000000"), QStringLiteral("00")};
    QTest::newRow("others follow the register")
        << "03"
        << QStringList{QStringLiteral("01"), QStringLiteral("237"), QStringLiteral("01234"),
                       QStringLiteral("000000056789"), QStringLiteral("7 ")};
}

void TestItemFolha::editPaymentForm()
{
    QFETCH(QString, itemForm);
    QFETCH(QStringList, expected);

    // The item was made with other bank data; the person is now paid at Bradesco.
    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::Autonomo, QStringLiteral("237"));
    SqlQuery(db(),
             QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                            "nome_funcao, salbruto_itemfolha, cod_formapgto, numbanco_itemfolha, "
                            "agencia_itemfolha, conta_itemfolha, dacconta_itemfolha) VALUES (:f, :c, "
                            "'AUTÔNOMO', 'NENHUMA', 100000, :forma, '104', '00555', '000000000999', '3 ')"))
        .bind({{QStringLiteral("f"), m_folha},
               {QStringLiteral("c"), cpfAna},
               {QStringLiteral("forma"), itemForm}})
        .exec();

    QVERIFY(m_itens->editar(m_folha, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "20"))));
    const ItemFolha item = *m_itens->item(m_folha, cpfAna);
    QCOMPARE((QStringList{item.formaPgto, item.banco, item.agencia, item.conta, item.dacConta}), expected);
    QCOMPARE(item.bruto, reais("20"));
}

void TestItemFolha::removal()
{
    QVERIFY(!m_itens->remover(m_folha, QString()));
    QCOMPARE(m_ui.messages, Messages{simples(QStringLiteral("Folha de Pagamento está vazia."))});

    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::Autonomo);
    QVERIFY(m_itens->adicionar(m_folha, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "10"))));
    m_ui.clear();
    m_ui.confirmAnswers.enqueue(false);
    QVERIFY(!m_itens->remover(m_folha, cpfAna));
    QCOMPARE(itemCount(), 1);
    m_ui.confirmAnswers.enqueue(true);
    QVERIFY(m_itens->remover(m_folha, cpfAna));
    QCOMPARE(itemCount(), 0);
    const Messages question{pergunta(QStringLiteral("Deseja remover esse item?"))};
    QCOMPARE(m_ui.messages, question + question);
}

void TestItemFolha::closedSheetKeepsItsItems_data()
{
    QTest::addColumn<QString>("acao");
    QTest::newRow("add") << QStringLiteral("adicionar");
    QTest::newRow("edit") << QStringLiteral("editar");
    QTest::newRow("remove") << QStringLiteral("remover");
}

// The sheet is closed by another workstation while this one has its items open: no write of
// an item reaches it, whatever the window still shows.
void TestItemFolha::closedSheetKeepsItsItems()
{
    QFETCH(QString, acao);
    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::Autonomo);
    insertPerson(cpfBeto, QStringLiteral("BETO SOUZA"), TipoCadastro::Autonomo);
    QVERIFY(m_itens->adicionar(m_folha, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "10"))));
    QVERIFY(m_itens->item(m_folha, cpfAna));
    withRawConnection(m_folder->databaseFile(), [this](QSqlDatabase &outra) {
        SqlQuery(outra, QStringLiteral("UPDATE tbl_folha SET fechada_folha = 1 WHERE cod_folha = :f"))
            .bind(QStringLiteral("f"), m_folha)
            .exec();
    });
    m_ui.clear();

    Messages esperadas;
    if (acao == QStringLiteral("adicionar")) {
        QVERIFY(!m_itens->adicionar(m_folha, cpfBeto, dialog(porValor(TipoCadastro::Autonomo, "20"))));
    } else if (acao == QStringLiteral("editar")) {
        QVERIFY(!m_itens->editar(m_folha, cpfAna, dialog(porValor(TipoCadastro::Autonomo, "20"))));
    } else {
        m_ui.confirmAnswers.enqueue(true);
        QVERIFY(!m_itens->remover(m_folha, cpfAna));
        esperadas.append(pergunta(QStringLiteral("Deseja remover esse item?")));
    }
    esperadas.append(erro(QStringLiteral("A folha %1 está fechada e seus itens não podem ser alterados. "
                                         "Só um administrador pode reabri-la.")
                              .arg(m_folha)));
    QCOMPARE(m_ui.messages, esperadas);
    QCOMPARE(itemCount(), 1);
    QCOMPARE(itemValue(cpfAna, QStringLiteral("salbruto_itemfolha")).toLongLong(), 100000);
}

void TestItemFolha::listsAndCount()
{
    insertPerson(cpfCaio, QStringLiteral("CAIO ALVES"), TipoCadastro::Autonomo, QStringLiteral("000"));
    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::Autonomo, QStringLiteral("237"));
    insertPerson(cpfBeto, QStringLiteral("BETO SOUZA"), TipoCadastro::Autonomo);
    insertPerson(QStringLiteral("44444444444"), QStringLiteral("ÁUREA DIAS"), TipoCadastro::Autonomo);
    QCOMPARE(m_itens->pessoas().size(), 4);
    QCOMPARE(m_itens->pessoas().first(), (PessoaLinha{cpfAna, QStringLiteral("ANA LIMA")}));

    for (const QString &cpf : {cpfCaio, cpfAna, cpfBeto})
        QVERIFY(m_itens->adicionar(m_folha, cpf, dialog(porValor(TipoCadastro::Autonomo, "10"))));
    QCOMPARE(m_itens->totalItens(m_folha), 3);
    QCOMPARE(textoTotalRegistros(m_itens->totalItens(m_folha)), QStringLiteral("TOTAL:  3  registro(s)."));

    const QList<ParticipanteLinha> participantes = m_itens->participantes(m_folha);
    QCOMPARE(participantes.size(), 3);
    QCOMPARE(participantes.at(0),
             (ParticipanteLinha{cpfAna, QStringLiteral("ANA LIMA"), QStringLiteral("Crédito CC"),
                                QStringLiteral("237"), QStringLiteral("01234"),
                                QStringLiteral("000000056789"), QStringLiteral("7 ")}));
    QCOMPARE(participantes.at(2).nome, QStringLiteral("CAIO ALVES"));
    QCOMPARE(participantes.at(2).formaPgto, QStringLiteral("Ordem Pag."));

    const QList<ItemResumoLinha> resumo = m_itens->itensResumo(m_folha);
    QCOMPARE(resumo.size(), 3);
    QCOMPARE(resumo.at(1).nome, QStringLiteral("BETO SOUZA")); // the short name
    QCOMPARE(resumo.at(1).formaPgto, QStringLiteral("Créd.Outro"));
    QCOMPARE(resumo.at(1).bruto, reais("10"));

    QCOMPARE(m_itens->funcoes().first().nome, FuncaoNenhuma);
    QCOMPARE(m_itens->funcoes().at(1), (FuncaoItem{QStringLiteral("MONITORIA"), reais("12,50")}));
}

void TestItemFolha::searches()
{
    insertPerson(cpfAna, QStringLiteral("ANA LIMA"), TipoCadastro::Autonomo);
    insertPerson(cpfBeto, QStringLiteral("ANA_BETO"), TipoCadastro::Autonomo);
    insertPerson(cpfCaio, QStringLiteral("ÂNGELA REIS"), TipoCadastro::Autonomo);
    QVERIFY(m_itens->adicionar(m_folha, cpfCaio, dialog(porValor(TipoCadastro::Autonomo, "10"))));

    QCOMPARE(m_itens->localizarPessoaPorNome(QStringLiteral("ana")), cpfAna);
    QCOMPARE(m_itens->localizarPessoaPorNome(QStringLiteral("ANA_")), cpfBeto); // "_" taken literally
    QCOMPARE(m_itens->localizarPessoaPorNome(QStringLiteral("angela")), cpfCaio);
    QCOMPARE(m_itens->localizarPessoaPorCpf(QStringLiteral("222.222.222-22")), cpfBeto);
    QVERIFY(m_ui.messages.isEmpty());
    QCOMPARE(m_itens->localizarPessoaPorNome(QStringLiteral("ZÉ")), std::nullopt);
    QCOMPARE(m_itens->localizarPessoaPorCpf(QStringLiteral("999.999.999-99")), std::nullopt);
    QCOMPARE(m_ui.messages, (Messages{informacao(QStringLiteral("Nome não encontrado.")),
                                      informacao(QStringLiteral("CPF não encontrado."))}));

    m_ui.clear();
    QCOMPARE(m_itens->localizarNaFolhaPorNome(m_folha, QStringLiteral("ân")), cpfCaio);
    QCOMPARE(m_itens->localizarNaFolhaPorCpf(m_folha, QStringLiteral("333.333.333-33")), cpfCaio);
    QVERIFY(m_ui.messages.isEmpty());
    QCOMPARE(m_itens->localizarNaFolhaPorNome(m_folha, QStringLiteral("ANA")), std::nullopt);
    QCOMPARE(m_itens->localizarNaFolhaPorCpf(m_folha, cpfAna), std::nullopt);
    QCOMPARE(m_ui.messages, (Messages{erro(QStringLiteral("Nome não encontrado.")),
                                      erro(QStringLiteral("CPF não faz parte da folha."))}));
}

void TestItemFolha::editingModeIsAudited()
{
    QVERIFY(m_itens->registrarModoEdicao(m_folha));
    QCOMPARE(auditRows(*m_dm).last(),
             QStringLiteral("maria | Edição de folha de pagamento; Código da Folha: %1;").arg(m_folha));
    const auto cabecalho = m_itens->cabecalho(m_folha);
    QVERIFY(cabecalho);
    QCOMPARE(cabecalho->nome, QStringLiteral("FOLHA DE MARÇO"));
    QCOMPARE(cabecalho->dtCria, QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
    QCOMPARE(cabecalho->dtPrevPag, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
}

QTEST_GUILESS_MAIN(TestItemFolha)
#include "tst_itemfolha.moc"
