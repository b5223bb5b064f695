#include "imports/importacaoplanilha.h"
#include "imports/leitorplanilha.h"
#include "imports/tabelaplanilha.h"
#include "xlsfixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;

namespace
{

bool gravar(const QString &caminho, const QByteArray &bytes)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(bytes) == bytes.size();
}

QString erroAoLer(const QString &caminho, const QList<ColunaPlanilha> &colunas)
{
    try {
        lerPlanilhaImportacao(caminho, colunas);
    } catch (const PlanilhaErro &erro) {
        return erro.message();
    }
    return {};
}

// pessoas20.xlsx with its worksheet part replaced by `xml`, stored in `codificacao`.
bool xlsxComPlanilha(const QString &caminho, const QString &xml, const QString &codificacao)
{
    static const char script[] = R"(import json, sys, zipfile
dados = json.load(open(sys.argv[1], encoding='utf-8'))
origem, (xml, codificacao) = dados['folhas'][0]['nome'], dados['folhas'][0]['linhas'][0]
with zipfile.ZipFile(origem) as a, zipfile.ZipFile(dados['saida'], 'w', zipfile.ZIP_DEFLATED) as b:
    for item in a.infolist():
        parte = a.read(item.filename)
        b.writestr(item.filename, xml.encode(codificacao) if item.filename == 'xl/worksheets/sheet1.xml' else parte)
)";
    const QString origem = QDir(test::pastaFixtures()).filePath(u"pessoas20.xlsx"_s);
    return test::escreverComPython(script, caminho, {{origem, {{xml, codificacao}}}});
}

QList<ColunaPlanilha> colunas(const QStringList &titulos)
{
    QList<ColunaPlanilha> lista;
    for (const QString &titulo : titulos)
        lista.append({titulo, 0});
    return lista;
}

} // namespace

class TstLeitorPlanilha : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numerosETitulos_data();
    void numerosETitulos();
    void datasEmXlsx();
    void xmlDaPlanilha_data();
    void xmlDaPlanilha();
    void csv_data();
    void csv();
    void mesmaPastaEmCadaFormato_data();
    void mesmaPastaEmCadaFormato();
    void somenteColunasPedidas_data();
    void somenteColunasPedidas();
    void arquivoRecusado_data();
    void arquivoRecusado();

private:
    QTemporaryDir m_dir;
};

void TstLeitorPlanilha::numerosETitulos_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::newRow("xls") << u"livro.xls"_s;
    QTest::newRow("xlsx") << u"livro.xlsx"_s;
}

// The titles as a form exports them, one worksheet with another name, and identifiers a
// spreadsheet stored as numbers.
void TstLeitorPlanilha::numerosETitulos()
{
    QFETCH(QString, arquivo);
    const QString caminho = m_dir.filePath(arquivo);
    QVERIFY(test::escreverPlanilha(
        caminho, {{u"Respostas ao formulário 1"_s,
                   {{u" cpf "_s, u"ÓRGÃO EXP"_s, u"Agência sem DV"_s, u"Inss"_s, u"Nome"_s, u"Valor"_s},
                    {1234567890.0, u"ssp"_s, 123, 120000000.0, u"Ana"_s, 1500.5},
                    {u"0012"_s, QVariant(), 12345, QVariant(), u"Bia"_s, 10},
                    {-5, QVariant(), 1.5, 12345678901234.0, u"Caio"_s, QVariant()}}}}));

    const QList<ColunaPlanilha> pedidas{{u"CPF"_s, 11},  {u"ORGAO EXP"_s, 0}, {u"AGENCIA SEM DV"_s, 4},
                                        {u"INSS"_s, 11}, {u"NOME"_s, 0},      {u"VALOR"_s, 0}};
    const TabelaPlanilha tabela = lerPlanilhaImportacao(caminho, pedidas);
    // Worked by hand: a whole number gets the leading zeros up to the identifier's length; text
    // stays as typed; a negative number or a fraction is no identifier and stays as it shows;
    // a number with more digits than the identifier is not cut.
    const QList<QStringList> esperadas{
        {u"01234567890"_s, u"ssp"_s, u"0123"_s, u"00120000000"_s, u"Ana"_s, u"1500,5"_s},
        {u"0012"_s, QString(), u"12345"_s, QString(), u"Bia"_s, u"10"_s},
        {u"-5"_s, QString(), u"1,5"_s, u"12345678901234"_s, u"Caio"_s, QString()}};
    QCOMPARE(tabela.linhas, esperadas);
}

