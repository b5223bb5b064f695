#include "imports/importacaoplanilha.h"
#include "imports/leitorplanilha.h"
#include "imports/planilhaxls.h"
#include "xlsfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;

class TstPlanilhaXls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textoDoNumero_data();
    void textoDoNumero();
    void colunasPorTitulo();
    void caminhoLongoDemais();
    void danificadoNaoDerrubaOPrograma();
    void celulaLongaDemais();
    void umByteTrocadoNaoECelulaLonga_data();
    void umByteTrocadoNaoECelulaLonga();
    void leitorAusente();
};

namespace
{

QString erroAoLer(const QString &caminho)
{
    try {
        lerPlanilhaImportacao(caminho, QStringList{u"NOME"_s});
    } catch (const PlanilhaErro &erro) {
        return erro.message();
    }
    return {};
}

} // namespace

void TstPlanilhaXls::textoDoNumero_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");

    QTest::newRow("CPF typed as a number") << 12345678909.0 << u"12345678909"_s;
    QTest::newRow("whole number") << 237.0 << u"237"_s;
    QTest::newRow("negative") << -3.0 << u"-3"_s;
    QTest::newRow("decimal comma") << 1500.5 << u"1500,5"_s;
    QTest::newRow("fifteen significant digits") << 0.1 + 0.2 << u"0,3"_s;
    QTest::newRow("beyond fifteen digits") << 1e16 << u"1e+16"_s;
}

void TstPlanilhaXls::textoDoNumero()
{
    QFETCH(double, valor);
    QFETCH(QString, texto);
    QCOMPARE(kelm::textoDoNumero(valor), texto);
}

void TstPlanilhaXls::colunasPorTitulo()
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(u"livro.xls"_s);
    const QString longo(300, u'x');
    QVERIFY(test::escreverXls(caminho, {{u"Outra"_s, {{u"A"_s}}},
                                        {u"merq"_s,
                                         {{u"Extra"_s, u" cpf "_s, u"Nome"_s},
                                          {u"z"_s, 52998224725.0, u"José"_s},
                                          {QVariant(), QVariant(), QVariant()},
                                          {u"z"_s, 7, longo},
                                          {u"ignorada"_s, QVariant(), QVariant()},
                                          {QVariant(), QVariant(), QVariant()}}}}));

    QCOMPARE(LeitorXls(caminho).planilhas(), (QStringList{u"Outra"_s, u"merq"_s}));
    const TabelaPlanilha tabela = lerPlanilhaImportacao(caminho, QStringList{u"NOME"_s, u"CPF"_s});
    // Rows in the order of the sheet, the blank one between them kept, the blank ones at the
    // end (and a row holding only other columns) left out.
    const QList<QStringList> esperadas{
        {u"José"_s, u"52998224725"_s}, {QString(), QString()}, {longo.left(255), u"7"_s}};
    QCOMPARE(tabela.linhas, esperadas);
}

void TstPlanilhaXls::caminhoLongoDemais()
{
    QCOMPARE(tamanhoMaximoCaminhoPlanilha(), 125);
    QTemporaryDir dir;
    QString pasta = dir.path();
    while (pasta.size() < 120)
        pasta += u"/pasta"_s;
    QVERIFY(QDir().mkpath(pasta));
    const QString caminho = pasta + u"/livro.xls"_s;
    QVERIFY(caminho.size() > 125);
    QVERIFY(test::escreverXls(caminho, {{u"MERQ"_s, {{u"CPF"_s}}}}));
    QVERIFY_THROWS_EXCEPTION(PlanilhaErro, lerPlanilhaImportacao(caminho, QStringList{u"CPF"_s}));
}

// A workbook with a few bytes changed that makes FreeXL read out of bounds and die.
void TstPlanilhaXls::danificadoNaoDerrubaOPrograma()
{
    const QString caminho = QDir(test::pastaFixtures()).filePath(u"danificado.xls"_s);
    QCOMPARE(erroAoLer(caminho), u"arquivo danificado"_s);
    QCOMPARE(mensagemErroArquivoExcel(erroAoLer(caminho)), u"ERRO NO ARQUIVO EXCEL!  (arquivo danificado)"_s);
}

void TstPlanilhaXls::celulaLongaDemais()
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(u"longa.xls"_s);
    QVERIFY(test::escreverXls(caminho, {{u"MERQ"_s, {{u"NOME"_s}, {QString(20000, u'x')}}}}));
    QCOMPARE(erroAoLer(caminho),
             u"O arquivo \"%1\" tem uma célula com texto longo demais para o formato .xls (16 mil caracteres "
             u"ou mais); encurte o texto dessa célula ou salve a planilha como .xlsx."_s.arg(caminho));
}

void TstPlanilhaXls::umByteTrocadoNaoECelulaLonga_data()
{
    QTest::addColumn<int>("posicao");
    QTest::addColumn<int>("valor");
    // Bytes of the 20-row workbook after which FreeXL opens nothing and says nothing is wrong,
    // as it does for a text of 16 000 characters.
    QTest::newRow("byte 560 zeroed") << 560 << 0x00;
    QTest::newRow("byte 1540 set") << 1540 << 0xFF;
    QTest::newRow("byte 2681 zeroed") << 2681 << 0x00;
}

// A file too small to hold a text of 16 000 characters is said to be damaged, not to hold one.
void TstPlanilhaXls::umByteTrocadoNaoECelulaLonga()
{
    QFETCH(int, posicao);
    QFETCH(int, valor);
    QFile original(QDir(test::pastaFixtures()).filePath(u"pessoas20.xls"_s));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    QVERIFY(posicao < bytes.size() && bytes.size() < 16000);
    bytes[posicao] = char(valor);
    QTemporaryDir dir;
    const QString caminho = dir.filePath(u"trocado.xls"_s);
    QFile trocado(caminho);
    QVERIFY(trocado.open(QIODevice::WriteOnly) && trocado.write(bytes) == bytes.size());
    trocado.close();
    QCOMPARE(erroAoLer(caminho),
             u"O arquivo \"%1\" não é uma pasta de trabalho do Excel 97-2003 (.xls) ou está "
             u"danificado."_s.arg(caminho));
}

void TstPlanilhaXls::leitorAusente()
{
    QTemporaryDir dir;
    const QString caminho = dir.filePath(u"livro.xls"_s);
    QVERIFY(test::escreverXls(caminho, {{u"MERQ"_s, {{u"NOME"_s}}}}));
    const QByteArray antes = qgetenv("KELM_XLS_HELPER");
    const QString ausente = dir.filePath(u"kelm-xls"_s);
    qputenv("KELM_XLS_HELPER", ausente.toLocal8Bit());
    const QString erro = erroAoLer(caminho);
    qputenv("KELM_XLS_HELPER", antes);
    QCOMPARE(erro, u"O leitor de planilhas .xls (%1) não foi encontrado junto do programa; salve a planilha "
                   u"como .xlsx ou reinstale o sistema."_s.arg(ausente));
}

QTEST_GUILESS_MAIN(TstPlanilhaXls)
#include "tst_planilhaxls.moc"
