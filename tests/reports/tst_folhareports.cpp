#include "db/sqlquery.h"
#include "fixtures.h"
#include "pessoabuilder.h"
#include "printedreport.h"
#include "reports/comprovantepagamento.h"
#include "reports/folhareportdados.h"
#include "reports/folhareports.h"
#include "reports/reportexport.h"
#include "reports/reportregistry.h"
#include "reports/reportrenderer.h"
#include "scriptedinteraction.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kelm;

namespace
{

const QDateTime PrintMoment(QDate(2010, 4, 2), QTime(9, 15, 0));

const QString CpfAna = QStringLiteral("11144477735");
const QString CpfBruno = QStringLiteral("52998224725");
const QString CpfCarla = QStringLiteral("12345678909");
const QString CpfMaria = QStringLiteral("98765432100");

// Raw amounts as stored: ten-thousandths.
qint64 reais(double value)
{
    return qRound64(value * 10000);
}

void insert(TdmPrincipal &dm, const QString &table, const QVariantMap &columns)
{
    QStringList names;
    QStringList placeholders;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names.append(it.key());
        placeholders.append(QStringLiteral(":p_") + it.key());
    }
    SqlQuery query(dm.connection(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(table, names.join(u','), placeholders.join(u',')));
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        query.bind(QStringLiteral("p_") + it.key(), it.value());
    query.exec();
}

void insertPerson(TdmPrincipal &dm, const QString &cpf, const QString &name, const QString &type,
                  int dependants)
{
    test::PessoaBuilder(cpf)
        .nome(name)
        .tipo(type)
        .numDocInss(QStringLiteral("125000000") + cpf.right(2))
        .dependentes(dependants)
        .rg(QStringLiteral("MG-") + cpf.left(4))
        .orgaoRg(QStringLiteral("SSP"))
        .telefone(QStringLiteral("32211234"))
        .endereco(QStringLiteral("RUA DAS ACACIAS"))
        .numero(QStringLiteral("120"))
        .complemento(QStringLiteral("APTO 302"))
        .formaPagamento(QStringLiteral("03"))
        .docInss(1)
        .insert(dm.connection());
}

struct Sheet {
    bool fechada = false;
    QString liquidacao = QStringLiteral("2010-03-18 09:00:00");
    QString pagamento = QStringLiteral("2010-03-20 10:00:00");
};

int insertSheet(TdmPrincipal &dm, const Sheet &sheet)
{
    insert(dm, QStringLiteral("tbl_folha"),
           {{QStringLiteral("nome_folha"), QStringLiteral("BOLSAS MARÇO")},
            {QStringLiteral("processo_folha"), QStringLiteral("00000000000777")},
            {QStringLiteral("dtcria_folha"), QStringLiteral("2010-03-01 08:00:00")},
            {QStringLiteral("dtini_folha"), QStringLiteral("2010-03-01 00:00:00")},
            {QStringLiteral("dtfim_folha"), QStringLiteral("2010-03-31 00:00:00")},
            {QStringLiteral("periodo_folha"), QStringLiteral("Março/2010")},
            {QStringLiteral("dtprevpag_folha"), sheet.pagamento},
            {QStringLiteral("dtliquid_folha"), sheet.liquidacao},
            {QStringLiteral("fechada_folha"), sheet.fechada ? 1 : 0}});
    return SqlQuery(dm.connection(), QStringLiteral("SELECT MAX(cod_folha) FROM tbl_folha")).scalar().toInt();
}

struct Item {
    QString cpf;
    QString tipo;
    QString funcao = QStringLiteral("NENHUMA");
    double qtd = 0;
    double unidade = 0;
    double bruto = 0;
    double auxilio = 0;
    double inss = 0;
    double ir = 0;
    double liquido = 0;
    QString banco = QStringLiteral("001");
    QString agencia = QStringLiteral("00001");
    QString conta = QStringLiteral("000000000001");
    QString dac = QStringLiteral("0 ");
};

void insertItem(TdmPrincipal &dm, int folha, const Item &item, const Sheet &sheet = {})
{
    insert(dm, QStringLiteral("tbl_itemfolha"),
           {{QStringLiteral("cod_folha"), folha},
            {QStringLiteral("cpf_cadpessoal"), item.cpf},
            {QStringLiteral("cod_tipocadastro"), item.tipo},
            {QStringLiteral("nome_funcao"), item.funcao},
            {QStringLiteral("qtd_funcao"), reais(item.qtd)},
            {QStringLiteral("valunidade_funcao"), reais(item.unidade)},
            {QStringLiteral("salbruto_itemfolha"), reais(item.bruto)},
            {QStringLiteral("auxilioAlimentacao"), reais(item.auxilio)},
            {QStringLiteral("descinss_itemfolha"), reais(item.inss)},
            {QStringLiteral("descir_itemfolha"), reais(item.ir)},
            {QStringLiteral("descprev_itemfolha"), 0},
            {QStringLiteral("descpensao_itemfolha"), 0},
            {QStringLiteral("descInssDevolvido"), 0},
            {QStringLiteral("salliq_itemfolha"), reais(item.liquido)},
            {QStringLiteral("numdepend_itemfolha"), 1},
            {QStringLiteral("numbanco_itemfolha"), item.banco},
            {QStringLiteral("agencia_itemfolha"), item.agencia},
            {QStringLiteral("conta_itemfolha"), item.conta},
            {QStringLiteral("dacconta_itemfolha"), item.dac},
            {QStringLiteral("dtliquid_folha"), sheet.liquidacao},
            {QStringLiteral("dtprevpag_itemfolha"), sheet.pagamento}});
}

// Sheet 1 (open, liquidated 18/03/2010): ANA by value with a pension to MARIA and a receipt
// from another source, BRUNO in MONITORIA paid by payment order, CARLA by value. Sheet 2
// (closed) paid ANA again in March and is paired with sheet 1 in Calculo.
struct Fixture {
    test::TempDataFolder folder;
    std::unique_ptr<TdmPrincipal> dm;
    int folha = 0;
    int outra = 0;