void TstLeitorPlanilha::datasEmXlsx()
{
    const QString caminho = m_dir.filePath(u"datas.xlsx"_s);
    QVERIFY(test::escreverXlsx(caminho, {{u"MERQ"_s,
                                          {{u"NOME"_s, u"NASCIMENTO"_s, u"ATIVO"_s},
                                           {u"Ana"_s, u"data:2024-03-05"_s, true},
                                           {u"Bia"_s, u"data:1999-12-31"_s, false}}}}));
    const TabelaPlanilha tabela =
        lerPlanilhaImportacao(caminho, QStringList{u"NOME"_s, u"NASCIMENTO"_s, u"ATIVO"_s});
    const QList<QStringList> esperadas{{u"Ana"_s, u"05/03/2024"_s, u"VERDADEIRO"_s},
                                       {u"Bia"_s, u"31/12/1999"_s, u"FALSO"_s}};
    QCOMPARE(tabela.linhas, esperadas);
}

void TstLeitorPlanilha::xmlDaPlanilha_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("codificacao");
    QTest::addColumn<QList<QStringList>>("linhas"); // NOME, CPF; none: the file is refused

    const QString titulos = u"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>NOME</t></is></c>"
                            u"<c r=\"B1\" t=\"inlineStr\"><is><t>CPF</t></is></c></row>"_s;
    const auto planilha = [&titulos](const QString &linhas) {
        return u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
               u"<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
               u"<sheetData>"_s +
               titulos + linhas + u"</sheetData></worksheet>"_s;
    };
    QTest::newRow("entities and character references")
        << planilha(u"<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Jo&#227;o &amp; &lt;Ana&gt; "
                    u"&#x4F;K &quot;x&quot; &apos;y&apos;</t></is></c><c r=\"B2\"><v>1234</v></c></row>"_s)
        << u"utf-8"_s << QList<QStringList>{{u"João & <Ana> OK \"x\" 'y'"_s, u"00000001234"_s}};
    // Row 2 is blank between two rows; row 5 holds only a column not asked for.
    QTest::newRow("prefixes, comments, CDATA, runs, phonetic text, self-closing cells")
        << u"<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           u"<x:sheetData><!-- <row> --><x:row r=\"1\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>NOME</x:t>"
           u"</x:is></x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>CPF</x:t></x:is></x:c></x:row>"
           u"<x:row r=\"3\"><x:c r=\"A3\" t=\"inlineStr\"><x:is><x:r><x:t><![CDATA[a<b & c]]></x:t></x:r>"
           u"<x:r><x:t xml:space=\"preserve\"> d</x:t></x:r><x:rPh sb=\"0\" eb=\"1\"><x:t>fora</x:t></x:rPh>"
           u"</x:is></x:c><x:c r=\"B3\" t=\"inlineStr\"/><?kelm nada?></x:row>"
           u"<x:row r=\"5\"><x:c r=\"C5\"><x:v>7</x:v></x:c></x:row></x:sheetData></x:worksheet>"_s
        << u"utf-8"_s << QList<QStringList>{{QString(), QString()}, {u"a<b & c d"_s, QString()}};
    QTest::newRow("quotes, blanks around '=', '>' in a value, a formula, line ends")
        << planilha(u"<row r='2' spans=\"1:2\" ><c r = 'A2' t='str' x14ac:foo=\"a>b\"><f>A1&amp;\"x\"</f>"
                    u"<v>um\r\ndois</v></c><c r='B2' t=\"n\" ><v> 52998224725 </v></c></row>"_s)
        << u"utf-8"_s << QList<QStringList>{{u"um\ndois"_s, u"52998224725"_s}};
    QTest::newRow("UTF-16")
        << planilha(u"<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>José</t></is></c></row>"_s)
               .replace(u"UTF-8"_s, u"UTF-16"_s)
        << u"utf-16"_s << QList<QStringList>{{u"José"_s, QString()}};
    QTest::newRow("a tag left open") << planilha(QString()).chopped(9) << u"utf-8"_s << QList<QStringList>();
    QTest::newRow("tags that do not match")
        << planilha(u"<row r=\"2\"><c r=\"A2\"><v>1</c></v></row>"_s) << u"utf-8"_s << QList<QStringList>();
    QTest::newRow("an unknown entity")
        << planilha(u"<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>a&nbsp;b</t></is></c></row>"_s)
        << u"utf-8"_s << QList<QStringList>();
    QTest::newRow("a document type declaration")
        << planilha(QString()).replace(u"<worksheet "_s,
                                       u"<!DOCTYPE worksheet [<!ENTITY a \"b\">]><worksheet "_s)
        << u"utf-8"_s << QList<QStringList>();
}

