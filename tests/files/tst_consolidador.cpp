#include "files/consolidador.h"
#include "files/consolidadordados.h"
#include "golden.h"
#include "tst_consolidadorfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace kelm;
using namespace kelm::consolidador;
using test::PessoaItem;
using Message = test::ScriptedInteraction::Message;

namespace
{

using Preparo = std::function<void(test::ConsolidadorFixture &, int folha)>;

Message erro(const QString &text)
{
    return {QStringLiteral("error"), text};
}
Message aviso(const QString &text)
{
    return {QStringLiteral("warning"), text};
}
Message informacao(const QString &text)
{
    return {QStringLiteral("information"), text};
}

const QString CpfJoao = QStringLiteral("10000000000");
const QString CpfOrdemSemBanco = QStringLiteral("10000000001");
const QString CpfAutonomo = QStringLiteral("10000000002");
const QString CpfOrdemComBanco = QStringLiteral("10000000003");
const QString CpfPensionista = QStringLiteral("10000000022");

const QStringList Nomes{
    QStringLiteral("João D'Ávila"),          QStringLiteral("Maria-José da Conceição"),
    QStringLiteral("Ângela O. São Pedro"),   QStringLiteral("Zé (Zezinho) Müller"),
    QStringLiteral("Luíza Brandão; Filha"),  QStringLiteral("Ênio Guimarães, Jr."),
    QStringLiteral("Cecília Çaçapava"),      QStringLiteral("Otávio \"Tavinho\" Noël"),
    QStringLiteral("Íris Piñeiro"),          QStringLiteral("Úrsula Araújo/Souza"),
    QStringLiteral("Raí Trindade"),          QStringLiteral("Ítalo Sá"),
    QStringLiteral("Glória Estefânia"),      QStringLiteral("Benedito Conceição & Filhos"),
    QStringLiteral("Mônica Lúcia Götz"),     QStringLiteral("Inês Peçanha"),
    QStringLiteral("Aurélio Assunção"),      QStringLiteral("Tomé Açaí"),
    QStringLiteral("Fábio Gonçalves"),       QStringLiteral("Heloísa Simões"),
    QStringLiteral("Vinícius Magalhães"),    QStringLiteral("Patrícia Ribeirão"),
    QStringLiteral("Conceição Pensionista"),
};

} // namespace

Q_DECLARE_METATYPE(Preparo)

namespace kelm::test
{
// Readable failures when message lists differ.
char *toString(const ScriptedInteraction::Message &message)
{
    return QTest::toString(message.kind + QStringLiteral(": ") + message.text);
}
} // namespace kelm::test

class TestConsolidador : public QObject, private test::ConsolidadorFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void goldenFiles_data();
    void goldenFiles();
    void detailFields_data();
    void detailFields();
    void sheetListRepeatsSheetsPerProject();
    void division_data();
    void division();
    void tenItemsInThreeFiles();
    void payingAgency_data();
    void payingAgency();
    void stops_data();
    void stops();
    void writeFailureKeepsEarlierFiles();

private:
    // Every register type of the consolidator, payment orders, a pensioner and external
    // receipts, on a sheet linked to both projects.
    int buildGoldenSheet();
    FolhaProjeto folhaProjeto(int folha, int projeto);
    QList<QByteArray> recordsOf(const QString &path);
};