    explicit Fixture(bool fechada = false)
    {
        dm = folder.createDatabase();
        dm->database().pinClock(PrintMoment);
        TdmPrincipal &db = *dm;
        insertPerson(db, CpfAna, QStringLiteral("ANA LIMA"), QStringLiteral("AUTÔNOMO"), 2);
        insertPerson(db, CpfBruno, QStringLiteral("BRUNO COSTA"), QStringLiteral("ESTAGIÁRIO"), 0);
        insertPerson(db, CpfCarla, QStringLiteral("CARLA DIAS"), QStringLiteral("AUTÔNOMO"), 1);
        insert(db, QStringLiteral("tbl_funcao"),
               {{QStringLiteral("cod_funcao"), 7},
                {QStringLiteral("nome_funcao"), QStringLiteral("MONITORIA")},
                {QStringLiteral("valorunidade_funcao"), reais(125)}});
        Sheet sheet;
        sheet.fechada = fechada;
        folha = insertSheet(db, sheet);
        execSql(db.connection(), QStringLiteral("INSERT INTO tbl_projeto (cod_projeto, nome_projeto) VALUES "
                                                "(50, 'BOLSAS'), (51, 'EXTENSÃO')"));
        insert(db, QStringLiteral("tbl_folhaprojeto"),
               {{QStringLiteral("cod_folha"), folha}, {QStringLiteral("cod_projeto"), 50}});
        insert(db, QStringLiteral("tbl_folhaprojeto"),
               {{QStringLiteral("cod_folha"), folha}, {QStringLiteral("cod_projeto"), 51}});

        Item ana{CpfAna, QStringLiteral("AUTÔNOMO")};
        ana.bruto = 1000;
        ana.auxilio = 50;
        ana.inss = 110;
        ana.ir = 15;
        ana.liquido = 775;
        ana.banco = QStringLiteral("237");
        ana.agencia = QStringLiteral("00123");
        ana.conta = QStringLiteral("000045");
        ana.dac = QStringLiteral("7 ");
        insertItem(db, folha, ana);
        Item bruno{CpfBruno, QStringLiteral("ESTAGIÁRIO"), QStringLiteral("MONITORIA"), 3, 125, 375};
        bruno.liquido = 375;
        bruno.banco = QStringLiteral("000");
        bruno.agencia = QStringLiteral("00000");
        bruno.conta = QStringLiteral("000000000000");
        insertItem(db, folha, bruno);
        Item carla{CpfCarla, QStringLiteral("AUTÔNOMO")};
        carla.bruto = 200;
        carla.liquido = 200;
        insertItem(db, folha, carla);

        insert(db, QStringLiteral("tbl_pessoalpensao"),
               {{QStringLiteral("cpf_pessoalpensao"), CpfMaria},
                {QStringLiteral("nome_pessoalpensao"), QStringLiteral("MARIA PENSIONISTA")},
                {QStringLiteral("cpf_cadpessoal"), CpfAna},
                {QStringLiteral("cod_modcalcpensao"), 1},
                {QStringLiteral("percent_pessoalpensao"), reais(30)},
                {QStringLiteral("rg_pessoalpensao"), QStringLiteral("MG-9876")},
                {QStringLiteral("orgaorg_pessoalpensao"), QStringLiteral("PC")}});
        insert(db, QStringLiteral("tbl_itemfolhapensao"),
               {{QStringLiteral("cod_folha"), folha},
                {QStringLiteral("cpf_cadpessoal"), CpfAna},
                {QStringLiteral("cpf_pessoalpensao"), CpfMaria},
                {QStringLiteral("valorpensao_itemfolhapensao"), reais(300)},
                {QStringLiteral("descir_itemfolhapensao"), reais(4.5)},
                {QStringLiteral("liqpensao_temfolhapensao"), reais(295.5)},
                {QStringLiteral("numbanco_itemfolhapensao"), QStringLiteral("104")},
                {QStringLiteral("agencia_itemfolhapensao"), QStringLiteral("00456")},
                {QStringLiteral("conta_itemfolhapensao"), QStringLiteral("000000000789")},
                {QStringLiteral("dacconta_itemfolhapensao"), QStringLiteral("1 ")}});

        // 11% up to 3.000,00 from January; the row of the liquidation day itself is not in force.
        insert(db, QStringLiteral("INSS"),
               {{QStringLiteral("dataVigencia"), QStringLiteral("2010-01-01 00:00:00")},
                {QStringLiteral("aliquotaRecolher"), reais(11)},
                {QStringLiteral("tetoSalarioContribuir"), reais(3000)}});
        insert(db, QStringLiteral("INSS"),
               {{QStringLiteral("dataVigencia"), QStringLiteral("2010-03-18 00:00:00")},
                {QStringLiteral("aliquotaRecolher"), reais(20)},
                {QStringLiteral("tetoSalarioContribuir"), reais(9000)}});
        insert(db, QStringLiteral("tbl_recebextinss"),
               {{QStringLiteral("cpf_cadpessoal"), CpfAna},
                {QStringLiteral("valorreceb_recebeextinss"), reais(3000)},
                {QStringLiteral("descInssExt"), reais(200)},
                {QStringLiteral("dt_recebextinss"), QStringLiteral("2010-03-05 00:00:00")}});
        insert(db, QStringLiteral("tbl_recebextinss"),
               {{QStringLiteral("cpf_cadpessoal"), CpfAna},
                {QStringLiteral("valorreceb_recebeextinss"), reais(2000)},
                {QStringLiteral("descInssExt"), reais(20)},
                {QStringLiteral("dt_recebextinss"), QStringLiteral("2010-03-25 00:00:00")}});
        // Another month: not summed.
        insert(db, QStringLiteral("tbl_recebextinss"),
               {{QStringLiteral("cpf_cadpessoal"), CpfAna},
                {QStringLiteral("valorreceb_recebeextinss"), reais(900)},
                {QStringLiteral("descInssExt"), reais(99)},
                {QStringLiteral("dt_recebextinss"), QStringLiteral("2010-04-05 00:00:00")}});

        Sheet anterior;
        anterior.fechada = true;
        anterior.liquidacao = QStringLiteral("2010-03-10 09:00:00");
        anterior.pagamento = QStringLiteral("2010-03-11 10:00:00");
        outra = insertSheet(db, anterior);
        Item outroPagamento{CpfAna, QStringLiteral("AUTÔNOMO")};
        outroPagamento.bruto = 500;
        outroPagamento.inss = 55;
        outroPagamento.ir = 10;
        insertItem(db, outra, outroPagamento, anterior);
        insert(db, QStringLiteral("Calculo"),
               {{QStringLiteral("codFolhaCalc"), folha}, {QStringLiteral("codFolhaOutro"), outra}});
    }
};

using Printed = test::PrintedReport;

Printed print(const Report &report)
{
    return test::printReport(report);
}

using test::verifyInOrder;

using Builder = Report (*)(TdmPrincipal &, int);

// The four lists of the sheet list's print menu.
const QList<std::pair<const char *, Builder>> &sheetLists()
{
    static const QList<std::pair<const char *, Builder>> builders{{"by type", buildFolhaPorTipoReport},
                                                                  {"by function", buildFolhaPorFuncaoReport},
                                                                  {"by bank", buildFolhaPorBancoReport},
                                                                  {"up to 2011", buildFolhaAte2011Report}};
    return builders;
}

} // namespace

