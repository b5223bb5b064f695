// The consolidator writes most records straight as bytes and the rest through the general
// builder. Both must give the same record for every row: random rows with every kind of
// character, blank, sign, amount and register type are built both ways and compared.
#include "files/consolidadordados.h"
#include "files/consolidadorlinhas.h"
#include "files/fixedwidth.h"
#include "tst_consolidadorfixture.h"

#include <QRandomGenerator>
#include <QTest>

using namespace kelm;
using namespace kelm::consolidador;
using test::PessoaItem;

namespace
{

// Each entry has the same chance of being drawn. Pensionista is listed twice, so it comes up in
// about 2 of 15 rows and each other entry in 1 of 15. The empty QString gives rows with no
// register type at all.
const QStringList Tipos{TipoCadastro::ServidorSemInssComIr,
                        TipoCadastro::ServidorSemInssSemIr,
                        TipoCadastro::Autonomo,
                        TipoCadastro::ResidenteJuridico,
                        TipoCadastro::ResidenteMedico,
                        TipoCadastro::BolsistaIsentoIr,
                        TipoCadastro::JxnDiarias,
                        TipoCadastro::BolsistaPosCotaZo,
                        TipoCadastro::BolsistaComRetencaoIr,
                        TipoCadastro::Estagiario,
                        TipoCadastro::ResidenteComLiminar,
                        TipoCadastro::Pensionista,
                        TipoCadastro::Pensionista,
                        QStringLiteral("AUTONOMO"), // not a type: the export stops on it
                        QString()};

// Random text drawn mostly from what clerks type, now and then from what they should not.
class Gerador
{
public:
    // The seed comes from the data row, so a row draws the same people on every run and any
    // mismatch it reports can be reproduced.
    explicit Gerador(quint32 semente)
        : m_aleatorio(semente)
    {
    }

    // Returns a value from 0 to limite - 1. chance builds on it: chance(985) is true when the draw
    // out of 1000 is 0 to 984, so 98.5% of the time.
    int ate(int limite) { return int(m_aleatorio.bounded(limite)); }
    bool chance(int porMil) { return ate(1000) < porMil; }

    // Mostly text that fits a field of `largura`, now and then longer.
    QString texto(int largura = 10)
    {
        // There are three tiers of length. 98.5% of the time it is 0 to largura characters; of the
        // rest, one in ten is up to 299 and the others up to 2 * largura + 3. With largura 10 that
        // is mostly 0 to 10 characters, rarely up to 23 and very rarely up to 299.
        const int tamanho = chance(985) ? ate(largura + 1) : chance(100) ? ate(300) : ate(2 * largura + 4);
        QString resultado;
        for (int i = 0; i < tamanho; ++i)
            resultado += caractere();
        return resultado;
    }

    // Gives exactly quantos decimal digits, each from 0 to 9, so zero gives an empty string.
    QString digitos(int quantos)
    {
        QString resultado;
        for (int i = 0; i < quantos; ++i)
            resultado += QChar(u'0' + ate(10));
        return resultado;
    }

