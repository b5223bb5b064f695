#include "../registers/tst_cadpessoal_dados.h"
#include "common/registertypes.h"
#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "imports/importacaoplanilha.h"
#include "imports/importaitensfolha.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"
#include "util/money.h"
#include "xlsfixture.h"

#include <QDir>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace kelm;
using namespace Qt::StringLiterals;
using Message = test::ScriptedInteraction::Message;
using Situacao = TdmImportarPessoaFolhaPagamento::Situacao;

namespace
{

const QString cpfMaria = test::cpfValido(u"529982247"_s);
const QString cpfJoao = test::cpfValido(u"111444777"_s);
const QString cpfNinguem = test::cpfValido(u"222333444"_s);

QString errado(const QString &motivo, const QString &cpf, const QString &nome)
{
    return linhaErroImportacao(motivo, cpf, nome);
}

} // namespace

class TstImportaItensFolha : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void errosDaLinha_data();
    void errosDaLinha();
    void semPlanilha();
    void itemGravado();
    void segundaVezNadaImporta();
    void valorQueNaoENumero();
    void folhaFechadaNadaRecebe();
    void folhaFechadaDuranteAImportacao();
    void execucaoNoHistorico_data();
    void execucaoNoHistorico();

private:
    void abrir(const QList<QVariantList> &linhas);
    TdmImportarPessoaFolhaPagamento::Resultado executar(bool confirmar)
    {
        return m_importacao->executar(confirmar);
    }
    int itens() const
    {
        return SqlQuery(m_dm->connection(), u"SELECT COUNT(*) FROM tbl_itemfolha"_s).scalar().toInt();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<test::TempDataFolder> m_pasta;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
    std::unique_ptr<TdmImportarPessoaFolhaPagamento> m_importacao;
    int m_codFolha = 0;
};

void TstImportaItensFolha::init()
{
    m_pasta = std::make_unique<test::TempDataFolder>();
    m_dm = m_pasta->createDatabase();
    m_dm->database().pinClock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)));
    test::inserirPessoaDireto(*m_dm, cpfMaria, u"MARIA"_s, TipoCadastro::BolsistaAmplaCap);
    test::inserirPessoaDireto(*m_dm, cpfJoao, u"JOAO"_s, TipoCadastro::Estagiario);
    execSql(m_dm->connection(), u"INSERT INTO tbl_folha (nome_folha) VALUES ('BOLSAS MARCO')"_s);
    m_codFolha = SqlQuery(m_dm->connection(), u"SELECT MAX(cod_folha) FROM tbl_folha"_s).scalar().toInt();
    // Joao is already on the sheet.
    SqlQuery(m_dm->connection(), u"INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal) VALUES (:f, :c)"_s)
        .bind({{u"f"_s, m_codFolha}, {u"c"_s, cpfJoao}})
        .exec();
    m_ui.clear();
    m_ui.confirmAnswers.clear();
    m_ui.fileAnswers.clear();
    m_importacao = std::make_unique<TdmImportarPessoaFolhaPagamento>(*m_dm, m_ui, m_codFolha);
}

void TstImportaItensFolha::cleanup()
{
    m_importacao.reset();
    m_dm.reset();
    m_pasta.reset();
}

void TstImportaItensFolha::abrir(const QList<QVariantList> &linhas)
{
    test::FolhaXls folha{u"MERQ"_s, {{u"nome"_s, u"Cpf"_s, u"VALOR"_s}}};
    folha.linhas.append(linhas);
    const QString caminho = m_dir.filePath(u"itens.xls"_s);
    QVERIFY(test::escreverXls(caminho, {folha}));
    QVERIFY(m_importacao->abrirPlanilha(caminho));
    m_ui.clear();
}