Q_DECLARE_METATYPE(Builder)

class TestFolhaReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listByRegisterType();
    void listByRegisterTypeExportsWithholdingsAndNet();
    void listByFunction_data();
    void listByFunction();
    void functionListHeadingsNameTheItemsMonths();
    void listByBank();
    void listUpTo2011();
    void previewOnlyWhileOpen_data();
    void previewOnlyWhileOpen();
    void emptySubListsKeepTheirHeadings();
    void sheetWithoutItems_data();
    void sheetWithoutItems();
    void printingTwiceGivesTheSameReport_data();
    void printingTwiceGivesTheSameReport();
    void externalInss_data();
    void externalInss();
    void externalInssWithoutRateInForce();
    void statements();
    void emptySheetStatement_data();
    void emptySheetStatement();
    void unknownSheet();
    void commandLineEntries_data();
    void commandLineEntries();
};

// The spreadsheet of the list carries the same columns: ANA's gross, food allowance,
// withholdings and net as the fixture stored them.
void TestFolhaReports::listByRegisterTypeExportsWithholdingsAndNet()
{
    Fixture f;
    const ExportTable table = exportTable(buildFolhaPorTipoReport(*f.dm, f.folha));
    QStringList amounts;
    for (const QString &caption : {QStringLiteral("Bruto"), QStringLiteral("Auxílio Alimentação"),
                                   QStringLiteral("INSS"), QStringLiteral("IR"), QStringLiteral("Líquido")}) {
        const qsizetype column = table.captions.indexOf(caption);
        QVERIFY2(column >= 0, qPrintable(table.captions.join(u'|')));
        for (const QList<ExportCell> &row : table.rows) {
            if (row.contains(ExportCell{ExportCell::Kind::Text, QStringLiteral("ANA LIMA")}))
                amounts.append(row.at(column).amount.toString());
        }
    }
    QCOMPARE(amounts,
             (QStringList{QStringLiteral("1.000,00"), QStringLiteral("50,00"), QStringLiteral("110,00"),
                          QStringLiteral("15,00"), QStringLiteral("775,00")}));
}

