#include "../registers/tst_cadpessoal_dados.h"
#include "common/registertypes.h"
#include "db/sqldialect.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "imports/importacadastropessoal.h"
#include "imports/importacaoplanilha.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "util/bankdigits.h"
#include "xlsfixture.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;
using Message = test::ScriptedInteraction::Message;

namespace
{

const QString cpfMaria = test::cpfValido(u"529982247"_s);
const QString cpfJoao = test::cpfValido(u"111444777"_s);
const QString pisJoao = test::pisValido(u"1022000005"_s);

// HR that cannot be reached.
class RhForaDoAr : public HrDirectory
{
public:
    std::optional<HrServidor> lookup(const QString &) override
    {
        throw HrUnavailable(u"servidor RH fora do ar"_s);
    }
};

// A complete row that every check accepts for a type without INSS, as cells keyed by title.
QVariantMap linhaValida()
{
    return {{u"NOME"_s, u"Maria da Silva"_s},
            {u"CPF"_s, cpfMaria},
            {u"IDENTIDADE"_s, u"mg-12.345"_s},
            {u"ORGAO EXP"_s, u"ssp"_s},
            {u"DDD TEL FIXO"_s, u"31"_s},
            {u"TELEFONE FIXO"_s, u"3333-4444"_s},
            {u"DDD TEL CELULAR"_s, u"(31)"_s},
            {u"TELEFONE CELULAR"_s, u"99999-8888"_s},
            {u"E-MAIL"_s, u" maria@exemplo.com "_s},
            {u"BANCO"_s, u"756"_s},
            {u"AGENCIA SEM DV"_s, u"1234"_s},
            {u"CONTA"_s, u"56789"_s},
            {u"DV CONTA"_s, u"7 "_s},
            {u"INSS"_s, QString()},
            {u"LOGRADOURO"_s, u"Rua A"_s},
            {u"NUMERO"_s, u"10"_s},
            {u"COMPLEMENTO"_s, QString()},
            {u"BAIRRO"_s, u"Centro"_s},
            {u"CIDADE"_s, u"Belo Horizonte"_s},
            {u"UF"_s, u"mg"_s},
            {u"CEP"_s, u"30.130-000"_s}};
}

test::ServidorRh servidorMaria()
{
    test::ServidorRh servidor;
    servidor.cpf = cpfMaria;
    servidor.nome = u"MARIA DA SILVA"_s;
    return servidor;
}

QVariantMap com(QVariantMap linha, const QVariantMap &alteracoes)
{
    for (auto it = alteracoes.cbegin(); it != alteracoes.cend(); ++it)
        linha.insert(it.key(), it.value());
    return linha;
}

QString errado(const QString &motivo, const QString &cpf = cpfMaria,
               const QString &nome = u"Maria da Silva"_s)
{
    return linhaErroImportacao(motivo, cpf, nome);
}

QVariantMap registro(TdmPrincipal &dm, const QString &cpf)
{
    const QString sql = u"SELECT * FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf"_s;
    SqlQuery query(dm.connection(), sql);
    query.bind(u"pCpf"_s, cpf).exec();
    QVariantMap campos;
    if (query.next()) {
        // Keyed by the names as the schema writes them (the server gives them in lower case).
        const SqlDialect dialect(dm.connection());
        const QSqlRecord r = query.raw().record();
        for (int i = 0; i < r.count(); ++i)
            campos.insert(dialect.fieldNameAsWritten(r.fieldName(i), sql), r.value(i));
    }
    return campos;
}

int pessoas(TdmPrincipal &dm)
{
    return SqlQuery(dm.connection(), u"SELECT COUNT(*) FROM tbl_cadpessoal"_s).scalar().toInt();
}

} // namespace

class TstImportaCadastroPessoal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void planilhaRecusada_data();
    void planilhaRecusada();
    void antesDaPrimeiraLinha();
    void pensionistaNaoLiberado();
    void errosDaLinha_data();
    void errosDaLinha();
    void tresErrosNaoGravam();
    void validarSemConfirmarNaoGrava();
    void pessoaNovaInserida();
    void cpfNumericoInserido();
    void tiposComInss_data();
    void tiposComInss();
    void cpfExistenteAtualizado();
    void contatoNaAtualizacao_data();
    void contatoNaAtualizacao();
    void bancoSemContaNaAtualizacao();
    void mesmoCpfDuasVezes();
    void inssRepetidoNaPlanilha();
    void validacaoRhDesligada();
    void rhForaDoArInterrompe();