int TestConsolidador::buildGoldenSheet()
{
    const int folha = insertSheet(QStringLiteral("FOLHA DE MARÇO"), 1, {11, 12});
    const QStringList tipos{TipoCadastro::ServidorSemInssComIr,
                            TipoCadastro::ServidorSemInssSemIr,
                            TipoCadastro::Autonomo,
                            TipoCadastro::ResidenteJuridico,
                            TipoCadastro::ResidenteMedico,
                            TipoCadastro::ResidenteAreaSaude,
                            TipoCadastro::BolsistaIsentoIr,
                            TipoCadastro::JxnDiarias,
                            TipoCadastro::BolsistaCotaCap,
                            TipoCadastro::BolsistaAmplaCap,
                            TipoCadastro::BolsistaAmplaGraduacao,
                            TipoCadastro::BolsistaCotaGraduacao,
                            TipoCadastro::BolsistaCotaPosGraduacao,
                            TipoCadastro::BolsistaAmplaPosGraduacao,
                            TipoCadastro::BolsistaGraduacaoAmplaZo,
                            TipoCadastro::BolsistaGraduacaoCotaZo,
                            TipoCadastro::BolsistaPosAmplaZo,
                            TipoCadastro::BolsistaPosCotaZo,
                            TipoCadastro::BolsistaComRetencaoIr,
                            TipoCadastro::Estagiario,
                            TipoCadastro::Internato,
                            TipoCadastro::ResidenteComLiminar,
                            TipoCadastro::Pensionista};
    for (int i = 0; i < tipos.size(); ++i) {
        PessoaItem p;
        p.cpf = QStringLiteral("1%1").arg(i, 10, 10, QLatin1Char('0'));
        p.nome = Nomes.at(i);
        p.tipo = tipos.at(i);
        p.brutoCentavos = 100000 + 12345 * i;
        p.dependentes = i % 4;
        if (i % 2 == 0)
            p.auxilioCentavos = 8000 + i;
        if (i % 3 == 0)
            p.funcao = QStringLiteral("  MONITORIA DE LABORATÓRIO  ");
        switch (i) {
        case 0:
            p.cpfIdentificadorUnico = true;
            p.telefone.clear();
            p.celular = QStringLiteral("999887766");
            p.ddd = QStringLiteral("(41)");
            break;
        case 1: // payment order of a person without a bank
            p.formaPgto = QStringLiteral("10");
            p.bancoCadastro = p.banco = QStringLiteral("000");
            p.agencia = QStringLiteral("00000");
            p.conta = QStringLiteral("000000000000");
            p.dac = QStringLiteral("0 ");
            break;
        case 2:
            p.brutoCentavos = 500000;
            p.matricula = QStringLiteral("12345678901234");
            break;
        case 3: // payment order of a person who keeps a bank in the register
            p.formaPgto = QStringLiteral("10");
            p.bancoCadastro = QStringLiteral("104");
            p.banco = QStringLiteral("000");
            break;
        case 4:
            p.formaPgto = QStringLiteral("01");
            p.bancoCadastro = p.banco = QStringLiteral("237");
            p.agencia = QStringLiteral("03125");
            p.conta = QStringLiteral("000001234567");
            p.dac = QStringLiteral("P ");
            p.numero = QStringLiteral("S/N");
            p.ddd.clear();
            p.telefone.clear();
            break;
        case 22:
            p.cpfPagadorPensao = CpfAutonomo;
            p.tipoPensao = QStringLiteral("A");
            p.brutoCentavos = 120000;
            p.numDocInss = QStringLiteral("00000000000");
            break;
        default:
            break;
        }
        insertItem(folha, p);
    }
    insertReceipt(CpfAutonomo, QStringLiteral("2024-03-01 00:00:00"), 200000, 22000);
    insertReceipt(CpfAutonomo, QStringLiteral("2024-03-31 00:00:00"), 50050, std::nullopt);
    insertReceipt(CpfAutonomo, QStringLiteral("2024-04-01 00:00:00"), 99999, 9999);
    insertReceipt(CpfAutonomo, QStringLiteral("2024-02-29 00:00:00"), 77777, 7777);
    insertReceipt(CpfOrdemComBanco, QStringLiteral("2024-03-15 00:00:00"), 30000, 3300);
    // Another sheet's items and a sheet without a project stay out of the file.
    const int outra = insertSheet(QStringLiteral("OUTRA"), 1, {});
    insertPlainItems(outra, 2);
    return folha;
}

FolhaProjeto TestConsolidador::folhaProjeto(int folha, int projeto)
{
    const auto folhas = folhasComProjeto(db());
    for (const FolhaProjeto &f : folhas)
        if (f.codigo == folha && f.codProjeto == projeto)
            return f;
    return {folha, {}, {}, projeto, {}};
}

QList<QByteArray> TestConsolidador::recordsOf(const QString &path)
{
    QByteArray bytes = readAll(path);
    if (!bytes.endsWith("\r\n"))
        return {};
    bytes.chop(2);
    QList<QByteArray> records = bytes.split('\n');
    for (QByteArray &record : records)
        if (!record.endsWith('\r') && &record != &records.last())
            return {}; // a bare LF
        else if (&record != &records.last())
            record.chop(1);
    return records;
}

void TestConsolidador::goldenFiles_data()
{
    QTest::addColumn<int>("projeto");
    QTest::addColumn<int>("arquivos");
    QTest::addColumn<QString>("golden");
    QTest::newRow("whole sheet, first project") << 11 << 1 << QStringLiteral("consolidador_folha");
    QTest::newRow("divided in three, second project") << 12 << 3 << QStringLiteral("consolidador_dividida");
}