void TestFolhaReports::listByRegisterType()
{
    Fixture f;
    const Report report = buildFolhaPorTipoReport(*f.dm, f.folha);
    QCOMPARE(report.orientation, QPageLayout::Landscape);
    // Saved under the sheet's name, as are its receipts.
    QCOMPARE(report.fileName, QStringLiteral("FOLHA DE PAGAMENTO - POR TIPO DE CADASTRO - Folha 00001"));
    QCOMPARE(buildComprovanteReport(*f.dm, f.folha, QString()).fileName,
             QStringLiteral("Comprovante de Pagamento - Folha 00001"));
    QCOMPARE(report.margins.right(), Report::WideRightMargin);
    verifyInOrder(
        print(report).text,
        {
            QStringLiteral("CNPJ: 76.281.935/0002-68"),
            QStringLiteral("FOLHA DE PAGAMENTO - POR TIPO DE CADASTRO"),
            QStringLiteral("Folha: 00001 Processo: 00000000000777"),
            QStringLiteral("PRÉVIA!"),
            QStringLiteral("Dt. início: 01/03/2010 Dt. fim: 31/03/2010 Período: Março/2010"),
            QStringLiteral("Projetos associados à folha: BOLSAS - EXTENSÃO -"),
            QStringLiteral("AUTÔNOMO"),
            QStringLiteral("CPF Nome Doc. INSS Bruto Auxílio Alimentação INSS IR Líquido Nº de dependentes"),
            QStringLiteral("111.444.777-35 ANA LIMA 12500000035 1.000,00 50,00 110,00 15,00 775,00 2"),
            QStringLiteral("123.456.789-09 CARLA DIAS 12500000009 200,00 0,00 0,00 0,00 200,00 1"),
            // 1.000 + 200; 110 + 0; 15 + 0; 775 + 200
            QStringLiteral("Totais do Grupo: Qtd.: 2 1.200,00 50,00 110,00 15,00 975,00"),
            QStringLiteral("ESTAGIÁRIO"),
            QStringLiteral("529.982.247-25 BRUNO COSTA 12500000025 375,00 0,00 0,00 0,00 375,00 0"),
            QStringLiteral("Totais do Grupo: Qtd.: 1 375,00 0,00 0,00 0,00 375,00"),
            QStringLiteral("Totais Gerais: Qtd.: 3 1.575,00 50,00 110,00 15,00 1.350,00"),
            // Sheet 2 (paired in Calculo) liquidated and paid ANA in March.
            QStringLiteral("Contribuições ao INSS de outros pagamentos em : março de 2010"),
            QStringLiteral("CPF Nome Folha Dt. de Liquid. Bruto INSS"),
            QStringLiteral("111.444.777-35 ANA LIMA 00002 10/03/2010 500,00 55,00"),
            QStringLiteral("Totais de outros recebimentos no mês: 500,00 55,00"),
            QStringLiteral("Imposto de Renda retido de outros pagamentos em : março de 2010"),
            QStringLiteral("CPF Nome Folha Dt. de Pgto. Bruto IR"),
            QStringLiteral("111.444.777-35 ANA LIMA 00002 11/03/2010 500,00 10,00"),
            QStringLiteral("Totais de outros recebimentos no mês: 500,00 10,00"),
            QStringLiteral("Pagamento de Descontos de Pensão"),
            QStringLiteral(
                "CPF descontado CPF beneficiário Nome beneficiário Percentual Modalidade de desconto "
                "Bruto IR Líquido"),
            QStringLiteral("111.444.777-35 987.654.321-00 MARIA PENSIONISTA 30,00 Antes 300,00 4,50 295,50"),
            QStringLiteral("Totais de descontos de pensão: 300,00 4,50 295,50"),
            QStringLiteral("Contribuições ao INSS de fontes externas em : março de 2010"),
            QStringLiteral("CPF Nome Valor Bruto INSS"),
            QStringLiteral("111.444.777-35 ANA LIMA 5.000,00 220,00"),
            QStringLiteral("KELM - Sistema de Pagamento"),
            QStringLiteral("Impresso em: 02/04/2010 09:15"),
        });
}

void TestFolhaReports::listByFunction_data()
{
    QTest::addColumn<QString>("funcao");
    QTest::newRow("as registered") << "MONITORIA";
    // The item's function matches the register ignoring case, and sorts so.
    QTest::newRow("other case") << "monitoria";
}