private:
    // Writes the workbook (worksheet MERQ, the 21 titles, these rows) and opens it.
    void abrir(const QList<QVariantMap> &linhas);
    TdmImportarCadastroPessoal::Resultado executar(bool confirmar, const QString &tipo);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<LocalHrDirectory> m_rh;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TdmImportarCadastroPessoal> m_importacao;
};

void TstImportaCadastroPessoal::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    m_dm->iniciarSessao(u"maria"_s, u"USUÁRIO"_s);
    m_rh = std::make_unique<LocalHrDirectory>(m_dm->connection());
    m_ui.clear();
    m_ui.confirmAnswers.clear();
    m_ui.fileAnswers.clear();
    m_importacao = std::make_unique<TdmImportarCadastroPessoal>(*m_dm, *m_rh, m_ui);
}

void TstImportaCadastroPessoal::cleanup()
{
    m_importacao.reset();
    m_rh.reset();
    m_dm.reset();
    m_pasta.reset();
    m_dir.reset();
    m_ui.verifyAllUsed();
}

void TstImportaCadastroPessoal::abrir(const QList<QVariantMap> &linhas)
{
    const QStringList titulos = titulosCadastroPessoal();
    test::FolhaXls folha{u"MERQ"_s, {QVariantList(titulos.cbegin(), titulos.cend())}};
    for (const QVariantMap &linha : linhas) {
        QVariantList celulas;
        for (const QString &titulo : titulos)
            celulas.append(linha.value(titulo));
        folha.linhas.append(celulas);
    }
    const QString caminho = m_dir->filePath(u"pessoas.xls"_s);
    QVERIFY(test::escreverXls(caminho, {folha}));
    QVERIFY(m_importacao->abrirPlanilha(caminho));
    QCOMPARE(m_importacao->linhas().size(), linhas.size());
    m_ui.clear();
}

TdmImportarCadastroPessoal::Resultado TstImportaCadastroPessoal::executar(bool confirmar, const QString &tipo)
{
    m_importacao->selecionarTipo(tipo);
    m_ui.confirmAnswers.enqueue(true);
    return m_importacao->executar(confirmar);
}

void TstImportaCadastroPessoal::planilhaRecusada_data()
{
    QTest::addColumn<QString>("planilha");
    QTest::addColumn<QStringList>("titulos");
    QTest::addColumn<QString>("erro");

    const QStringList todos = titulosCadastroPessoal();
    QTest::newRow("several worksheets, none named MERQ")
        << u"Plan1,Plan2"_s << todos
        << u"A planilha \"MERQ\" não foi encontrada no arquivo \"%1\". O arquivo tem as planilhas "
           u"\"Plan1\", \"Plan2\"; renomeie para MERQ a que deve ser importada."_s;
    QStringList semCep = todos;
    semCep.removeLast();
    QTest::newRow("a column missing")
        << u"MERQ"_s << semCep << u"A coluna \"CEP\" não foi encontrada na planilha \"MERQ\"."_s;
    QTest::newRow("no file") << QString() << todos
                             << u"O arquivo \"%1\" não foi encontrado ou não pode ser lido."_s;
}

void TstImportaCadastroPessoal::planilhaRecusada()
{
    QFETCH(QString, planilha);
    QFETCH(QStringList, titulos);
    QFETCH(QString, erro);

    const QString caminho = m_dir->filePath(u"pessoas.xls"_s);
    QList<test::FolhaXls> folhas;
    for (const QString &nome : planilha.split(u',', Qt::SkipEmptyParts))
        folhas.append({nome, {QVariantList(titulos.cbegin(), titulos.cend())}});
    if (!folhas.isEmpty())
        QVERIFY(test::escreverXls(caminho, folhas));
    QVERIFY(!m_importacao->abrirPlanilha(caminho));
    QVERIFY(!m_importacao->planilhaAberta());
    const QList<Message> esperadas{
        {u"plain"_s, u"ERRO NO ARQUIVO EXCEL!  ("_s + QString(erro).replace(u"%1"_s, caminho) + u')'}};
    QCOMPARE(m_ui.messages, esperadas);
}