// The worksheet part as other programs may write it; a damaged one is refused, not half read.
void TstLeitorPlanilha::xmlDaPlanilha()
{
    QFETCH(QString, xml);
    QFETCH(QString, codificacao);
    QFETCH(QList<QStringList>, linhas);
    const QString caminho = m_dir.filePath(u"xml.xlsx"_s);
    QFile::remove(caminho);
    QVERIFY(xlsxComPlanilha(caminho, xml, codificacao));
    const QList<ColunaPlanilha> pedidas{{u"NOME"_s, 0}, {u"CPF"_s, 11}};
    if (linhas.isEmpty()) {
        QCOMPARE(erroAoLer(caminho, pedidas), mensagemNaoEPlanilha(caminho));
        return;
    }
    QCOMPARE(lerPlanilhaImportacao(caminho, pedidas).linhas, linhas);
    // The count for the progress bar, made without the texts, is the rows handed over.
    QCOMPARE(PlanilhaImportacao(caminho, pedidas).contarLinhas(), int(linhas.size()));
}

void TstLeitorPlanilha::csv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("linhas");

    QTest::newRow("Windows-1252 with semicolons")
        << QByteArray("ORG\xC3O EXP;CPF;NOME\r\nSSP;01234567890;Jos\xE9 "
                      "Concei\xE7\xE3o\r\n\r\n;;\r\nPC;1;\x80 5\r\n")
        << QList<QStringList>{{u"SSP"_s, u"01234567890"_s, u"José Conceição"_s},
                              {QString(), QString(), QString()},
                              {QString(), QString(), QString()},
                              {u"PC"_s, u"1"_s, u"€ 5"_s}};
    QTest::newRow("UTF-8 with BOM and commas, quoted fields")
        << QByteArray("\xEF\xBB\xBF"
                      "cpf,Nome,\"Órgão exp\"\n"
                      "\"012\",\"Silva, Ana\",\"linha 1\nlinha 2\"\n"
                      "3,\"Diz \"\"oi\"\"\",\"a;b\"\n")
        << QList<QStringList>{{u"linha 1\nlinha 2"_s, u"012"_s, u"Silva, Ana"_s},
                              {u"a;b"_s, u"3"_s, u"Diz \"oi\""_s}};
    QTest::newRow("UTF-8 without BOM, last line without a break")
        << QByteArray("NOME;CPF;ORGAO EXP\nJoão;\"1;2\";x")
        << QList<QStringList>{{u"x"_s, u"1;2"_s, u"João"_s}};
}

void TstLeitorPlanilha::csv()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, linhas);
    const QString caminho = m_dir.filePath(u"lista.csv"_s);
    QVERIFY(gravar(caminho, bytes));
    const TabelaPlanilha tabela =
        lerPlanilhaImportacao(caminho, QStringList{u"ORGAO EXP"_s, u"CPF"_s, u"NOME"_s});
    QCOMPARE(tabela.linhas, linhas);
}

void TstLeitorPlanilha::mesmaPastaEmCadaFormato_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::newRow("xls") << u"pessoas20.xls"_s;
    QTest::newRow("ods") << u"pessoas20.ods"_s;
    QTest::newRow("csv") << u"pessoas20.csv"_s;
}

// The same workbook saved by LibreOffice in each format reads as the .xlsx it came from.
void TstLeitorPlanilha::mesmaPastaEmCadaFormato()
{
    QFETCH(QString, arquivo);
    const QDir pasta(test::pastaFixtures());
    const QStringList titulos{u"NOME"_s,        u"CPF"_s,    u"AGENCIA SEM DV"_s,
                              u"COMPLEMENTO"_s, u"CIDADE"_s, u"BANCO"_s};
    QList<ColunaPlanilha> pedidas = colunas(titulos);
    pedidas[2].digitos = 4;
    const TabelaPlanilha xlsx = lerPlanilhaImportacao(pasta.filePath(u"pessoas20.xlsx"_s), pedidas);
    QCOMPARE(xlsx.linhas.size(), 20);
    // A few cells worked by hand from the script that made the workbook (fixtures/gerar.py).
    QCOMPARE(xlsx.linhas.at(1).at(2), u"0123"_s);
    QCOMPARE(xlsx.linhas.at(14).at(3), u"Apto 101; bloco \"B\""_s);
    QCOMPARE(xlsx.linhas.at(15).at(4), u"São João del-Rei"_s);
    QCOMPARE(xlsx.linhas.at(2).at(1), QString());
    QCOMPARE(xlsx.linhas.at(19).at(5), u"0"_s);

    const TabelaPlanilha outra = lerPlanilhaImportacao(pasta.filePath(arquivo), pedidas);
    if (arquivo.endsWith(u".csv"_s)) {
        // A text file keeps no numbers: the agencies 123 and 0 stay as written.
        QCOMPARE(outra.linhas.at(1).at(2), u"123"_s);
        QCOMPARE(outra.linhas.at(19).at(2), u"0"_s);
        QList<QStringList> semAgencia = outra.linhas;
        semAgencia[1][2] = u"0123"_s;
        semAgencia[19][2] = u"0000"_s;
        QCOMPARE(semAgencia, xlsx.linhas);
    } else {
        QCOMPARE(outra.linhas, xlsx.linhas);
    }
}