void TstImportaItensFolha::errosDaLinha_data()
{
    QTest::addColumn<QVariantList>("linha");
    QTest::addColumn<QStringList>("erros");

    QString cpfRuim = cpfMaria;
    cpfRuim[10] = cpfRuim[10] == u'0' ? u'1' : u'0';
    QTest::newRow("empty CPF: no line, no count")
        << QVariantList{u"Maria"_s, QVariant(), QVariant()} << QStringList();
    QTest::newRow("CPF with punctuation")
        << QVariantList{u"Maria"_s, u"529.982.247-25"_s, u"10"_s}
        << QStringList{errado(u"CPF TAMANHO INVÁLIDO"_s, u"529.982.247-25"_s, u"Maria"_s)};
    QTest::newRow("CPF check digits") << QVariantList{u"Maria"_s, cpfRuim, u"10"_s}
                                      << QStringList{errado(u"CPF INVÁLIDO"_s, cpfRuim, u"Maria"_s)};
    QTest::newRow("not registered") << QVariantList{u"Ninguem"_s, cpfNinguem, u"10"_s}
                                    << QStringList{linhaErroImportacao(
                                           u"CPF INEXISTENTE NO CADASTRO PESSOAL"_s, cpfNinguem)};
    QTest::newRow("already on the sheet")
        << QVariantList{u"Joao"_s, cpfJoao, u"10"_s}
        << QStringList{errado(u"CPF EXISTE NA FOLHA DE PAGAMENTO"_s, cpfJoao, u"Joao"_s)};
    QTest::newRow("name and amount blank")
        << QVariantList{u" "_s, cpfMaria, u" "_s}
        << QStringList{linhaErroImportacao(u"NOME EM BRANCO"_s, cpfMaria),
                       errado(u"VALOR DE PAGAMENTO EM BRANCO"_s, cpfMaria, u" "_s)};
    QTest::newRow("amount not a number passes validation")
        << QVariantList{u"Maria"_s, cpfMaria, u"abc"_s} << QStringList();
}

void TstImportaItensFolha::errosDaLinha()
{
    QFETCH(QVariantList, linha);
    QFETCH(QStringList, erros);

    abrir({linha});
    const auto resultado = executar(false);
    QCOMPARE(resultado.situacao, Situacao::Concluida);
    QCOMPARE(resultado.erros, erros);
    QCOMPARE(m_ui.messages,
             (QList<Message>{{u"information"_s,
                              u"Verificação concluída: nada foi gravado; %1 erro(s)."_s.arg(erros.size())}}));
    QCOMPARE(itens(), 1);
}

void TstImportaItensFolha::semPlanilha()
{
    QCOMPARE(executar(true).situacao, Situacao::NaoIniciada);
    QCOMPARE(m_ui.messages, (QList<Message>{{u"information"_s, u"INFORME O ARQUIVO EXCEL!"_s}}));
    QCOMPARE(m_importacao->nomeFolha(), u"BOLSAS MARCO"_s);
}

void TstImportaItensFolha::itemGravado()
{
    abrir({{u"Maria"_s, cpfMaria.toDouble(), 1500.5}});
    QCOMPARE(executar(true).gravadas, 1);

    SqlQuery query(m_dm->connection(),
                   u"SELECT * FROM tbl_itemfolha WHERE cod_folha = :f AND cpf_cadpessoal = :c"_s);
    query.bind({{u"f"_s, m_codFolha}, {u"c"_s, cpfMaria}}).exec();
    QVERIFY(query.next());
    const QSqlRecord item = query.raw().record();
    QCOMPARE(Money::fromSql(item.value(u"salbruto_itemfolha"_s)).raw(), Money::parse(u"1500,50"_s)->raw());
    QCOMPARE(Money::fromSql(item.value(u"qtd_funcao"_s)).raw(), Money::fromReais(1).raw());
    QCOMPARE(item.value(u"nome_funcao"_s).toString(), u"NENHUMA"_s);
    QCOMPARE(item.value(u"cod_tipocadastro"_s).toString(), TipoCadastro::BolsistaAmplaCap);
    QCOMPARE(item.value(u"cod_formapgto"_s).toString(), u"03"_s);
    QCOMPARE((QStringList{item.value(u"numbanco_itemfolha"_s).toString(),
                          item.value(u"agencia_itemfolha"_s).toString(),
                          item.value(u"conta_itemfolha"_s).toString(),
                          item.value(u"dacconta_itemfolha"_s).toString()}),
             (QStringList{u"756"_s, u"00001"_s, u"000000000002"_s, u"3"_s}));
    QCOMPARE(item.value(u"dtprevpag_itemfolha"_s).toString(), u"2024-03-05 14:30:00"_s);
    QCOMPARE(item.value(u"dtliquid_folha"_s).toString(), u"2024-03-05 14:30:00"_s);
    for (const QString &zero : {u"salliq_itemfolha"_s, u"descir_itemfolha"_s, u"valorinss_itemfolha"_s,
                                u"descinss_itemfolha"_s, u"valunidade_funcao"_s, u"descpensao_itemfolha"_s,
                                u"auxilioAlimentacao"_s, u"descInssDevolvido"_s}) {
        QVERIFY2(!item.value(zero).isNull(), qPrintable(zero));
        QCOMPARE(item.value(zero).toLongLong(), 0);
    }
}