void TstImportaCadastroPessoal::antesDaPrimeiraLinha()
{
    QCOMPARE(m_importacao->executar(true).situacao, TdmImportarCadastroPessoal::Situacao::NaoIniciada);
    QCOMPARE(m_ui.messages, (QList<Message>{{u"information"_s, u"INFORME O ARQUIVO EXCEL!"_s}}));
    abrir({linhaValida()});
    QCOMPARE(m_importacao->executar(true).situacao, TdmImportarCadastroPessoal::Situacao::NaoIniciada);
    QVERIFY(m_importacao->selecionarTipo(TipoCadastro::BolsistaAmplaCap));
    m_ui.confirmAnswers.enqueue(false);
    QCOMPARE(m_importacao->executar(true).situacao, TdmImportarCadastroPessoal::Situacao::NaoIniciada);

    QCOMPARE(m_ui.messages, (QList<Message>{{u"information"_s, u"SELECIONE O TIPO DE CADASTRO!"_s},
                                            {u"confirm"_s, u"FOI SELECIONADO:\r\r-> BOLSISTA AMPLA CAP\r\r"
                                                           u"DESEJA CONTINUAR?"_s}}));
    QCOMPARE(pessoas(*m_dm), 0);
}

void TstImportaCadastroPessoal::pensionistaNaoLiberado()
{
    QVERIFY(m_importacao->selecionarTipo(TipoCadastro::Estagiario));
    QVERIFY(!m_importacao->selecionarTipo(TipoCadastro::Pensionista));
    QCOMPARE(m_importacao->tipoSelecionado(), TipoCadastro::Estagiario);
    const QList<Message> esperadas{
        {u"information"_s, u"O Tipo \"PENSIONISTA\" não está liberado para importação!"_s}};
    QCOMPARE(m_ui.messages, esperadas);
    const QStringList tipos = m_importacao->tiposCadastro();
    QVERIFY(tipos.contains(TipoCadastro::BolsistaAmplaCap));
    QVERIFY(!tipos.contains(TipoCadastro::ServidorBolsistaIsentoIr));
}