void TestFolhaReports::listByFunction()
{
    QFETCH(QString, funcao);
    Fixture f;
    SqlQuery(f.dm->connection(),
             QStringLiteral("UPDATE tbl_itemfolha SET nome_funcao = :pFuncao WHERE cpf_cadpessoal = :pCpf"))
        .bind({{QStringLiteral("pFuncao"), funcao}, {QStringLiteral("pCpf"), CpfBruno}})
        .exec();
    const Report report = buildFolhaPorFuncaoReport(*f.dm, f.folha);
    verifyInOrder(
        print(report).text,
        {
            QStringLiteral("FOLHA DE PAGAMENTO - POR FUNÇÃO"),
            QStringLiteral("Folha: 00001"),
            QStringLiteral("Função: ") + funcao + QStringLiteral(" Unidade da Função: R$ 125,00"),
            QStringLiteral("CPF Nome Doc INSS Qtd. Função Bruto Auxílio Alimentação Nº de dependentes"),
            QStringLiteral("529.982.247-25 BRUNO COSTA 12500000025 3,00 375,00 0,00 0"),
            QStringLiteral("Totais do Grupo: Qtd.: 1 3,00 375,00 0,00"),
            QStringLiteral("Pagamentos por Valor"),
            QStringLiteral("111.444.777-35 ANA LIMA 12500000035 0,00 1.000,00 50,00 2"),
            QStringLiteral("123.456.789-09 CARLA DIAS 12500000009 0,00 200,00 0,00 1"),
            QStringLiteral("Totais do Grupo: Qtd.: 2 0,00 1.200,00 50,00"),
            QStringLiteral("Totais Gerais: Qtd.: 3 3,00 1.575,00 50,00"),
            QStringLiteral("Contribuições ao INSS de outros pagamentos realizados em : março de 2010"),
            QStringLiteral("Imposto de Renda retido de outros pagamentos realizados em : março de 2010"),
            QStringLiteral("Pagamento de Descontos de Pensão"),
            QStringLiteral("Contribuições ao INSS de fontes externas em : março de 2010"),
        });
    // The function's own name never heads the items paid by value.
    QVERIFY(!print(report).text.contains(QStringLiteral("Função: NENHUMA")));
}

void TestFolhaReports::functionListHeadingsNameTheItemsMonths()
{
    Fixture f;
    // Items liquidated and paid in February on a March sheet: the headings follow the items,
    // the rows still the sheet's own months.
    execSql(f.dm->connection(),
            QStringLiteral("UPDATE tbl_itemfolha SET dtliquid_folha = '2010-02-18 09:00:00', "
                           "dtprevpag_itemfolha = '2010-02-20 10:00:00' WHERE cod_folha = 1"));
    verifyInOrder(
        print(buildFolhaPorFuncaoReport(*f.dm, f.folha)).text,
        {
            QStringLiteral("Contribuições ao INSS de outros pagamentos realizados em : fevereiro de 2010"),
            QStringLiteral("111.444.777-35 ANA LIMA 00002 10/03/2010 500,00 55,00"),
            QStringLiteral("Imposto de Renda retido de outros pagamentos realizados em : fevereiro de 2010"),
            QStringLiteral("111.444.777-35 ANA LIMA 00002 11/03/2010 500,00 10,00"),
            QStringLiteral("Contribuições ao INSS de fontes externas em : março de 2010"),
            QStringLiteral("111.444.777-35 ANA LIMA 5.000,00 220,00"),
        });
}

void TestFolhaReports::listByBank()
{
    Fixture f;
    const QString text = print(buildFolhaPorBancoReport(*f.dm, f.folha)).text;
    verifyInOrder(text, {
                            QStringLiteral("FOLHA DE PAGAMENTO - POR BANCO"),
                            QStringLiteral("Folha: 00001 Processo: 00000000000777"),
                            QStringLiteral("Data de pgto.: 20/03/2010 Data Início: 01/03/2010 Data Fim: "
                                           "31/03/2010 Período: Março/2010"),
                            QStringLiteral("Nome CPF Tipo de Cadastro Identidade Órgão Agência Conta"),
                            // Payment orders come first ("000"), without bank data.
                            QStringLiteral("Ordem de Pagamento"),
                            QStringLiteral("BRUNO COSTA 529.982.247-25 ESTAGIÁRIO MG-5299 SSP"),
                            QStringLiteral("Totais do Grupo: Qtd.: 1"),
                            QStringLiteral("Banco: 001"),
                            QStringLiteral("CARLA DIAS 123.456.789-09 AUTÔNOMO MG-1234 SSP 1 10"),
                            QStringLiteral("Banco: 104"),
                            QStringLiteral("MARIA PENSIONISTA 111.444.777-35 Pensão MG-9876 PC 456 7891"),
                            QStringLiteral("Banco: 237"),
                            QStringLiteral("ANA LIMA 111.444.777-35 AUTÔNOMO MG-1114 SSP 123 457"),
                            QStringLiteral("Totais do Grupo: Qtd.: 1"),
                            QStringLiteral("Totais Gerais: Qtd.: 4"),
                        });
    // No amounts and no sub-lists.
    QVERIFY(!text.contains(QStringLiteral("1.000,00")));
    QVERIFY(!text.contains(QStringLiteral("Pagamento de Descontos de Pensão")));
}