void TstImportaItensFolha::segundaVezNadaImporta()
{
    abrir({{u"Maria"_s, cpfMaria, u"10"_s}, {u"Maria de novo"_s, cpfMaria, u"20"_s}});
    QVERIFY(executar(false).erros.isEmpty());
    QCOMPARE(executar(true).erros,
             QStringList{errado(u"CPF EXISTE NA FOLHA DE PAGAMENTO"_s, cpfMaria, u"Maria de novo"_s)});
    QCOMPARE(itens(), 2);
    QCOMPARE(executar(true).erros.size(), 2);
    QCOMPARE(itens(), 2);
}

void TstImportaItensFolha::valorQueNaoENumero()
{
    test::inserirPessoaDireto(*m_dm, cpfNinguem, u"OUTRA"_s, TipoCadastro::Estagiario);
    abrir({{u"Maria"_s, cpfMaria, u"1.234,56"_s}, {u"Outra"_s, cpfNinguem, u"abc"_s}});
    const auto resultado = executar(true);
    QCOMPARE(resultado.situacao, Situacao::Interrompida);
    QCOMPARE(
        m_ui.messages,
        (QList<Message>{{u"plain"_s, u"ERRO NA GRAVAÇÃO DOS DADOS! ('abc' não é um número válido.)"_s}}));
    QVERIFY(!m_importacao->planilhaAberta());
    // The first item stays.
    QCOMPARE(itens(), 2);
}

QString mensagemFolhaFechada(int codFolha)
{
    return u"A folha %1 está fechada e seus itens não podem ser alterados. Só um administrador pode reabri-la."_s
        .arg(codFolha);
}

// A paid sheet: a confirmed run is refused before it records or writes anything; checking the
// rows is still allowed.
void TstImportaItensFolha::folhaFechadaNadaRecebe()
{
    execSql(m_dm->connection(), u"UPDATE tbl_folha SET fechada_folha = 1"_s);
    abrir({{u"Maria"_s, cpfMaria, u"10"_s}});
    const int eventos = test::auditRows(*m_dm).size();
    QCOMPARE(executar(true).situacao, Situacao::NaoIniciada);
    QCOMPARE(m_ui.messages, (QList<Message>{{u"error"_s, mensagemFolhaFechada(m_codFolha)}}));
    QCOMPARE(itens(), 1);
    QCOMPARE(test::auditRows(*m_dm).size(), eventos);
    m_ui.clear();
    QCOMPARE(executar(false).situacao, Situacao::Concluida);
}