void TstImportaCadastroPessoal::errosDaLinha_data()
{
    QTest::addColumn<QVariantMap>("alteracoes");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("servidorNoRh");
    QTest::addColumn<QStringList>("erros");

    const QString bolsista = TipoCadastro::BolsistaAmplaCap;
    const QString autonomo = TipoCadastro::Autonomo;
    const QString pisBom = test::pisValido(u"1250000000"_s);
    QString pisRuim = pisBom;
    pisRuim[10] = pisRuim[10] == u'0' ? u'1' : u'0';
    QString cpfRuim = cpfMaria;
    cpfRuim[10] = cpfRuim[10] == u'0' ? u'1' : u'0';
    const QString contaBB = u"12345"_s;
    const QString dvBB = DvContaBB(contaBB);
    const QString dvBBRuim = dvBB == u"1"_s ? u"2"_s : u"1"_s;

    QTest::newRow("empty CPF: no other check")
        << QVariantMap{{u"CPF"_s, QString()}, {u"IDENTIDADE"_s, QString()}} << bolsista << false
        << QStringList{errado(u"CPF EM BRANCO"_s, QString())};
    QTest::newRow("CPF with punctuation")
        << QVariantMap{{u"CPF"_s, u"529.982.247-25"_s}} << bolsista << false
        << QStringList{errado(u"CPF TAMANHO INVÁLIDO"_s, u"529.982.247-25"_s)};
    // 01234567890 is a valid CPF; stored as a number it lost its leading zero.
    QTest::newRow("CPF stored as a number gets its leading zero back")
        << QVariantMap{{u"CPF"_s, 1234567890.0}} << bolsista << false << QStringList();
    QTest::newRow("CPF stored as a fraction stays as it shows")
        << QVariantMap{{u"CPF"_s, 1234567890.5}} << bolsista << false
        << QStringList{errado(u"CPF TAMANHO INVÁLIDO"_s, u"1234567890,5"_s)};
    QTest::newRow("CPF check digits") << QVariantMap{{u"CPF"_s, cpfRuim}} << bolsista << false
                                      << QStringList{errado(u"CPF INVÁLIDO"_s, cpfRuim)};
    QTest::newRow("servant type for somebody HR does not know")
        << QVariantMap() << TipoCadastro::ServidorSemInssComIr << false
        << QStringList{errado(u"ESSA PESSOA NÃO É SERVIDOR ATIVO  - TIPO DE CADASTRO INVÁLIDO"_s)};
    QTest::newRow("active servant with another type")
        << QVariantMap() << bolsista << true
        << QStringList{errado(u"ESSA PESSOA É SERVIDOR ATIVO - TIPO DE CADASTRO INVÁLIDO"_s)};
    QTest::newRow("name without letters") << QVariantMap{{u"NOME"_s, u" 123 . "_s}} << bolsista << false
                                          << QStringList{linhaErroImportacao(u"NOME EM BRANCO"_s, cpfMaria)};
    QTest::newRow("identity blank") << QVariantMap{{u"IDENTIDADE"_s, u"  "_s}} << bolsista << false
                                    << QStringList{errado(u"IDENTIDADE EM BRANCO"_s)};
    QTest::newRow("issuing body empty") << QVariantMap{{u"ORGAO EXP"_s, QString()}} << bolsista << false
                                        << QStringList{errado(u"ÓRGÃO EXPEDIDOR EM BRANCO"_s)};
    QTest::newRow("unknown state") << QVariantMap{{u"UF"_s, u"XX"_s}} << bolsista << false
                                   << QStringList{errado(u"UF INVÁLIDA"_s)};
    QTest::newRow("state without street") << QVariantMap{{u"LOGRADOURO"_s, u" "_s}} << bolsista << false
                                          << QStringList{errado(u"LOGRADOURO EM BRANCO"_s)};
    QTest::newRow("street without state")
        << QVariantMap{{u"UF"_s, u"."_s}} << bolsista << false << QStringList{errado(u"UF EM BRANCO"_s)};
    QTest::newRow("INSS of ten characters")
        << QVariantMap{{u"INSS"_s, pisBom.left(10)}} << autonomo << false
        << QStringList{errado(u"INSS TAMANHO INVÁLIDO"_s), errado(u"INSS INVÁLIDO"_s)};
    QTest::newRow("INSS check digit")
        << QVariantMap{{u"INSS"_s, pisRuim}} << autonomo << false << QStringList{errado(u"INSS INVÁLIDO"_s)};
    QTest::newRow("INSS held by another person")
        << QVariantMap{{u"INSS"_s, pisJoao}} << autonomo << false << QStringList{errado(u"INSS DUPLICADO"_s)};
    const QString pisComZero = test::pisValido(u"0120000000"_s);
    QTest::newRow("INSS stored as a number gets its leading zero back")
        << QVariantMap{{u"INSS"_s, pisComZero.toDouble()}} << autonomo << false << QStringList();
    QTest::newRow("INSS ignored for a type without it")
        << QVariantMap{{u"INSS"_s, u"12"_s}} << bolsista << false << QStringList();
    QTest::newRow("bank empty") << QVariantMap{{u"BANCO"_s, u"-"_s}} << bolsista << false
                                << QStringList{errado(u"BANCO EM BRANCO"_s)};
    QTest::newRow("agency empty") << QVariantMap{{u"AGENCIA SEM DV"_s, QString()}} << bolsista << false
                                  << QStringList{errado(u"AGÊNCIA EM BRANCO"_s)};
    QTest::newRow("account empty") << QVariantMap{{u"CONTA"_s, u"x"_s}} << bolsista << false
                                   << QStringList{errado(u"CONTA EM BRANCO"_s)};
    QTest::newRow("check digit empty") << QVariantMap{{u"DV CONTA"_s, u" "_s}} << bolsista << false
                                       << QStringList{errado(u"DV EM BRANCO"_s)};
    QTest::newRow("Banco do Brasil account accepted")
        << QVariantMap{{u"BANCO"_s, 1}, {u"CONTA"_s, contaBB}, {u"DV CONTA"_s, dvBB}} << bolsista << false
        << QStringList();
    QTest::newRow("Banco do Brasil account refused")
        << QVariantMap{{u"BANCO"_s, u"001"_s}, {u"CONTA"_s, contaBB}, {u"DV CONTA"_s, dvBBRuim}} << bolsista
        << false << QStringList{errado(u"CONTA INVÁLIDA"_s)};
}