    // Amounts in ten-thousandths: small, negative, fractional cents and too large for the field.
    qint64 valor()
    {
        // One draw in a hundred is a whole multiple of 10,000,000 ten-thousandths, up to 999,999
        // of them, which is just under R$ 1,000,000,000. Other draws go up to 1,999,999,999, just
        // under R$ 200,000. These need not be multiples of 100, so most carry fractions of a cent,
        // and one in ten of them is negated.
        if (chance(10))
            return qint64(m_aleatorio.bounded(1000000)) * 10000000;
        const qint64 v = qint64(m_aleatorio.bounded(2000000000));
        return chance(100) ? -v : v;
    }

private:
    QChar caractere()
    {
        // '0' appears four times among the 13 characters, so it makes up 4 of every 13 digit
        // draws.
        static const QString Digitos = QStringLiteral("0000123456789");
        static const QString Letras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        static const QString Sinais = QStringLiteral("'\"!@#$%¨&*()-_=+´`[{]}~^<,>.:;?/\\|ªº§¬");
        // Three of the six blanks are plain spaces; the others are a tab, a newline and a
        // non-breaking space.
        static const QString Brancos = QStringLiteral("   \t\n\u00A0");
        static const QString Acentos = QStringLiteral("ÁÉÍÓÚÂÊÔÃÕÇáéíóúâêôãõçàèÀÈüÜñÑßÿµ×÷¿¡");
        // Outside plain Latin-1: the euro (a Windows-1252 byte), a C1 control, letters of no code page.
        static const QString Outros = QStringLiteral("€\u0085\u0100\u4E2D\u0152");
        // A draw out of 1000 picks the source: 30% letters, 25% digits, 15% blanks, 15% signs,
        // 14.7% accented letters and 0.3% (draws 997 to 999) characters outside plain Latin-1.
        const int sorteio = ate(1000);
        const QString &fonte = sorteio < 300   ? Letras
                               : sorteio < 550 ? Digitos
                               : sorteio < 700 ? Brancos
                               : sorteio < 850 ? Sinais
                               : sorteio < 997 ? Acentos
                                               : Outros;
        // The pick is uniform within the chosen source, so a character listed more than once
        // weighs more.
        return fonte.at(ate(int(fonte.size())));
    }

    // Every draw comes from this one generator in call order. Adding, removing or reordering any
    // draw changes every later row for the same seed.
    QRandomGenerator m_aleatorio;
};

// Builds row indice. cpfsNaFolha holds the CPFs of rows already built, so a pension payer can
// point at someone earlier in the same sheet.
PessoaItem pessoaAleatoria(Gerador &g, int indice, const QStringList &cpfsNaFolha)
{
    PessoaItem p;
    // CPFs are unique: a counter, now and then with something after it.
    p.cpf = QStringLiteral("%1").arg(indice, 11, 10, QLatin1Char('0'));
    if (g.chance(50))
        p.cpf += g.chance(500) ? QStringLiteral(" ") : g.texto();
    p.nome = g.texto(100);
    p.tipo = Tipos.at(g.ate(int(Tipos.size())));
    p.funcao = g.texto(47);
    const QStringList formas{QStringLiteral("10"), QStringLiteral(" 10 "), QStringLiteral("03"),
                             QStringLiteral("01"), QString()};
    // Besides the plain codes, the list has a padded " 10 " and an empty form of payment.
    p.formaPgto = formas.at(g.ate(int(formas.size())));
    // Numeric fields are digits 90% of the time, usually 0 to digitos of them and 5% of the time
    // up to digitos + 3, which is too long. The other 10% is free text of that width. So
    // numerico(3) mostly gives 0 to 3 digits and sometimes up to 6.
    const auto numerico = [&g](int digitos) {
        return g.chance(900) ? g.digitos(g.ate(digitos + (g.chance(950) ? 1 : 4))) : g.texto(digitos);
    };
    // Each bank field is "000" 20% of the time, drawn independently of the other.
    p.banco = g.chance(200) ? QStringLiteral("000") : numerico(3);
    p.bancoCadastro = g.chance(200) ? QStringLiteral("000") : numerico(3);
    p.agencia = numerico(5);
    p.conta = numerico(12);
    // 70% of the time this is one digit followed by a blank, such as "7 ".
    p.dac = g.chance(700) ? g.digitos(1) + QLatin1Char(' ') : g.texto(2);
    p.matricula = numerico(g.chance(100) ? 25 : 8);
    p.numDocInss = numerico(11);
    p.endereco = g.texto(100);
    p.numero = g.texto(10);
    p.complemento = g.texto(50);
    p.bairro = g.texto(50);
    p.cidade = g.texto(50);
    p.uf = g.chance(800) ? QStringLiteral("PR") : g.texto(2);
    p.cep = numerico(8);
    // mid(0), mid(1) or mid(2) of "(041)" gives "(041)", "041)" or "41)". The other 30% is text up
    // to 3 wide.
    p.ddd = g.chance(700) ? QStringLiteral("(041)").mid(g.ate(3)) : g.texto(3);
    p.telefone = g.chance(300) ? QString() : numerico(8);
    p.celular = numerico(9);
    p.rg = g.texto(20);
    p.orgaoRg = g.texto(15);
    // The first row always gets random text because the list is still empty. Later rows get an
    // earlier CPF with a leading blank 70% of the time.
    p.cpfPagadorPensao = !cpfsNaFolha.isEmpty() && g.chance(700)
                             ? QLatin1Char(' ') + cpfsNaFolha.at(g.ate(int(cpfsNaFolha.size())))
                             : g.texto();
    p.tipoPensao = g.chance(500) ? QString() : g.texto(1);
    // 5% of rows get 0 to -4 dependents. Of the rest, 1% draw up to 4999 and the others 0 to 11.
    p.dependentes = g.chance(50) ? -g.ate(5) : g.ate(g.chance(10) ? 5000 : 12);
    p.cpfIdentificadorUnico = g.chance(300);
    return p;
}

} // namespace