void TestFolhaReports::listUpTo2011()
{
    Fixture f;
    verifyInOrder(
        print(buildFolhaAte2011Report(*f.dm, f.folha)).text,
        {
            QStringLiteral("FOLHA DE PAGAMENTO - POR TIPO DE CADASTRO"),
            QStringLiteral("Dt. de pgto.: 20/03/2010 Dt. de liquid.: 18/03/2010"),
            QStringLiteral("AUTÔNOMO"),
            QStringLiteral("CPF Nome Doc. INSS Bruto Pensão Nº depend. INSS INSS devol. IR Líquido"),
            QStringLiteral("111.444.777-35 ANA LIMA 12500000035 1.000,00 0,00 1 110,00 0,00 15,00 775,00"),
            QStringLiteral("Totais do Grupo: Qtd.: 2 1.200,00 0,00 110,00 0,00 15,00 975,00"),
            QStringLiteral("Totais Gerais: Qtd.: 3 1.575,00 0,00 110,00 0,00 15,00 1.350,00"),
            QStringLiteral("Contribuições ao INSS de fontes externas em : março de 2010"),
            QStringLiteral("CPF Nome Bruto INSS"),
            // 11% of the 3.000,00 ceiling; the 20% row of the liquidation day is not in force.
            QStringLiteral("111.444.777-35 ANA LIMA 5.000,00 330,00"),
        });
}

void TestFolhaReports::previewOnlyWhileOpen_data()
{
    QTest::addColumn<Builder>("builder");
    QTest::addColumn<bool>("fechada");
    for (const auto &[name, builder] : sheetLists()) {
        QTest::addRow("%s, open", name) << builder << false;
        QTest::addRow("%s, closed", name) << builder << true;
    }
}

void TestFolhaReports::previewOnlyWhileOpen()
{
    QFETCH(Builder, builder);
    QFETCH(bool, fechada);
    Fixture f(fechada);
    const QString text = print(builder(*f.dm, f.folha)).text;
    QVERIFY2(text.contains(QStringLiteral("Folha: 00001")), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("PRÉVIA!")), !fechada);
}

void TestFolhaReports::emptySubListsKeepTheirHeadings()
{
    Fixture f;
    // A sheet with one person and nothing around it: no pairing, no pension, no receipt.
    Sheet sheet;
    sheet.liquidacao = QStringLiteral("2010-05-18 09:00:00");
    const int sozinha = insertSheet(*f.dm, sheet);
    Item carla{CpfCarla, QStringLiteral("AUTÔNOMO")};
    carla.bruto = 200;
    insertItem(*f.dm, sozinha, carla, sheet);

    const QString text = print(buildFolhaPorTipoReport(*f.dm, sozinha)).text;
    verifyInOrder(text, {
                            QStringLiteral("Totais Gerais: Qtd.: 1 200,00"),
                            QStringLiteral("Contribuições ao INSS de outros pagamentos em : maio de 2010"),
                            QStringLiteral("Imposto de Renda retido de outros pagamentos em : março de 2010"),
                            QStringLiteral("Pagamento de Descontos de Pensão"),
                            QStringLiteral("Totais de descontos de pensão: 0,00 0,00 0,00"),
                            QStringLiteral("Contribuições ao INSS de fontes externas em : março de 2010"),
                        });
    QVERIFY(!text.contains(QStringLiteral("ANA LIMA")));
    QVERIFY(!text.contains(QStringLiteral("MARIA PENSIONISTA")));
}

void TestFolhaReports::sheetWithoutItems_data()
{
    QTest::addColumn<Builder>("builder");
    QTest::addColumn<QStringList>("expected");
    const QString inss = QStringLiteral("Contribuições ao INSS de outros pagamentos em : março de 2010");
    const QString ir = QStringLiteral("Imposto de Renda retido de outros pagamentos em : março de 2010");
    const QString pensao = QStringLiteral("Totais de descontos de pensão: 0,00 0,00 0,00");
    const QString externos = QStringLiteral("Contribuições ao INSS de fontes externas em : março de 2010");
    QTest::newRow("by type") << Builder(buildFolhaPorTipoReport)
                             << QStringList{QStringLiteral("Totais Gerais: Qtd.: 0 0,00 0,00"), inss, ir,
                                            pensao, externos};
    QTest::newRow("by function")
        << Builder(buildFolhaPorFuncaoReport)
        << QStringList{
               QStringLiteral("Totais Gerais: Qtd.: 0 0,00 0,00 0,00"),
               QStringLiteral("Contribuições ao INSS de outros pagamentos realizados em : março de 2010"),
               QStringLiteral("Imposto de Renda retido de outros pagamentos realizados em : março de 2010"),
               pensao, externos};
    QTest::newRow("by bank") << Builder(buildFolhaPorBancoReport)
                             << QStringList{QStringLiteral("Totais Gerais: Qtd.: 0")};
    QTest::newRow("up to 2011") << Builder(buildFolhaAte2011Report)
                                << QStringList{
                                       QStringLiteral("Totais Gerais: Qtd.: 0 0,00 0,00 0,00 0,00 0,00 0,00"),
                                       inss, ir, pensao, externos};
}