void TestConsolidador::goldenFiles()
{
    QFETCH(int, projeto);
    QFETCH(int, arquivos);
    QFETCH(QString, golden);

    const int folha = buildGoldenSheet();
    m_ui.fileAnswers.enqueue(outPath(QStringLiteral("KELM-FOLHA_1")));
    GeradorConsolidador gerador(*m_dm, m_ui);
    const auto gravados = gerador.gerar(folhaProjeto(folha, projeto), arquivos);
    QVERIFY2(gravados, qPrintable(m_ui.texts().join(u'\n')));
    QCOMPARE(gravados->size(), arquivos);
    // The success text, then every file written, by its full path.
    QStringList linhas{GeradoComSucesso, QString(),
                       arquivos == 1 ? QStringLiteral("Arquivo gravado:")
                                     : QStringLiteral("Arquivos gravados:")};
    for (const QString &gravado : *gravados)
        linhas.append(QDir::toNativeSeparators(gravado));
    QCOMPARE(m_ui.messages, QList<Message>{informacao(linhas.join(u'\r'))});
    QCOMPARE(m_ui.writtenFiles, QList<QStringList>{*gravados});
    QCOMPARE(m_ui.fileDialogKinds.last(), FileKind::Consolidador);

    for (int k = 1; k <= arquivos; ++k) {
        const QString produced =
            outPath(QStringLiteral("KELM-FOLHA_1_%1.TXT").arg(k, 3, 10, QLatin1Char('0')));
        QCOMPARE(gravados->at(k - 1), produced);
        const QByteArray bytes = readAll(produced);
        for (const QByteArray &record : recordsOf(produced))
            QCOMPARE(record.size(), LarguraRegistro);
        KELM_COMPARE_GOLDEN(bytes, QStringLiteral("%1_%2.txt").arg(golden).arg(k, 3, 10, QLatin1Char('0')));
    }
}

void TestConsolidador::detailFields_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<int>("position"); // 1-based, as the layout numbers them
    QTest::addColumn<QString>("expected");

    QTest::newRow("name without accents and punctuation")
        << CpfJoao << 13 << QStringLiteral("JOAO DAVILA").leftJustified(100);
    QTest::newRow("identifier: the CPF when it is unique") << CpfJoao << 616 << CpfJoao;
    QTest::newRow("identifier: the INSS number otherwise")
        << CpfAutonomo << 616 << QStringLiteral("12056789015");
    QTest::newRow("mobile when there is no telephone") << CpfJoao << 443 << QStringLiteral("4199988776");
    QTest::newRow("payment order without bank")
        << CpfOrdemSemBanco << 583 << QStringLiteral("00237000000000 000000000 ");
    QTest::newRow("payment order keeps the register bank")
        << CpfOrdemComBanco << 583 << QStringLiteral("00104000000000 000000000 ");
    QTest::newRow("account at another bank")
        << CpfAutonomo << 583 << QStringLiteral("0034100001234  000567897 ");
    QTest::newRow("receipts of the month summed") << CpfAutonomo << 573 << QStringLiteral("0000022000");
    QTest::newRow("gross of receipts of the month") << CpfAutonomo << 798 << QStringLiteral("0000250050");
    QTest::newRow("no receipts: INSS zeros") << CpfJoao << 573 << QStringLiteral("0000000000");
    QTest::newRow("no receipts: gross zeros") << CpfJoao << 798 << QStringLiteral("0000000000");
    QTest::newRow("registration: characters 11 to 20") << CpfAutonomo << 433 << QStringLiteral("5678901234");
    QTest::newRow("category and function")
        << CpfJoao << 383 << QStringLiteral("01-MONITORIA DE LABORATÓRIO").leftJustified(50);
    QTest::newRow("paying bank, agency with digit, account")
        << CpfJoao << 730 << QStringLiteral("001001236 000000012345678X ");
    QTest::newRow("sheet, project cut to 37")
        << CpfJoao << 635 << QStringLiteral("000001000001-PROJETO DE EXTENSÃO EM SAÚDE COLETIVA");
    QTest::newRow("process from its fifth character") << CpfJoao << 685 << QStringLiteral("23452024  ");
    QTest::newRow("pensioner: no gross in field 16") << CpfPensionista << 553 << QStringLiteral("0000000000");
    QTest::newRow("pensioner: gross and payer")
        << CpfPensionista << 757 << QStringLiteral("0000120000") + CpfAutonomo;
    QTest::newRow("others: no pension") << CpfJoao << 757 << QStringLiteral("000000000000000000000");
    QTest::newRow("month, year, allowance, pension kind, dependants")
        << CpfPensionista << 778 << QStringLiteral("0320240000008022A002");
    QTest::newRow("no allowance, no pension kind")
        << CpfOrdemSemBanco << 784 << QStringLiteral("00000000000001");
}