// Needed so ContaPagadora can be a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(ContaPagadora)

class TestConsolidadorLatin1 : public QObject, private test::ConsolidadorFixture
{
    Q_OBJECT

private Q_SLOTS:
    // QTest calls init before and cleanup after the test function for each data row, so every seed
    // starts from the fixture's setUp state.
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void bothBuildersGiveTheSameRecord_data();
    void bothBuildersGiveTheSameRecord();
};

void TestConsolidadorLatin1::bothBuildersGiveTheSameRecord_data()
{
    // diretoPossivel says whether the direct writer is expected to take any row for this process,
    // project and payer.
    QTest::addColumn<quint32>("semente");
    QTest::addColumn<QString>("processo");
    QTest::addColumn<QString>("projeto");
    QTest::addColumn<ContaPagadora>("pagadora");
    QTest::addColumn<bool>("diretoPossivel");

    const ContaPagadora bb{QStringLiteral("001"), QStringLiteral("0123"), QStringLiteral("00012345678"),
                           QStringLiteral("X")};
    const ContaPagadora bradesco{QStringLiteral("237"), QStringLiteral("03125"), QStringLiteral("000987654"),
                                 QStringLiteral("2")};
    const ContaPagadora itau{QStringLiteral("341"), QStringLiteral("0123"), QStringLiteral("1"),
                             QStringLiteral("1")};
    QTest::newRow("payer at 001") << 1u << QStringLiteral("0001.2345/2024") << QStringLiteral("PROJETO") << bb
                                  << true;
    QTest::newRow("payer at 237, project with accents")
        << 2u << QStringLiteral("0001.2345/2024")
        << QStringLiteral("  PROJETO DE EXTENSÃO EM SAÚDE COLETIVA DA REGIÃO NORTE") << bradesco << true;
    // Each of the last three rows breaks something the whole sheet shares: a process too long for
    // its field, a project containing the euro sign, or a payer at bank 341. No row of theirs may
    // be written directly.
    QTest::newRow("process too long for its field")
        << 3u << QStringLiteral("0001.2345.6789.0123/2024") << QStringLiteral("P") << bb << false;
    QTest::newRow("project outside Latin-1")
        << 4u << QStringLiteral("0001.2345/2024") << QStringLiteral("PROJETO €") << bb << false;
    QTest::newRow("wrong paying bank: every record stops")
        << 5u << QStringLiteral("0001.2345/2024") << QStringLiteral("PROJETO") << itau << false;
}