void TestFolhaReports::sheetWithoutItems()
{
    QFETCH(Builder, builder);
    QFETCH(QStringList, expected);
    Fixture f;
    const int vazia = insertSheet(*f.dm, {});
    const Printed printed = print(builder(*f.dm, vazia));
    QCOMPARE(printed.pages, 1);
    verifyInOrder(printed.text,
                  QStringList{QStringLiteral("ORGAO PAGADOR CENTRAL DE VELMORA ARANTES"),
                              QStringLiteral("CNPJ: 76.281.935/0002-68"), QStringLiteral("Folha: 00003")} +
                      expected +
                      QStringList{QStringLiteral("KELM - Sistema de Pagamento"),
                                  QStringLiteral("Impresso em: 02/04/2010 09:15"),
                                  QStringLiteral("Página 1 de 1")});
    QVERIFY(!printed.text.contains(QStringLiteral("ANA LIMA")));
}

void TestFolhaReports::printingTwiceGivesTheSameReport_data()
{
    QTest::addColumn<Builder>("builder");
    for (const auto &[name, builder] : sheetLists())
        QTest::newRow(name) << builder;
}

void TestFolhaReports::printingTwiceGivesTheSameReport()
{
    QFETCH(Builder, builder);
    Fixture f;
    const Printed first = print(builder(*f.dm, f.folha));
    const Printed second = print(builder(*f.dm, f.folha));
    QCOMPARE(second.pages, first.pages);
    QCOMPARE(second.text, first.text);
}

void TestFolhaReports::externalInss_data()
{
    QTest::addColumn<QString>("recebido");
    QTest::addColumn<QString>("aliquota");
    QTest::addColumn<QString>("teto");
    QTest::addColumn<QString>("inss");
    QTest::newRow("above the ceiling") << "5000"
                                       << "11"
                                       << "3000"
                                       << "330.00";
    QTest::newRow("below the ceiling") << "1000"
                                       << "11"
                                       << "3000"
                                       << "110.00";
    QTest::newRow("product cut, not rounded") << "123.456"
                                              << "10"
                                              << "3000"
                                              << "12.34";
    QTest::newRow("nothing received") << "0"
                                      << "11"
                                      << "3000"
                                      << "0.00";
}

void TestFolhaReports::externalInss()
{
    QFETCH(QString, recebido);
    QFETCH(QString, aliquota);
    QFETCH(QString, teto);
    QFETCH(QString, inss);
    const FaixaInss faixa{*Money::parseInvariant(aliquota), *Money::parseInvariant(teto)};
    QCOMPARE(inssSobreRecebimentos(*Money::parseInvariant(recebido), faixa), *Money::parseInvariant(inss));
}

void TestFolhaReports::externalInssWithoutRateInForce()
{
    Fixture f;
    // Liquidated before any row of the INSS table: no rate, nothing owed.
    execSql(f.dm->connection(), QStringLiteral("UPDATE tbl_folha SET dtliquid_folha = '2003-03-18 09:00:00' "
                                               "WHERE cod_folha = 1"));
    QVERIFY(!faixaInssAntesDe(*f.dm, QDate(2003, 3, 18)));
    const QString text = print(buildFolhaAte2011Report(*f.dm, f.folha)).text;
    verifyInOrder(text, {QStringLiteral("Contribuições ao INSS de fontes externas em : março de 2003"),
                         QStringLiteral("111.444.777-35 ANA LIMA 5.000,00 0,00")});
}

