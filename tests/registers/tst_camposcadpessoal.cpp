// The widths of the personnel columns: the save refuses a text longer than its column, naming
// the field, and the spreadsheet import cuts its cells; both follow the register's one table.
#include "../imports/xlsfixture.h"
#include "common/registertypes.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "imports/importacadastropessoal.h"
#include "registers/camposcadpessoal.h"
#include "registers/tdmcadpessoal.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "tst_cadpessoal_dados.h"

#include <QTemporaryDir>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;
using Message = test::ScriptedInteraction::Message;

namespace
{

// The person's text that a window field edits, by the field's caption.
QString *textoDoCampo(Pessoa &p, const QString &legenda)
{
    const std::pair<const QString &, QString Pessoa::*> campos[] = {
        {CampoNome, &Pessoa::nome},
        {CampoTipoCadastro, &Pessoa::tipoCadastro},
        {CampoMatricula, &Pessoa::matricula},
        {CampoRg, &Pessoa::rg},
        {CampoOrgaoRg, &Pessoa::orgaoRg},
        {CampoEmail, &Pessoa::email},
        {CampoEndereco, &Pessoa::endereco},
        {CampoNumero, &Pessoa::numero},
        {CampoComplemento, &Pessoa::complemento},
        {CampoBairro, &Pessoa::bairro},
        {CampoCidade, &Pessoa::cidade},
        {CampoCep, &Pessoa::cep},
        {CampoDdd, &Pessoa::ddd},
        {CampoTelefone, &Pessoa::telefone},
        {CampoDddCelular, &Pessoa::dddCelular},
        {CampoCelular, &Pessoa::celular},
        {CampoBanco, &Pessoa::banco},
        {CampoAgencia, &Pessoa::agencia},
        {CampoConta, &Pessoa::conta},
        {CampoDac, &Pessoa::dvConta},
        {CampoNumeroInss, &Pessoa::numDocInss}};
    for (const auto &[caption, texto] : campos) {
        if (caption == legenda)
            return &(p.*texto);
    }
    return nullptr;
}

const CampoPessoal *campoDaColuna(const QString &coluna)
{
    for (const CampoPessoal *campo : CadPessoal::todos()) {
        if (QLatin1StringView(campo->coluna) == coluna)
            return campo;
    }
    return nullptr;
}

// `n` characters: digits for the number-like fields, letters for the others.
QString texto(qsizetype n, bool digitos)
{
    QString t;
    for (qsizetype i = 0; i < n; ++i)
        t.append(digitos ? QChar(char16_t(u'1' + i % 9)) : QChar(char16_t(u'A' + i % 26)));
    return t;
}

// A spreadsheet row every check accepts for a type without INSS number.
QVariantMap linhaValida(const QString &cpf)
{
    return {{u"NOME"_s, u"Maria da Silva"_s},
            {u"CPF"_s, cpf},
            {u"IDENTIDADE"_s, u"mg-12.345"_s},
            {u"ORGAO EXP"_s, u"ssp"_s},
            {u"DDD TEL FIXO"_s, u"31"_s},
            {u"TELEFONE FIXO"_s, u"3333-4444"_s},
            {u"DDD TEL CELULAR"_s, u"31"_s},
            {u"TELEFONE CELULAR"_s, u"99999-8888"_s},
            {u"E-MAIL"_s, u"maria@exemplo.com"_s},
            {u"BANCO"_s, u"756"_s},
            {u"AGENCIA SEM DV"_s, u"1234"_s},
            {u"CONTA"_s, u"56789"_s},
            {u"DV CONTA"_s, u"7"_s},
            {u"INSS"_s, QString()},
            {u"LOGRADOURO"_s, u"Rua A"_s},
            {u"NUMERO"_s, u"10"_s},
            {u"COMPLEMENTO"_s, u"Casa"_s},
            {u"BAIRRO"_s, u"Centro"_s},
            {u"CIDADE"_s, u"Belo Horizonte"_s},
            {u"UF"_s, u"mg"_s},
            {u"CEP"_s, u"30.130-000"_s}};
}

} // namespace