void TestConsolidador::detailFields()
{
    QFETCH(QString, cpf);
    QFETCH(int, position);
    QFETCH(QString, expected);

    const int folha = buildGoldenSheet();
    const DadosFolha dados = dadosFolha(db(), folhaProjeto(folha, 11));
    for (const LinhaExportacao &linha : linhasExportacao(db(), folha, dados.inicio)) {
        if (linha.cpf != cpf)
            continue;
        const QString record = detalhe(linha, dados);
        QCOMPARE(record.size(), LarguraRegistro);
        QCOMPARE(record.mid(position - 1, expected.size()), expected);
        return;
    }
    QFAIL("person not on the sheet");
}

void TestConsolidador::sheetListRepeatsSheetsPerProject()
{
    const int dupla = insertSheet(QStringLiteral("DUAS"), 1, {12, 11});
    insertSheet(QStringLiteral("SEM PROJETO"), 1, {});
    const int simples = insertSheet(QStringLiteral("UMA"), 1, {12});
    QList<std::pair<int, int>> pares;
    for (const FolhaProjeto &f : folhasComProjeto(db()))
        pares.append({f.codigo, f.codProjeto});
    QCOMPARE(pares, (QList<std::pair<int, int>>{{dupla, 11}, {dupla, 12}, {simples, 12}}));
}

void TestConsolidador::division_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("arquivos");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("10 in 3") << 10 << 3 << QList<int>{3, 3, 4};
    QTest::newRow("10 in 1") << 10 << 1 << QList<int>{10};
    QTest::newRow("10 in 10") << 10 << 10 << QList<int>(10, 1);
    QTest::newRow("7 in 2") << 7 << 2 << QList<int>{3, 4};
    QTest::newRow("more files than records") << 10 << 11 << QList<int>{};
    QTest::newRow("no files") << 10 << 0 << QList<int>{};
}

void TestConsolidador::division()
{
    QFETCH(int, total);
    QFETCH(int, arquivos);
    QFETCH(QList<int>, expected);
    QCOMPARE(divisao(total, arquivos), expected);
}

void TestConsolidador::tenItemsInThreeFiles()
{
    const int folha = insertSheet(QStringLiteral("DEZ"));
    insertPlainItems(folha, 10);
    m_ui.fileAnswers.enqueue(outPath(QStringLiteral("DEZ.TXT")));
    GeradorConsolidador gerador(*m_dm, m_ui);
    QVERIFY(gerador.gerar(folhaProjeto(folha, 11), 3));
    QCOMPARE(outFiles(), (QStringList{QStringLiteral("DEZ_001.TXT"), QStringLiteral("DEZ_002.TXT"),
                                      QStringLiteral("DEZ_003.TXT")}));
    const QList<int> trailers{5, 5, 6};
    QStringList cpfs;
    for (int k = 0; k < 3; ++k) {
        const QList<QByteArray> records = recordsOf(outPath(outFiles().at(k)));
        QCOMPARE(records.size(), trailers.at(k));
        QVERIFY(records.first().startsWith("C224 "));
        QCOMPARE(records.last().left(11),
                 QStringLiteral("R%1").arg(trailers.at(k), 10, 10, QLatin1Char('0')).toLatin1());
        for (const QByteArray &record : records.mid(1, records.size() - 2))
            cpfs.append(QString::fromLatin1(record.mid(1, 11)));
    }
    QStringList sorted = cpfs;
    sorted.sort();
    QCOMPARE(cpfs, sorted);
    QCOMPARE(cpfs.size(), 10);
}