void TestConsolidadorLatin1::bothBuildersGiveTheSameRecord()
{
    QFETCH(quint32, semente);
    QFETCH(QString, processo);
    QFETCH(QString, projeto);
    QFETCH(ContaPagadora, pagadora);
    QFETCH(bool, diretoPossivel);

    constexpr int Itens = 1500;
    const int folha = insertSheet(QStringLiteral("ALEATÓRIA"));
    Gerador g(semente);
    QStringList cpfs;
    {
        // All inserts and amount updates are committed together at the end of the block.
        Transaction transaction(db());
        for (int i = 0; i < Itens; ++i) {
            const PessoaItem p = pessoaAleatoria(g, i, cpfs);
            insertItem(folha, p);
            // Appended only after the row is built, so a row can name only earlier rows as its
            // pension payer.
            cpfs.append(p.cpf);
            // Amounts with fractions of a cent, negative and too large, straight in storage form.
            SqlQuery(db(), QStringLiteral("UPDATE tbl_itemfolha SET salbruto_itemfolha = :pBruto, "
                                          "auxilioAlimentacao = :pAuxilio WHERE cpf_cadpessoal = :pCpf"))
                .bind({{QStringLiteral("pBruto"), g.valor()},
                       {QStringLiteral("pAuxilio"), g.chance(300) ? QVariant() : QVariant(g.valor())},
                       {QStringLiteral("pCpf"), p.cpf}})
                .exec();
            // One row in five gets a receipt. Its amounts are valor() divided by 100, and the
            // second amount is absent half the time.
            if (g.chance(200))
                insertReceipt(p.cpf, QStringLiteral("2024-03-10 00:00:00"), g.valor() / 100,
                              g.chance(500) ? std::optional<qint64>(g.valor() / 100) : std::nullopt);
        }
        transaction.commit();
    }

    const DadosFolha dados{FolhaProjeto{folha, QStringLiteral("ALEATÓRIA"), processo, 11, projeto}, processo,
                           QDate(2024, 3, 1), pagadora};
    const DetalhesDaFolha detalhes(dados);
    const LinhasDaFolha linhas = LinhasDaFolha::ler(db(), folha, dados.inicio);
    // Every inserted item must come back as exactly one line.
    QCOMPARE(int(linhas.size()), Itens);

    int diretos = 0;
    int gerais = 0;
    // One buffer of LarguraRegistro bytes is reused for every row. detalheLatin1 writes into it,
    // and the whole buffer is compared with the general record.
    QByteArray direto(LarguraRegistro, '\0');
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const LinhaExportacao linha = linhas.linha(i);
        std::optional<QByteArray> geral;
        // If the general builder refuses a row, either by stopping the export or because a field
        // is too wide, geral stays empty and the row is not counted in gerais.
        try {
            geral = toWindows1252(detalhes.detalhe(linha), linha.nome);
        } catch (const ParadaConsolidador &) {
        } catch (const RecordWidthError &) {
        }
        if (geral)
            ++gerais;
        // A false result means the direct writer declined the row, which is allowed; only rows it
        // did write are checked.
        if (!detalhes.detalheLatin1(linhas, i, direto.data()))
            continue;
        ++diretos;
        // The direct writer must never accept a row the general builder refuses, and must give
        // exactly the same bytes.
        if (!geral)
            QFAIL(qPrintable(QStringLiteral("written directly, stops in general: %1").arg(linha.cpf)));
        if (direto != *geral)
            QFAIL(qPrintable(QStringLiteral("row %1 (%2):\n%3\n%4")
                                 .arg(i)
                                 .arg(linha.cpf, QString::fromLatin1(direto), QString::fromLatin1(*geral))));
    }
    // The comparison means something only if both builders were used.
    const QString contagem = QStringLiteral("%1 written directly of %2").arg(diretos).arg(gerais);
    // Out of 1500 rows, more than 200 must be written directly, and fewer than the general builder
    // produced, so both paths run. Rows sharing a broken process, project or payer must have no
    // direct rows at all.
    if (diretoPossivel) {
        QVERIFY2(diretos > 200, qPrintable(contagem));
        QVERIFY2(diretos < gerais, qPrintable(contagem));
    } else {
        QCOMPARE(diretos, 0);
    }
}

QTEST_GUILESS_MAIN(TestConsolidadorLatin1)
#include "tst_consolidadorlatin1.moc"