void TestFolhaReports::statements()
{
    Fixture f;
    const Printed all = print(buildComprovanteReport(*f.dm, f.folha));
    QCOMPARE(all.pages, 3);
    const QStringList names{QStringLiteral("ANA LIMA"), QStringLiteral("BRUNO COSTA"),
                            QStringLiteral("CARLA DIAS")};
    for (int page = 0; page < 3; ++page) {
        const QString &text = all.pageTexts.at(page);
        QVERIFY2(text.contains(QStringLiteral("Nome: ") + names.at(page)), qPrintable(text));
        for (int other = 0; other < 3; ++other)
            QCOMPARE(text.contains(names.at(other)), other == page);
        QVERIFY(!text.contains(QStringLiteral("Página")));
    }
    verifyInOrder(all.pageTexts.first(),
                  {
                      QStringLiteral("ORGAO PAGADOR CENTRAL DE VELMORA ARANTES"),
                      QStringLiteral("CNPJ: 76.281.935/0002-68"),
                      QStringLiteral("Comprovante de Pagamento"),
                      QStringLiteral("Prestação de Serviços - Pessoa Física"),
                      QStringLiteral("Dados do Prestador de Serviços"),
                      QStringLiteral("Nome: ANA LIMA"),
                      QStringLiteral("CPF: 111.444.777-35"),
                      QStringLiteral("NIT/PIS/PASEP: 12500000035"),
                      QStringLiteral("RG: MG-1114"),
                      QStringLiteral("Telefone: 32211234"),
                      QStringLiteral("Endereço: RUA DAS ACACIAS"),
                      QStringLiteral("Número: 120"),
                      QStringLiteral("Complemento: APTO 302"),
                      QStringLiteral("Dados do Pagamento"),
                      QStringLiteral("Bruto 1.000,00"),
                      QStringLiteral("Retenção para RioPrev 0,00"),
                      QStringLiteral("Retenção para o INSS 110,00"),
                      QStringLiteral("Retenção para o IRPF 15,00"),
                      QStringLiteral("Descontos de Pensão 0,00"),
                      QStringLiteral("Líquido 775,00"),
                      QStringLiteral("Outras informações"),
                      QStringLiteral("Mês de Referência: Março/2010"),
                      QStringLiteral("Competência de retenção para o INSS: março de 2010"),
                      QStringLiteral("As retenções foram recolhidas conforme legislação vigente."),
                      QStringLiteral("KELM - Sistema de Pagamento"),
                      QStringLiteral("Impresso em: 02/04/2010 09:15"),
                  });

    const Printed one = print(buildComprovanteReport(*f.dm, f.folha, CpfBruno));
    QCOMPARE(one.pages, 1);
    QVERIFY(one.text.contains(QStringLiteral("Nome: BRUNO COSTA")));
    QVERIFY(!one.text.contains(QStringLiteral("ANA LIMA")));
}

void TestFolhaReports::emptySheetStatement_data()
{
    QTest::addColumn<bool>("todos");
    QTest::newRow("individual") << false;
    QTest::newRow("all") << true;
}

void TestFolhaReports::emptySheetStatement()
{
    QFETCH(bool, todos);
    Fixture f;
    const int vazia = insertSheet(*f.dm, {});
    test::ScriptedInteraction ui;
    if (todos)
        imprimirTodosComprovantes(*f.dm, ui, vazia);
    else
        imprimirComprovanteIndividual(*f.dm, ui, vazia, QString());
    QCOMPARE(ui.messages,
             (QList<test::ScriptedInteraction::Message>{
                 {QStringLiteral("information"), QStringLiteral("Essa Folha de Pagamento está vazia.")}}));
    QCOMPARE(ui.previews, 0);

    // The same commands on the sheet with items preview at once.
    ui.clear();
    if (todos)
        imprimirTodosComprovantes(*f.dm, ui, f.folha);
    else
        imprimirComprovanteIndividual(*f.dm, ui, f.folha, CpfAna);
    QVERIFY(ui.messages.isEmpty());
    QCOMPARE(ui.previews, 1);
}

void TestFolhaReports::unknownSheet()
{
    Fixture f;
    test::ScriptedInteraction ui;
    imprimirFolhaPorTipo(*f.dm, ui, 99);
    QCOMPARE(ui.messages,
             (QList<test::ScriptedInteraction::Message>{
                 {QStringLiteral("error"), QStringLiteral("Folha de Pagamento 99 não encontrada.")}}));
    QCOMPARE(ui.previews, 0);
}

void TestFolhaReports::commandLineEntries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("records");
    QTest::newRow("folha-tipo") << "folha-tipo" << QString() << TituloFolhaPorTipo << 3;
    QTest::newRow("folha-funcao") << "folha-funcao" << QString() << TituloFolhaPorFuncao << 3;
    // The pension item is a row of its own.
    QTest::newRow("folha-banco") << "folha-banco" << QString() << TituloFolhaPorBanco << 4;
    QTest::newRow("folha-2011") << "folha-2011" << QString() << TituloFolhaAte2011 << 3;
    QTest::newRow("comprovante") << "comprovante" << QString() << TituloComprovante << 3;
    QTest::newRow("comprovante --cpf") << "comprovante"
                                       << "111.444.777-35" << TituloComprovante << 1;
}

void TestFolhaReports::commandLineEntries()
{
    QFETCH(QString, name);
    QFETCH(QString, cpf);
    QFETCH(QString, title);
    QFETCH(int, records);
    Fixture f;
    const ReportDefinition *definition = findReportDefinition(name);
    QVERIFY(definition);
    QHash<QString, QString> values{{QStringLiteral("folha"), QStringLiteral("1")}};
    if (!cpf.isEmpty())
        values.insert(QStringLiteral("cpf"), cpf);
    const Report report = definition->build(*f.dm, ReportArguments(values));
    QCOMPARE(report.title, title);
    QCOMPARE(report.records.size(), records);
    QVERIFY_THROWS_EXCEPTION(ReportInputError, definition->build(*f.dm, ReportArguments()));
}

QTEST_MAIN(TestFolhaReports)
#include "tst_folhareports.moc"