void TestConsolidador::payingAgency_data()
{
    QTest::addColumn<QString>("banco");
    QTest::addColumn<QString>("agencia");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Banco do Brasil 0123")
        << QStringLiteral("001") << QStringLiteral("0123") << QStringLiteral("001236 ");
    QTest::newRow("stored with five digits")
        << QStringLiteral("001") << QStringLiteral("00123") << QStringLiteral("001236 ");
    QTest::newRow("remainder 1 at Banco do Brasil")
        << QStringLiteral("001") << QStringLiteral("0006") << QStringLiteral("00006X ");
    QTest::newRow("Bradesco 3125") << QStringLiteral("237") << QStringLiteral("03125")
                                   << QStringLiteral("031259 ");
    QTest::newRow("remainder 1 at Bradesco")
        << QStringLiteral("237") << QStringLiteral("0006") << QStringLiteral("000060 ");
    QTest::newRow("bank written as a number")
        << QStringLiteral("1") << QStringLiteral("0123") << QStringLiteral("001236 ");
}

void TestConsolidador::payingAgency()
{
    QFETCH(QString, banco);
    QFETCH(QString, agencia);
    QFETCH(QString, expected);
    QCOMPARE(agenciaPagadora({banco, agencia, {}, {}}), expected);
}

void TestConsolidador::stops_data()
{
    QTest::addColumn<Preparo>("preparo");
    QTest::addColumn<int>("pagador");
    QTest::addColumn<int>("arquivos");
    QTest::addColumn<bool>("escolheArquivo"); // the save dialog is reached and a file chosen in it
    QTest::addColumn<QList<Message>>("expected");

    const auto plain = [](int count) {
        return [count](test::ConsolidadorFixture &f, int folha) {
            static_cast<TestConsolidador &>(f).insertPlainItems(folha, count);
        };
    };
    const auto comPessoa = [](PessoaItem p) {
        return [p](test::ConsolidadorFixture &f, int folha) {
            static_cast<TestConsolidador &>(f).insertPlainItems(folha, 2);
            static_cast<TestConsolidador &>(f).insertItem(folha, p);
        };
    };
    PessoaItem pensionista;
    pensionista.cpf = QStringLiteral("20000000001");
    pensionista.nome = QStringLiteral("Ana Pensão");
    pensionista.tipo = TipoCadastro::Pensionista;
    pensionista.cpfPagadorPensao = QStringLiteral("90000000001"); // PESSOA 1, gross 1.500,00
    pensionista.brutoCentavos = 150000;

    PessoaItem semPagador = pensionista;
    semPagador.cpfPagadorPensao = QStringLiteral("30000000000");
    PessoaItem tipoErrado;
    tipoErrado.cpf = QStringLiteral("20000000002");
    tipoErrado.nome = QStringLiteral("Carlos Tipo");
    tipoErrado.tipo = QStringLiteral("Autônomo");
    PessoaItem funcaoLonga = tipoErrado;
    funcaoLonga.tipo = TipoCadastro::Autonomo;
    funcaoLonga.funcao = QStringLiteral("COORDENAÇÃO DE PROJETOS DE EXTENSÃO UNIVERSITÁRIA");
    PessoaItem brutoEnorme = funcaoLonga;
    brutoEnorme.funcao = QStringLiteral("PLANTÃO");
    brutoEnorme.brutoCentavos = 10000000000LL; // 100.000.000,00: eleven digits in cents
    PessoaItem brutoNegativo = funcaoLonga;
    brutoNegativo.funcao = QStringLiteral("PLANTÃO");
    brutoNegativo.brutoCentavos = -123456; // a sign has no place in a digits-only field
    PessoaItem auxilioNegativo = brutoNegativo;
    auxilioNegativo.brutoCentavos = 150000;
    auxilioNegativo.auxilioCentavos = -5;

    // No items and the pension checks stop before the save dialog.
    QTest::newRow("no items") << Preparo(plain(0)) << 1 << 1 << false
                              << QList<Message>{aviso(FolhaSemRegistros)};
    QTest::newRow("save dialog cancelled")
        << Preparo(plain(3)) << 1 << 1 << false << QList<Message>{aviso(GeracaoCancelada)};
    QTest::newRow("more files than items")
        << Preparo(plain(3)) << 1 << 4 << true << QList<Message>{erro(ArquivosDemais)};
    QTest::newRow("pensioner's payer not on the sheet")
        << Preparo(comPessoa(semPagador)) << 1 << 1 << false
        << QList<Message>{
               erro(QStringLiteral("O Pagador do Pensionista Ana Pensão não está na Folha! O arquivo "
                                   "não poderá ser gerado!"))};
    QTest::newRow("pensioner's gross equals the payer's")
        << Preparo(comPessoa(pensionista)) << 1 << 1 << false
        << QList<Message>{
               erro(QStringLiteral("O valor de pagamento do Pensionista Ana Pensão é maior ou igual ao "
                                   "do Pagador da pensão! O arquivo não poderá ser gerado!"))};
    QTest::newRow("register type in mixed case")
        << Preparo(comPessoa(tipoErrado)) << 1 << 1 << true
        << QList<Message>{
               erro(QStringLiteral("O TIPO DE CADASTRO PARA <Carlos Tipo> NÃO ESTÁ CORRETO! ENTRE EM "
                                   "FOLHA DE PAGAMENTO E CORRIJA!"))};
    QTest::newRow("paying bank other than 001 and 237")
        << Preparo(plain(2)) << 2 << 1 << true << QList<Message>{erro(BancoPagadorErrado)};
    QTest::newRow("function longer than its field")
        << Preparo(comPessoa(funcaoLonga)) << 1 << 1 << true
        << QList<Message>{erro(QStringLiteral(
               "O campo \"Função\" de Carlos Tipo (CPF 20000000002) tem 49 caracteres, mais que os 47 do "
               "leiaute: "
               "\"COORDENAÇÃO DE PROJETOS DE EXTENSÃO UNIVERSITÁRIA\". O arquivo não poderá ser gerado!"))};
    QTest::newRow("gross wider than its field")
        << Preparo(comPessoa(brutoEnorme)) << 1 << 3 << true
        << QList<Message>{erro(QStringLiteral("O campo \"Salário Bruto\" de Carlos Tipo (CPF 20000000002) "
                                              "tem 11 caracteres, mais que os 10 do "
                                              "leiaute: \"10000000000\". O arquivo não poderá ser gerado!"))};
    QTest::newRow("negative gross") << Preparo(comPessoa(brutoNegativo)) << 1 << 1 << true
                                    << QList<Message>{erro(QStringLiteral(
                                           "O campo \"Salário Bruto\" de Carlos Tipo (CPF 20000000002) é "
                                           "negativo (-1.234,56): o leiaute só aceita valores positivos. O "
                                           "arquivo não poderá ser gerado!"))};
    QTest::newRow("negative allowance")
        << Preparo(comPessoa(auxilioNegativo)) << 1 << 1 << true
        << QList<Message>{
               erro(QStringLiteral("O campo \"Auxílio Alimentação\" de Carlos Tipo (CPF 20000000002) "
                                   "é negativo (-0,05): o leiaute só aceita valores positivos. O "
                                   "arquivo não poderá ser gerado!"))};
}