// Another workstation closes the sheet after the run began: the rows not yet written stay out.
void TstImportaItensFolha::folhaFechadaDuranteAImportacao()
{
    test::inserirPessoaDireto(*m_dm, cpfNinguem, u"OUTRA"_s, TipoCadastro::Estagiario);
    abrir({{u"Maria"_s, cpfMaria, u"10"_s}, {u"Outra"_s, cpfNinguem, u"20"_s}});
    const auto resultado = m_importacao->executar(true, [this](int linha, const QStringList &, int) {
        // Between the first row's check and its write.
        if (linha == 0)
            test::withRawConnection(m_pasta->databaseFile(), [this](QSqlDatabase &outra) {
                SqlQuery(outra, u"UPDATE tbl_folha SET fechada_folha = 1 WHERE cod_folha = :f"_s)
                    .bind(u"f"_s, m_codFolha)
                    .exec();
            });
    });
    QCOMPARE(resultado.situacao, Situacao::Interrompida);
    QCOMPARE(resultado.gravadas, 0);
    QCOMPARE(m_ui.messages,
             (QList<Message>{{u"plain"_s, mensagemErroGravacao(mensagemFolhaFechada(m_codFolha))}}));
    QCOMPARE(itens(), 1);
}

void TstImportaItensFolha::execucaoNoHistorico_data()
{
    QTest::addColumn<QList<QVariantList>>("linhas");
    QTest::addColumn<bool>("confirmar");
    QTest::addColumn<bool>("semHistorico");
    QTest::addColumn<QStringList>("eventos"); // after "maria | Importação de planilha "
    QTest::addColumn<int>("gravados");

    const QString folha = u"; Itens da Folha: %1;"_s;
    const QString arquivo = u" Arquivo: itens.xls - pasta %2;"_s;
    QTest::newRow("confirmed run") << QList<QVariantList>{{u"Maria"_s, cpfMaria, u"10"_s}} << true << false
                                   << QStringList{u"iniciada"_s + folha + arquivo,
                                                  u"concluída"_s + folha + u" Registros gravados: 1;"_s +
                                                      arquivo}
                                   << 1;
    QTest::newRow("run stopped by a row")
        << QList<QVariantList>{{u"Maria"_s, cpfMaria, u"10"_s}, {u"Outra"_s, cpfJoao, u"abc"_s}} << true
        << false
        << QStringList{u"iniciada"_s + folha + arquivo,
                       u"interrompida"_s + folha + u" Registros gravados: 1;"_s + arquivo}
        << 1;
    QTest::newRow("check only") << QList<QVariantList>{{u"Maria"_s, cpfMaria, u"10"_s}} << false << false
                                << QStringList() << 0;
    // A run whose event cannot be stored writes no row.
    QTest::newRow("history unavailable")
        << QList<QVariantList>{{u"Maria"_s, cpfMaria, u"10"_s}} << true << true << QStringList() << 0;
}

// A confirmed run is in the history before its first row is written, and again at its end with
// the rows written.
void TstImportaItensFolha::execucaoNoHistorico()
{
    QFETCH(QList<QVariantList>, linhas);
    QFETCH(bool, confirmar);
    QFETCH(bool, semHistorico);
    QFETCH(QStringList, eventos);
    QFETCH(int, gravados);

    // Joao is taken off the sheet so that a row of his reaches the write.
    execSql(m_dm->connection(), u"DELETE FROM tbl_itemfolha"_s);
    m_dm->iniciarSessao(u"maria"_s, u"USUÁRIO"_s);
    abrir(linhas);
    if (semHistorico)
        execSql(m_dm->connection(), test::dropTableStatement(u"tbl_audit"_s));
    const QStringList antes = semHistorico ? QStringList() : test::auditRows(*m_dm);
    QCOMPARE(executar(confirmar).gravadas, gravados);
    QCOMPARE(itens(), gravados);
    if (semHistorico) {
        QCOMPARE(m_ui.messages.size(), 1);
        QVERIFY2(m_ui.messages.constFirst().text.startsWith(u"ERRO NA GRAVAÇÃO DOS DADOS! ("_s),
                 qPrintable(m_ui.messages.constFirst().text));
        return;
    }
    QStringList esperados;
    for (const QString &evento : eventos)
        esperados.append(u"maria | Importação de planilha "_s +
                         evento.arg(m_codFolha).arg(QDir::toNativeSeparators(m_dir.path())));
    QCOMPARE(test::auditRows(*m_dm).mid(antes.size()), esperados);
}

QTEST_GUILESS_MAIN(TstImportaItensFolha)
#include "tst_importaitensfolha.moc"