void TstImportaCadastroPessoal::errosDaLinha()
{
    QFETCH(QVariantMap, alteracoes);
    QFETCH(QString, tipo);
    QFETCH(bool, servidorNoRh);
    QFETCH(QStringList, erros);

    test::inserirPessoaDireto(*m_dm, cpfJoao, u"JOAO"_s, TipoCadastro::Autonomo, {}, pisJoao);
    if (servidorNoRh)
        test::inserirServidorRh(*m_dm, servidorMaria());
    abrir({com(linhaValida(), alteracoes)});

    QStringList vistos;
    int ultimoTotal = -1;
    m_importacao->selecionarTipo(tipo);
    m_ui.confirmAnswers.enqueue(true);
    const auto resultado = m_importacao->executar(true, [&](int, const QStringList &novos, int total) {
        vistos.append(novos);
        ultimoTotal = total;
    });

    QCOMPARE(resultado.situacao, TdmImportarCadastroPessoal::Situacao::Concluida);
    QCOMPARE(resultado.erros, erros);
    QCOMPARE(vistos, erros);
    QCOMPARE(ultimoTotal, erros.size());
    QCOMPARE(pessoas(*m_dm), erros.isEmpty() ? 2 : 1);
    // One row, a person not registered yet: included, or left out with its errors.
    QCOMPARE(m_ui.messages.constLast(),
             (Message{u"information"_s,
                      erros.isEmpty() ? u"PROCESSO REALIZADO COM SUCESSO! 1 incluída(s), 0 atualizada(s), 0 com erro."_s
                                      : u"PROCESSO REALIZADO COM ERROS! 0 incluída(s), 0 atualizada(s), 1 com erro."_s}));
}

void TstImportaCadastroPessoal::tresErrosNaoGravam()
{
    abrir({com(linhaValida(),
               {{u"IDENTIDADE"_s, QString()}, {u"ORGAO EXP"_s, QString()}, {u"BANCO"_s, QString()}})});
    const auto resultado = executar(true, TipoCadastro::BolsistaAmplaCap);
    QCOMPARE(resultado.erros,
             (QStringList{errado(u"IDENTIDADE EM BRANCO"_s), errado(u"ÓRGÃO EXPEDIDOR EM BRANCO"_s),
                          errado(u"BANCO EM BRANCO"_s)}));
    QCOMPARE(textoTotalErros(int(resultado.erros.size())), u"Total:  3 erro(s)"_s);
    QCOMPARE(resultado.gravadas, 0);
    QCOMPARE(pessoas(*m_dm), 0);
}

void TstImportaCadastroPessoal::validarSemConfirmarNaoGrava()
{
    abrir({linhaValida()});
    const auto resultado = executar(false, TipoCadastro::BolsistaAmplaCap);
    QCOMPARE(resultado.situacao, TdmImportarCadastroPessoal::Situacao::Concluida);
    QVERIFY(resultado.erros.isEmpty());
    QCOMPARE(resultado.gravadas, 0);
    QCOMPARE(pessoas(*m_dm), 0);
}

void TstImportaCadastroPessoal::pessoaNovaInserida()
{
    abrir({linhaValida()});
    const auto resultado = executar(true, TipoCadastro::BolsistaAmplaCap);
    QCOMPARE(resultado.gravadas, 1);

    const QVariantMap p = registro(*m_dm, cpfMaria);
    const QVariantMap esperado{{u"cod_tipocadastro"_s, TipoCadastro::BolsistaAmplaCap},
                               {u"nome_cadpessoal"_s, u"MARIA DA SILVA"_s},
                               {u"nomereduz_cadpessoal"_s, u"MARIA DA SILVA"_s},
                               {u"rg_cadpessoal"_s, u"MG-12.345"_s},
                               {u"orgaorg_cadpessoal"_s, u"SSP"_s},
                               {u"cod_formapgto"_s, u"03"_s},
                               {u"numbanco_cadpessoal"_s, u"756"_s},
                               {u"agencia_cadpessoal"_s, u"01234"_s},
                               {u"conta_cadpessoal"_s, u"000000056789"_s},
                               {u"dacconta_cadpessoal"_s, u"7"_s},
                               {u"ddd_cadpessoal"_s, u"31"_s},
                               {u"tel1_cadpessoal"_s, u"33334444"_s},
                               {u"dddCelular"_s, u"31"_s},
                               {u"numeroCelular"_s, u"999998888"_s},
                               {u"ramal1_cadpessoal"_s, u"00000000"_s},
                               {u"email"_s, u"maria@exemplo.com"_s},
                               {u"end_cadpessoal"_s, u"Rua A"_s},
                               {u"numend_cadpessoal"_s, u"10"_s},
                               {u"bairroend_cadpessoal"_s, u"CENTRO"_s},
                               {u"cidadeend_cadpessoal"_s, u"BELO HORIZONTE"_s},
                               {u"uf_estado"_s, u"MG"_s},
                               {u"cepend_cadpessoal"_s, u"30130000"_s},
                               {u"numdocinss_cadpessoal"_s, u"00000000000"_s},
                               {u"cpfPagadorPensao"_s, u"00000000000"_s},
                               {u"tipoPensao"_s, u"0"_s}};
    for (auto it = esperado.cbegin(); it != esperado.cend(); ++it)
        QCOMPARE(p.value(it.key()).toString(), it.value().toString());
    for (const QString &zero : {u"salbruto_cadpessoal"_s, u"numdepend_cadpessoal"_s, u"auxilioAlimentacao"_s,
                                u"codregimeservidor_cadpessoal"_s, u"cpfIdentificadorUnico"_s})
        QCOMPARE(p.value(zero).toInt(), 0);
    QCOMPARE(p.value(u"docinss_cadpessoal"_s).toInt(), 2);
    QVERIFY(p.value(u"matric_cadpessoal"_s).isNull());
    QVERIFY(p.value(u"compend_cadpessoal"_s).isNull());
}