void TstLeitorPlanilha::somenteColunasPedidas_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::newRow("xlsx") << u"pessoas20.xlsx"_s;
    QTest::newRow("xls") << u"pessoas20.xls"_s;
    QTest::newRow("ods") << u"pessoas20.ods"_s;
    QTest::newRow("csv") << u"pessoas20.csv"_s;
}

// A reading of some columns hands over those cells of the whole reading and nothing else; a row
// left without cells is not handed over.
void TstLeitorPlanilha::somenteColunasPedidas()
{
    QFETCH(QString, arquivo);
    const QString caminho = QDir(test::pastaFixtures()).filePath(arquivo);
    const auto leitor = abrirLeitorPlanilha(caminho);
    const int planilha = escolherPlanilha(leitor->planilhas(), u"MERQ"_s, caminho);
    const QList<int> pedidas{4, 1};
    QList<QPair<int, LinhaPlanilha>> esperadas;
    leitor->ler(planilha, [&](int linha, const LinhaPlanilha &celulas) {
        LinhaPlanilha mantidas;
        for (const CelulaPlanilha &celula : celulas) {
            if (pedidas.contains(celula.coluna))
                mantidas.append(celula);
        }
        if (!mantidas.isEmpty())
            esperadas.append({linha, mantidas});
        return true;
    });
    QVERIFY(esperadas.size() > 10);
    QList<QPair<int, LinhaPlanilha>> lidas;
    leitor->ler(
        planilha,
        [&](int linha, const LinhaPlanilha &celulas) {
            lidas.append({linha, celulas});
            return true;
        },
        ColunasLidas(pedidas));
    QCOMPARE(lidas.size(), esperadas.size());
    for (qsizetype i = 0; i < lidas.size(); ++i) {
        QCOMPARE(lidas.at(i).first, esperadas.at(i).first);
        QCOMPARE(lidas.at(i).second.size(), esperadas.at(i).second.size());
        for (qsizetype j = 0; j < lidas.at(i).second.size(); ++j) {
            const CelulaPlanilha &lida = lidas.at(i).second.at(j);
            const CelulaPlanilha &esperada = esperadas.at(i).second.at(j);
            QCOMPARE(lida.coluna, esperada.coluna);
            QCOMPARE(lida.texto, esperada.texto);
            QCOMPARE(lida.numero, esperada.numero);
        }
    }
}

void TstLeitorPlanilha::arquivoRecusado_data()
{
    QTest::addColumn<QString>("arquivo");
    QTest::addColumn<QByteArray>("bytes"); // written when not empty
    QTest::addColumn<QString>("erro");     // %1: the path

    QTest::newRow("password-protected .xlsx")
        << QDir(test::pastaFixtures()).filePath(u"protegida.xlsx"_s) << QByteArray()
        << u"O arquivo \"%1\" está protegido por senha; abra-o no programa de planilhas, retire a senha e "
           u"salve-o de novo."_s;
    QTest::newRow(".xlsx that is a renamed .txt")
        << m_dir.filePath(u"lista.xlsx"_s) << QByteArray("NOME;CPF\nAna;1\n")
        << u"O arquivo \"%1\" não é uma planilha (.xlsx, .xls, .ods ou .csv) ou está danificado."_s;
    QTest::newRow("empty file") << m_dir.filePath(u"vazia.csv"_s) << QByteArray()
                                << u"O arquivo \"%1\" está vazio."_s;
    QTest::newRow("binary named .csv")
        << m_dir.filePath(u"foto.csv"_s) << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
        << u"O arquivo \"%1\" não é uma planilha (.xlsx, .xls, .ods ou .csv) ou está danificado."_s;
    QTest::newRow("damaged .xlsx")
        << m_dir.filePath(u"cortada.xlsx"_s) << QByteArray("PK\x03\x04\x14\0\0\0", 8)
        << u"O arquivo \"%1\" não é uma planilha (.xlsx, .xls, .ods ou .csv) ou está "
           u"danificado."_s;
}

void TstLeitorPlanilha::arquivoRecusado()
{
    QFETCH(QString, arquivo);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, erro);
    if (arquivo.startsWith(m_dir.path())) {
        QFile::remove(arquivo);
        QVERIFY(gravar(arquivo, bytes));
    }
    QCOMPARE(erroAoLer(arquivo, colunas({u"CPF"_s})), erro.arg(arquivo));
}

QTEST_GUILESS_MAIN(TstLeitorPlanilha)
#include "tst_leitorplanilha.moc"