class TstCamposCadPessoal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveHoldsTextsToTheirColumns_data();
    void saveHoldsTextsToTheirColumns();
    void firstLongFieldInOrderIsNamed();
    void importCutsCells_data();
    void importCutsCells();

private:
    QString armazenado(const QString &cpf, const QString &coluna);
    void importar(const QVariantMap &linha);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<LocalHrDirectory> m_rh;
    test::ScriptedInteraction m_ui;
};

void TstCamposCadPessoal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    m_dm->iniciarSessao(u"maria"_s, u"USUÁRIO"_s);
    m_rh = std::make_unique<LocalHrDirectory>(m_dm->connection());
    m_ui = test::ScriptedInteraction();
}

void TstCamposCadPessoal::cleanup()
{
    m_rh.reset();
    m_dm.reset();
    m_pasta.reset();
    m_dir.reset();
    m_ui.verifyAllUsed();
}

QString TstCamposCadPessoal::armazenado(const QString &cpf, const QString &coluna)
{
    SqlQuery query(m_dm->connection(),
                   u"SELECT "_s + coluna + u" FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf"_s);
    query.bind(u"pCpf"_s, cpf).exec();
    return query.next() ? query.value(0).toString() : u"(no row)"_s;
}

void TstCamposCadPessoal::saveHoldsTextsToTheirColumns_data()
{
    QTest::addColumn<QString>("legenda");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<int>("largura");
    QTest::addColumn<bool>("digitos");

    QTest::newRow("name") << CampoNome << u"nome_cadpessoal"_s << 150 << false;
    QTest::newRow("register type") << CampoTipoCadastro << u"cod_tipocadastro"_s << 50 << false;
    QTest::newRow("registration") << CampoMatricula << u"matric_cadpessoal"_s << 20 << true;
    QTest::newRow("RG") << CampoRg << u"rg_cadpessoal"_s << 15 << true;
    QTest::newRow("issuer") << CampoOrgaoRg << u"orgaorg_cadpessoal"_s << 20 << false;
    QTest::newRow("e-mail") << CampoEmail << u"email"_s << 100 << false;
    QTest::newRow("street") << CampoEndereco << u"end_cadpessoal"_s << 30 << false;
    QTest::newRow("number") << CampoNumero << u"numend_cadpessoal"_s << 5 << true;
    QTest::newRow("complement") << CampoComplemento << u"compend_cadpessoal"_s << 15 << false;
    QTest::newRow("district") << CampoBairro << u"bairroend_cadpessoal"_s << 15 << false;
    QTest::newRow("city") << CampoCidade << u"cidadeend_cadpessoal"_s << 20 << false;
    QTest::newRow("postal code") << CampoCep << u"cepend_cadpessoal"_s << 8 << true;
    // Typed with two, but the column keeps the three an older database may hold.
    QTest::newRow("area code") << CampoDdd << u"ddd_cadpessoal"_s << 3 << true;
    QTest::newRow("phone") << CampoTelefone << u"tel1_cadpessoal"_s << 9 << true;
    QTest::newRow("mobile area code") << CampoDddCelular << u"dddCelular"_s << 2 << true;
    QTest::newRow("mobile") << CampoCelular << u"numeroCelular"_s << 10 << true;
    QTest::newRow("bank") << CampoBanco << u"numbanco_cadpessoal"_s << 3 << true;
    QTest::newRow("branch") << CampoAgencia << u"agencia_cadpessoal"_s << 5 << true;
    QTest::newRow("account") << CampoConta << u"conta_cadpessoal"_s << 12 << true;
    QTest::newRow("check digit") << CampoDac << u"dacconta_cadpessoal"_s << 2 << true;
    QTest::newRow("INSS number") << CampoNumeroInss << u"numdocinss_cadpessoal"_s << 30 << true;
}