void TstImportaCadastroPessoal::cpfNumericoInserido()
{
    // Typed as a number the CPF must read as its digits, not in exponent form.
    abrir({com(linhaValida(),
               {{u"CPF"_s, cpfMaria.toDouble()}, {u"LOGRADOURO"_s, QString()}, {u"UF"_s, QString()}})});
    QCOMPARE(m_importacao->linhas().constFirst().at(int(ColunaPessoal::Cpf)), cpfMaria);
    QVERIFY(executar(true, TipoCadastro::BolsistaAmplaCap).erros.isEmpty());
    const QVariantMap p = registro(*m_dm, cpfMaria);
    QCOMPARE(p.value(u"cpf_cadpessoal"_s).toString(), cpfMaria);
    QVERIFY(p.value(u"end_cadpessoal"_s).isNull());
    QVERIFY(p.value(u"uf_estado"_s).isNull());
}

void TstImportaCadastroPessoal::tiposComInss_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("inss");
    QTest::addColumn<QVariant>("numero");
    QTest::addColumn<int>("unico");
    QTest::addColumn<int>("regime");

    const QString pis = test::pisValido(u"1250000000"_s);
    QTest::newRow("self-employed with INSS") << TipoCadastro::Autonomo << pis << QVariant(pis) << 0 << 0;
    QTest::newRow("self-employed without: CPF is the only identifier")
        << TipoCadastro::Autonomo << QString() << QVariant() << 1 << 0;
    QTest::newRow("servant") << TipoCadastro::ServidorSemInssSemIr << pis << QVariant(pis) << 0 << 1;
}

void TstImportaCadastroPessoal::tiposComInss()
{
    QFETCH(QString, tipo);
    QFETCH(QString, inss);
    QFETCH(QVariant, numero);
    QFETCH(int, unico);
    QFETCH(int, regime);

    // Nobody in HR, validation off: only the type decides.
    test::impedirValidacaoRh(*m_dm, true);
    abrir({com(linhaValida(), {{u"INSS"_s, inss}})});
    QVERIFY(executar(true, tipo).erros.isEmpty());
    const QVariantMap p = registro(*m_dm, cpfMaria);
    QCOMPARE(p.value(u"numdocinss_cadpessoal"_s).toString(), numero.toString());
    QCOMPARE(p.value(u"numdocinss_cadpessoal"_s).isNull(), numero.isNull());
    QCOMPARE(p.value(u"cpfIdentificadorUnico"_s).toInt(), unico);
    QCOMPARE(p.value(u"codregimeservidor_cadpessoal"_s).toInt(), regime);
}