void TestConsolidador::stops()
{
    QFETCH(Preparo, preparo);
    QFETCH(int, pagador);
    QFETCH(int, arquivos);
    QFETCH(bool, escolheArquivo);
    QFETCH(QList<Message>, expected);

    const int folha = insertSheet(QStringLiteral("FOLHA"), pagador);
    preparo(*this, folha);
    if (escolheArquivo)
        m_ui.fileAnswers.enqueue(outPath(QStringLiteral("SAIDA")));
    GeradorConsolidador gerador(*m_dm, m_ui);
    QVERIFY(!gerador.gerar(folhaProjeto(folha, 11), arquivos));
    QCOMPARE(m_ui.messages, expected);
    QCOMPARE(outFiles(), QStringList{});
}

void TestConsolidador::writeFailureKeepsEarlierFiles()
{
    const int folha = insertSheet(QStringLiteral("FOLHA"));
    insertPlainItems(folha, 4);
    // The second file's name is taken by a folder, so only the first can be written.
    QVERIFY(QDir(m_out->path()).mkdir(QStringLiteral("SAIDA_002.TXT")));
    m_ui.fileAnswers.enqueue(outPath(QStringLiteral("SAIDA")));
    GeradorConsolidador gerador(*m_dm, m_ui);
    QVERIFY(!gerador.gerar(folhaProjeto(folha, 11), 2));
    QCOMPARE(m_ui.messages.size(), 1);
    QCOMPARE(m_ui.messages.first().kind, QStringLiteral("error"));
    QVERIFY2(m_ui.messages.first().text.startsWith(ErroGravacao), qPrintable(m_ui.messages.first().text));
    QCOMPARE(outFiles(), QStringList{QStringLiteral("SAIDA_001.TXT")});
    QCOMPARE(recordsOf(outPath(QStringLiteral("SAIDA_001.TXT"))).size(), 4);
}

QTEST_GUILESS_MAIN(TestConsolidador)
#include "tst_consolidador.moc"