void TstCamposCadPessoal::saveHoldsTextsToTheirColumns()
{
    QFETCH(QString, legenda);
    QFETCH(QString, coluna);
    QFETCH(int, largura);
    QFETCH(bool, digitos);

    const CampoPessoal *campo = campoDaColuna(coluna);
    QVERIFY(campo);
    QCOMPARE(campo->legenda, legenda);
    QCOMPARE(campo->largura, largura);

    TdmCadPessoal dados(*m_dm, *m_rh, m_ui);
    Pessoa p = test::pessoaCompleta();
    // The INSS number is not checked, so its field can carry any text.
    p.cpfIdentificadorUnico = true;
    QString *alvo = textoDoCampo(p, legenda);
    QVERIFY(alvo);

    *alvo = texto(largura + 1, digitos);
    Pessoa longa = p;
    const ResultadoCadastro recusado = dados.salvar(longa, true);
    QVERIFY(!recusado.aceito);
    QCOMPARE(recusado.foco, legenda);
    QCOMPARE(
        m_ui.messages,
        (QList<Message>{
            {u"error"_s, u"O campo \"%1\" aceita no máximo %2 caracteres."_s.arg(legenda).arg(largura)}}));
    QCOMPARE(armazenado(p.cpf, coluna), u"(no row)"_s);

    m_ui.clear();
    *alvo = texto(largura, digitos);
    QVERIFY(dados.salvar(p, true).aceito);
    QCOMPARE(armazenado(p.cpf, coluna), texto(largura, digitos));
}

void TstCamposCadPessoal::firstLongFieldInOrderIsNamed()
{
    TdmCadPessoal dados(*m_dm, *m_rh, m_ui);
    Pessoa p = test::pessoaCompleta();
    p.celular = texto(11, true);
    p.ddd = texto(4, true);
    p.cidade = texto(21, false);
    QCOMPARE(dados.salvar(p, true).foco, CampoCidade);
    p.cidade.clear();
    QCOMPARE(dados.salvar(p, true).foco, CampoDdd);
    p.ddd.clear();
    QCOMPARE(dados.salvar(p, true).foco, CampoCelular);
}

void TstCamposCadPessoal::importar(const QVariantMap &linha)
{
    const QStringList titulos = titulosCadastroPessoal();
    test::FolhaXls folha{u"MERQ"_s, {QVariantList(titulos.cbegin(), titulos.cend())}};
    QVariantList celulas;
    for (const QString &titulo : titulos)
        celulas.append(linha.value(titulo));
    folha.linhas.append(celulas);
    const QString caminho = m_dir->filePath(u"pessoas.xls"_s);
    QVERIFY(test::escreverXls(caminho, {folha}));

    TdmImportarCadastroPessoal importacao(*m_dm, *m_rh, m_ui);
    QVERIFY(importacao.abrirPlanilha(caminho));
    QVERIFY(importacao.selecionarTipo(TipoCadastro::Estagiario));
    m_ui.confirmAnswers.enqueue(true);
    const auto resultado = importacao.executar(true);
    QVERIFY2(resultado.erros.isEmpty(), qPrintable(resultado.erros.join(u'\n')));
    QCOMPARE(resultado.gravadas, 1);
}