void TstImportaCadastroPessoal::cpfExistenteAtualizado()
{
    test::inserirPessoaDireto(*m_dm, cpfMaria, u"NOME ANTIGO"_s, TipoCadastro::Estagiario, {}, u"99"_s);
    SqlQuery(
        m_dm->connection(),
        u"UPDATE tbl_cadpessoal SET tel1_cadpessoal = '23456789', numeroCelular = '98888777', "
        "email = 'x@y.z', end_cadpessoal = 'RUA VELHA', rg_cadpessoal = ' mg-12.345 ' WHERE cpf_cadpessoal = :c"_s)
        .bind(u"c"_s, cpfMaria)
        .exec();
    abrir({com(linhaValida(), {{u"TELEFONE FIXO"_s, u"2345-6780"_s},
                               {u"TELEFONE CELULAR"_s, u"92345-6789"_s},
                               {u"BANCO"_s, u"0341"_s},
                               {u"AGENCIA SEM DV"_s, u"0123"_s},
                               {u"CONTA"_s, u"45678"_s},
                               {u"DV CONTA"_s, DvContaItau(u"0123"_s, u"45678"_s)}})});
    QVERIFY(executar(true, u" bolsista ampla cap"_s).erros.isEmpty());

    const QVariantMap p = registro(*m_dm, cpfMaria);
    QCOMPARE(p.value(u"nome_cadpessoal"_s).toString(), u"NOME ANTIGO"_s);
    QCOMPARE(p.value(u"cod_tipocadastro"_s).toString(), TipoCadastro::BolsistaAmplaCap);
    QCOMPARE(p.value(u"tel1_cadpessoal"_s).toString(), u"23456789"_s);
    QCOMPARE(p.value(u"numeroCelular"_s).toString(), u"923456789"_s);
    QCOMPARE(p.value(u"email"_s).toString(), u"maria@exemplo.com"_s);
    QCOMPARE(p.value(u"cod_formapgto"_s).toString(), u"03"_s);
    QCOMPARE(p.value(u"numbanco_cadpessoal"_s).toString(), u"341"_s);
    QCOMPARE(p.value(u"agencia_cadpessoal"_s).toString(), u"00123"_s);
    QCOMPARE(p.value(u"conta_cadpessoal"_s).toString(), u"000000045678"_s);
    QCOMPARE(p.value(u"dacconta_cadpessoal"_s).toString(), DvContaItau(u"0123"_s, u"45678"_s));
    QCOMPARE(p.value(u"numdocinss_cadpessoal"_s).toString(), u"00000000000"_s);
    QCOMPARE(p.value(u"end_cadpessoal"_s).toString(), u"Rua A"_s);
    QCOMPARE(p.value(u"cidadeend_cadpessoal"_s).toString(), u"BELO HORIZONTE"_s);
    QCOMPARE(p.value(u"uf_estado"_s).toString(), u"MG"_s);
    // Equal once trimmed: the identity stays as stored.
    QCOMPARE(p.value(u"rg_cadpessoal"_s).toString(), u" mg-12.345 "_s);
    QCOMPARE(p.value(u"orgaorg_cadpessoal"_s).toString(), u"SSP"_s);
}

void TstImportaCadastroPessoal::contatoNaAtualizacao_data()
{
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("guardado");
    QTest::addColumn<QString>("celula");
    QTest::addColumn<QString>("esperado");

    QTest::newRow("phone with as many digits is kept")
        << u"TELEFONE FIXO"_s << u"tel1_cadpessoal"_s << u"23456789"_s << u"2345-6780"_s << u"23456789"_s;
    QTest::newRow("phone with one digit more: its first eight")
        << u"TELEFONE FIXO"_s << u"tel1_cadpessoal"_s << u"23456789"_s << u"92345-6789"_s << u"92345678"_s;
    QTest::newRow("phone left empty in the sheet is cleared")
        << u"TELEFONE FIXO"_s << u"tel1_cadpessoal"_s << u"23456789"_s << QString() << QString();
    QTest::newRow("area code of two digits is kept")
        << u"DDD TEL FIXO"_s << u"ddd_cadpessoal"_s << u"31"_s << u"(21)"_s << u"31"_s;
    QTest::newRow("mobile: its first nine digits") << u"TELEFONE CELULAR"_s << u"numeroCelular"_s
                                                   << u"98888777"_s << u"(31) 99999-8888"_s << u"319999988"_s;
    QTest::newRow("e-mail as long once trimmed is kept")
        << u"E-MAIL"_s << u"email"_s << u"x@y.z"_s << u" a@b.c "_s << u"x@y.z"_s;
    QTest::newRow("e-mail of another length")
        << u"E-MAIL"_s << u"email"_s << u"x@y.z"_s << u" maria@exemplo.com"_s << u"maria@exemplo.com"_s;
}

void TstImportaCadastroPessoal::contatoNaAtualizacao()
{
    QFETCH(QString, titulo);
    QFETCH(QString, coluna);
    QFETCH(QString, guardado);
    QFETCH(QString, celula);
    QFETCH(QString, esperado);

    test::inserirPessoaDireto(*m_dm, cpfMaria, u"MARIA"_s, TipoCadastro::Estagiario);
    SqlQuery(m_dm->connection(), u"UPDATE tbl_cadpessoal SET %1 = :v WHERE cpf_cadpessoal = :c"_s.arg(coluna))
        .bind({{u"v"_s, guardado}, {u"c"_s, cpfMaria}})
        .exec();
    abrir({com(linhaValida(), {{titulo, celula}})});
    QVERIFY(executar(true, TipoCadastro::Estagiario).erros.isEmpty());
    QCOMPARE(registro(*m_dm, cpfMaria).value(coluna).toString(), esperado);
}