void TstCamposCadPessoal::importCutsCells_data()
{
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("celula");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<int>("corte");
    QTest::addColumn<QString>("gravado");
    QTest::addColumn<bool>("tambemAtualiza");

    const QString letras = texto(40, false);
    QTest::newRow("name") << u"NOME"_s << texto(160, false) << u"nome_cadpessoal"_s << 150
                          << texto(150, false) << false;
    QTest::newRow("short name") << u"NOME"_s << texto(160, false) << u"nomereduz_cadpessoal"_s << 30
                                << texto(30, false) << false;
    QTest::newRow("RG") << u"IDENTIDADE"_s << u"mg-12.345.678.901.234"_s << u"rg_cadpessoal"_s << 15
                        << u"MG-12.345.678.9"_s << true;
    QTest::newRow("issuer") << u"ORGAO EXP"_s << u"secretaria de seguranca publica"_s
                            << u"orgaorg_cadpessoal"_s << 20 << u"SECRETARIA DE SEGURA"_s << true;
    QTest::newRow("area code") << u"DDD TEL FIXO"_s << u"(031)"_s << u"ddd_cadpessoal"_s << 2 << u"03"_s
                               << true;
    QTest::newRow("phone") << u"TELEFONE FIXO"_s << u"5555-6666-77"_s << u"tel1_cadpessoal"_s << 8
                           << u"55556666"_s << true;
    QTest::newRow("mobile area code")
        << u"DDD TEL CELULAR"_s << u"0319"_s << u"dddCelular"_s << 2 << u"03"_s << true;
    QTest::newRow("mobile") << u"TELEFONE CELULAR"_s << u"8 7777-6666-5"_s << u"numeroCelular"_s << 9
                            << u"877776666"_s << true;
    QTest::newRow("e-mail") << u"E-MAIL"_s << texto(110, false) << u"email"_s << 100 << texto(100, false)
                            << true;
    QTest::newRow("bank") << u"BANCO"_s << u"75612"_s << u"numbanco_cadpessoal"_s << 3 << u"756"_s << false;
    QTest::newRow("branch") << u"AGENCIA SEM DV"_s << u"123456"_s << u"agencia_cadpessoal"_s << 4
                            << u"01234"_s << false;
    QTest::newRow("account") << u"CONTA"_s << u"123456789012"_s << u"conta_cadpessoal"_s << 10
                             << u"001234567890"_s << false;
    QTest::newRow("check digit") << u"DV CONTA"_s << u"78"_s << u"dacconta_cadpessoal"_s << 1 << u"7"_s
                                 << false;
    QTest::newRow("street") << u"LOGRADOURO"_s << letras << u"end_cadpessoal"_s << 30 << letras.left(30)
                            << true;
    QTest::newRow("number") << u"NUMERO"_s << u"1234567"_s << u"numend_cadpessoal"_s << 5 << u"12345"_s
                            << true;
    QTest::newRow("complement") << u"COMPLEMENTO"_s << letras << u"compend_cadpessoal"_s << 15
                                << letras.left(15) << true;
    QTest::newRow("district") << u"BAIRRO"_s << letras << u"bairroend_cadpessoal"_s << 15 << letras.left(15)
                              << true;
    QTest::newRow("city") << u"CIDADE"_s << letras << u"cidadeend_cadpessoal"_s << 20 << letras.left(20)
                          << true;
    QTest::newRow("postal code") << u"CEP"_s << u"12.345-678-90"_s << u"cepend_cadpessoal"_s << 8
                                 << u"12345678"_s << true;
}

void TstCamposCadPessoal::importCutsCells()
{
    QFETCH(QString, titulo);
    QFETCH(QString, celula);
    QFETCH(QString, coluna);
    QFETCH(int, corte);
    QFETCH(QString, gravado);
    QFETCH(bool, tambemAtualiza);

    const CampoPessoal *campo = campoDaColuna(coluna);
    QVERIFY(campo);
    QCOMPARE(campo->larguraImportada(), corte);

    const QString nova = test::cpfValido(u"529982247"_s);
    QVariantMap linha = linhaValida(nova);
    linha.insert(titulo, celula);
    importar(linha);
    QCOMPARE(armazenado(nova, coluna), gravado);

    if (!tambemAtualiza)
        return;
    // A registered person whose cell says something longer gets the same cut.
    const QString existente = test::cpfValido(u"111444777"_s);
    importar(linhaValida(existente));
    QVERIFY(armazenado(existente, coluna) != gravado);
    linha = linhaValida(existente);
    linha.insert(titulo, celula);
    importar(linha);
    QCOMPARE(armazenado(existente, coluna), gravado);
}

QTEST_GUILESS_MAIN(TstCamposCadPessoal)
#include "tst_camposcadpessoal.moc"