void TstImportaCadastroPessoal::bancoSemContaNaAtualizacao()
{
    test::inserirPessoaDireto(*m_dm, cpfMaria, u"MARIA"_s, TipoCadastro::Estagiario);
    abrir(
        {com(linhaValida(), {{u"BANCO"_s, u"0"_s}, {u"AGENCIA SEM DV"_s, u"55"_s}, {u"CONTA"_s, u"66"_s}})});
    QVERIFY(executar(true, TipoCadastro::Estagiario).erros.isEmpty());
    const QVariantMap p = registro(*m_dm, cpfMaria);
    QCOMPARE(
        (QStringList{p.value(u"cod_formapgto"_s).toString(), p.value(u"numbanco_cadpessoal"_s).toString(),
                     p.value(u"agencia_cadpessoal"_s).toString(), p.value(u"conta_cadpessoal"_s).toString(),
                     p.value(u"dacconta_cadpessoal"_s).toString()}),
        (QStringList{u"10"_s, u"000"_s, u"00000"_s, u"000000000000"_s, u"0"_s}));
}

void TstImportaCadastroPessoal::mesmoCpfDuasVezes()
{
    abrir({linhaValida(), com(linhaValida(), {{u"NOME"_s, u"Outro Nome"_s}, {u"CIDADE"_s, u"Contagem"_s}})});
    const auto resultado = executar(true, TipoCadastro::BolsistaAmplaCap);
    QCOMPARE(resultado.gravadas, 2);
    QCOMPARE(pessoas(*m_dm), 1);
    const QVariantMap p = registro(*m_dm, cpfMaria);
    QCOMPARE(p.value(u"nome_cadpessoal"_s).toString(), u"MARIA DA SILVA"_s);
    QCOMPARE(p.value(u"cidadeend_cadpessoal"_s).toString(), u"CONTAGEM"_s);
}

void TstImportaCadastroPessoal::inssRepetidoNaPlanilha()
{
    const QString pis = test::pisValido(u"1250000000"_s);
    const QVariantMap joao =
        com(linhaValida(), {{u"CPF"_s, cpfJoao}, {u"NOME"_s, u"Joao"_s}, {u"INSS"_s, pis}});
    abrir({com(linhaValida(), {{u"INSS"_s, pis}}), joao});
    test::impedirValidacaoRh(*m_dm, true);

    QVERIFY(executar(false, TipoCadastro::Autonomo).erros.isEmpty());
    QCOMPARE(executar(true, TipoCadastro::Autonomo).erros,
             QStringList{linhaErroImportacao(u"INSS DUPLICADO"_s, cpfJoao, u"Joao"_s)});
    QCOMPARE(pessoas(*m_dm), 1);
}

void TstImportaCadastroPessoal::validacaoRhDesligada()
{
    test::inserirServidorRh(*m_dm, servidorMaria());
    test::impedirValidacaoRh(*m_dm, true);
    abrir({linhaValida(), com(linhaValida(), {{u"CPF"_s, cpfJoao}})});
    QVERIFY(executar(false, TipoCadastro::BolsistaAmplaCap).erros.isEmpty());
    QVERIFY(executar(false, TipoCadastro::ServidorSemInssComIr).erros.isEmpty());
}

void TstImportaCadastroPessoal::rhForaDoArInterrompe()
{
    RhForaDoAr rh;
    m_importacao = std::make_unique<TdmImportarCadastroPessoal>(*m_dm, rh, m_ui);
    abrir({com(linhaValida(), {{u"CPF"_s, u"1"_s}}), linhaValida()});
    const auto resultado = executar(true, TipoCadastro::BolsistaAmplaCap);
    QCOMPARE(resultado.situacao, TdmImportarCadastroPessoal::Situacao::Interrompida);
    QCOMPARE(resultado.erros, QStringList{errado(u"CPF TAMANHO INVÁLIDO"_s, u"1"_s)});
    QCOMPARE(m_ui.messages.constLast(),
             (Message{u"plain"_s, u"ERRO NA GRAVAÇÃO DOS DADOS! (servidor RH fora do ar)"_s}));
    QVERIFY(!m_importacao->planilhaAberta());
    QCOMPARE(pessoas(*m_dm), 0);
    m_importacao.reset();
}

QTEST_GUILESS_MAIN(TstImportaCadastroPessoal)
#include "tst_importacadastropessoal.moc"
