#include "db/dberror.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "pessoabuilder.h"
#include "registers/tdmfuncao.h"
#include "registers/tdmprojeto.h"
#include "scriptedinteraction.h"

#include <QTest>

using namespace kelm;
using Messages = QList<test::ScriptedInteraction::Message>;

namespace
{

QString deleteRefusal(const std::function<void()> &deletion)
{
    try {
        deletion();
    } catch (const DbError &error) {
        return error.message();
    }
    return {};
}

} // namespace

class TstFuncoesProjetos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void protectedRows_data();
    void protectedRows();
    void newFunction();
    void functionNames_data();
    void functionNames();
    void protectedFunctionIsNotWritten();
    void unitValue_data();
    void unitValue();
    void functionDeletion();
    void projectChecks_data();
    void projectChecks();
    void newAndEditedProject();
    void projectDeletion();

private:
    Funcao storedFunction(const QString &nome);
    Projeto storedProject(const QString &nome);

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    test::ScriptedInteraction m_ui;
};

void TstFuncoesProjetos::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_dm = m_folder->createDatabase();
    m_ui.clear();
}

void TstFuncoesProjetos::cleanup()
{
    m_dm.reset();
    m_folder.reset();
}

Funcao TstFuncoesProjetos::storedFunction(const QString &nome)
{
    for (const Funcao &f : TdmFuncao(m_dm->connection()).listar()) {
        if (f.nome == nome)
            return f;
    }
    return {};
}

Projeto TstFuncoesProjetos::storedProject(const QString &nome)
{
    for (const Projeto &p : TdmProjeto(m_dm->connection()).listar()) {
        if (p.nome == nome)
            return p;
    }
    return {};
}

void TstFuncoesProjetos::protectedRows_data()
{
    QTest::addColumn<bool>("projeto");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("editMessage");
    QTest::addColumn<QString>("deleteMessage");
    QTest::newRow("NENHUMA") << false << "NENHUMA"
                             << "Você não pode modificar esta função."
                             << "Você não pode excluir esta função.";
    QTest::newRow("Nenhuma in mixed case") << false << "Nenhuma" << QString() << QString();
    QTest::newRow("NENHUMA with a blank") << false << "NENHUMA " << QString() << QString();
    QTest::newRow("OUTROS PROJETOS") << true << "OUTROS PROJETOS"
                                     << "Você não pode modificar este Projeto."
                                     << "Você não pode excluir este Projeto.";
    QTest::newRow("Outros Projetos in mixed case") << true << "Outros Projetos" << QString() << QString();
}

void TstFuncoesProjetos::protectedRows()
{
    QFETCH(bool, projeto);
    QFETCH(QString, nome);
    QFETCH(QString, editMessage);
    QFETCH(QString, deleteMessage);

    const bool mayEdit = projeto ? TdmProjeto::podeModificar({std::nullopt, nome, {}}, m_ui)
                                 : TdmFuncao::podeModificar({std::nullopt, nome, {}, {}, {}}, m_ui);
    const bool mayDelete = projeto ? TdmProjeto::podeExcluir({std::nullopt, nome, {}}, m_ui)
                                   : TdmFuncao::podeExcluir({std::nullopt, nome, {}, {}, {}}, m_ui);
    QCOMPARE(mayEdit, editMessage.isEmpty());
    QCOMPARE(mayDelete, deleteMessage.isEmpty());
    Messages expected;
    if (!editMessage.isEmpty())
        expected = {{QStringLiteral("information"), editMessage},
                    {QStringLiteral("information"), deleteMessage}};
    QCOMPARE(m_ui.messages, expected);
}

void TstFuncoesProjetos::newFunction()
{
    TdmFuncao dm(m_dm->connection());
    Funcao funcao{std::nullopt, QStringLiteral("Plantão"), QStringLiteral("HORA"), Money::fromRaw(12345678),
                  QStringLiteral("Plantão noturno\nna emergência")};
    QCOMPARE(dm.salvar(funcao), std::nullopt);
    QVERIFY(funcao.linha);

    // New functions get ordering key 1; the value is kept in ten-thousandths.
    SqlQuery query(
        m_dm->connection(),
        QStringLiteral(
            "SELECT cod_funcao, valorunidade_funcao FROM tbl_funcao WHERE nome_funcao = 'Plantão'"));
    query.exec();
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 1);
    QCOMPARE(query.value(1).toLongLong(), 12345678);

    const QList<Funcao> listed = dm.listar();
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.first().nome, FuncaoNenhuma);
    QCOMPARE(listed.last(), funcao);
    QCOMPARE(TdmFuncao::valorFormatado(funcao.valor), QStringLiteral("R$ 1.234,57"));
}

void TstFuncoesProjetos::functionNames_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("message"); // empty: accepted
    const QString repeated = QStringLiteral("Já existe uma função com este nome.");
    QTest::newRow("new name") << "DIÁRIA" << QString();
    QTest::newRow("another function's name") << "Consulta" << repeated;
    QTest::newRow("another function's name in other case") << "CONSULTA" << repeated;
    QTest::newRow("the placeholder's name in other case") << "nenhuma" << repeated;
    QTest::newRow("its own name") << "Plantão" << QString();
    QTest::newRow("empty name") << "" << QString();
    QTest::newRow("50 characters") << QString(50, u'X') << QString();
    QTest::newRow("51 characters") << QString(51, u'X')
                                   << QStringLiteral(
                                          "O campo \"Nome da Função\" aceita no máximo 50 caracteres.");
}

void TstFuncoesProjetos::functionNames()
{
    QFETCH(QString, nome);
    QFETCH(QString, message);
    TdmFuncao dm(m_dm->connection());
    Funcao consulta{std::nullopt, QStringLiteral("Consulta"), {}, {}, {}};
    Funcao plantao{std::nullopt, QStringLiteral("Plantão"), {}, {}, {}};
    QCOMPARE(dm.salvar(consulta), std::nullopt);
    QCOMPARE(dm.salvar(plantao), std::nullopt);

    plantao.nome = nome;
    const auto refused = dm.salvar(plantao);
    if (message.isEmpty()) {
        QCOMPARE(refused, std::nullopt);
        QCOMPARE(storedFunction(nome).linha, plantao.linha);
    } else {
        QCOMPARE(refused, (FieldError{CampoFuncao::Nome, message}));
        QVERIFY(storedFunction(QStringLiteral("Plantão")).linha);
    }
}

void TstFuncoesProjetos::protectedFunctionIsNotWritten()
{
    Funcao nenhuma = storedFunction(FuncaoNenhuma);
    QVERIFY(nenhuma.linha);
    nenhuma.nome = QStringLiteral("OUTRA");
    QCOMPARE(TdmFuncao(m_dm->connection()).salvar(nenhuma),
             (FieldError{CampoFuncao::Nome, QStringLiteral("Você não pode modificar esta função.")}));
    QVERIFY(storedFunction(FuncaoNenhuma).linha);
}

void TstFuncoesProjetos::unitValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("grouped") << "1.234,56" << true << qint64(12345600);
    QTest::newRow("with R$") << "R$ 10" << true << qint64(100000);
    QTest::newRow("four decimals") << "0,1234" << true << qint64(1234);
    QTest::newRow("empty is zero") << "  " << true << qint64(0);
    QTest::newRow("dot as decimal point") << "1234.56" << false << qint64(0);
    QTest::newRow("letters") << "dez" << false << qint64(0);
}

void TstFuncoesProjetos::unitValue()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(qint64, raw);
    Money valor = Money::fromRaw(-1);
    const auto refused = TdmFuncao::lerValor(typed, valor);
    if (accepted) {
        QCOMPARE(refused, std::nullopt);
        QCOMPARE(valor.raw(), raw);
    } else {
        QCOMPARE(refused,
                 (FieldError{CampoFuncao::Valor,
                             QStringLiteral("Valor da Unidade inválido. Digite o valor como 1.234,56.")}));
        QCOMPARE(valor.raw(), qint64(-1));
    }
}

void TstFuncoesProjetos::functionDeletion()
{
    TdmFuncao dm(m_dm->connection());
    Funcao usada{std::nullopt, QStringLiteral("Consulta"), {}, {}, {}};
    Funcao livre{std::nullopt, QStringLiteral("Plantão"), {}, {}, {}};
    QCOMPARE(dm.salvar(usada), std::nullopt);
    QCOMPARE(dm.salvar(livre), std::nullopt);
    execSql(m_dm->connection(),
            QStringLiteral("INSERT INTO tbl_folha (cod_folha, nome_folha) VALUES (1, 'F')"));
    test::PessoaBuilder(QStringLiteral("12345678909")).nome(QStringLiteral("A")).insert(m_dm->connection());
    // Items refer to their function by name, compared without regard to case.
    execSql(m_dm->connection(),
            QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, nome_funcao) "
                           "VALUES (1, '12345678909', 'CONSULTA')"));

    QCOMPARE(deleteRefusal([&] { dm.excluir(usada); }),
             QStringLiteral(
                 "Esta função não pode ser excluída porque há itens de folha de pagamento que a utilizam."));
    QCOMPARE(deleteRefusal([&] { dm.excluir(storedFunction(FuncaoNenhuma)); }),
             QStringLiteral("Você não pode excluir esta função."));
    QCOMPARE(deleteRefusal([&] { dm.excluir(livre); }), QString());

    QStringList names;
    for (const Funcao &f : dm.listar())
        names.append(f.nome);
    QCOMPARE(names, (QStringList{FuncaoNenhuma, QStringLiteral("Consulta")}));
}

void TstFuncoesProjetos::projectChecks_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    const QString semNome = QStringLiteral("Você precisa digitar o Nome do Projeto.");
    QTest::newRow("empty name") << ""
                                << "" << CampoProjeto::Nome << semNome;
    QTest::newRow("blank name") << "   "
                                << "algo" << CampoProjeto::Nome << semNome;
    QTest::newRow("name before description length")
        << "" << QString(256, u'x') << CampoProjeto::Nome << semNome;
    QTest::newRow("name too long") << QString(151, u'P') << "" << CampoProjeto::Nome
                                   << QStringLiteral(
                                          "O campo \"Nome do Projeto\" aceita no máximo 150 caracteres.");
    QTest::newRow("description too long")
        << "SAÚDE" << QString(256, u'x') << CampoProjeto::Descricao
        << QStringLiteral("O campo \"Descrição do Projeto\" aceita no máximo 255 caracteres.");
}

void TstFuncoesProjetos::projectChecks()
{
    QFETCH(QString, nome);
    QFETCH(QString, descricao);
    QFETCH(QString, field);
    QFETCH(QString, message);
    TdmProjeto dm(m_dm->connection());
    Projeto projeto{std::nullopt, nome, descricao};
    QCOMPARE(dm.salvar(projeto), (FieldError{field, message}));
    QVERIFY(!projeto.codigo);
    QCOMPARE(dm.listar().size(), 1);
}

void TstFuncoesProjetos::newAndEditedProject()
{
    TdmProjeto dm(m_dm->connection());
    Projeto projeto{std::nullopt, QStringLiteral("SAÚDE DA FAMÍLIA"), QStringLiteral("Linha 1\nLinha 2")};
    QCOMPARE(dm.salvar(projeto), std::nullopt);
    QVERIFY(projeto.codigo);
    projeto.nome = QStringLiteral("SAÚDE");
    QCOMPARE(dm.salvar(projeto), std::nullopt);
    const QList<Projeto> listed = dm.listar();
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.first().nome, ProjetoOutros);
    QCOMPARE(listed.last(), projeto);

    Projeto outros = listed.first();
    outros.descricao = QStringLiteral("mudada");
    QCOMPARE(dm.salvar(outros),
             (FieldError{CampoProjeto::Nome, QStringLiteral("Você não pode modificar este Projeto.")}));
    QCOMPARE(dm.listar().first(), listed.first());
}

void TstFuncoesProjetos::projectDeletion()
{
    TdmProjeto dm(m_dm->connection());
    Projeto ligado{std::nullopt, QStringLiteral("LIGADO"), {}};
    Projeto antigo{std::nullopt, QStringLiteral("ANTIGO"), {}};
    Projeto livre{std::nullopt, QStringLiteral("LIVRE"), {}};
    for (Projeto *p : {&ligado, &antigo, &livre})
        QCOMPARE(dm.salvar(*p), std::nullopt);
    SqlQuery(m_dm->connection(),
             QStringLiteral("INSERT INTO tbl_folha (cod_folha, nome_folha, cod_projeto) VALUES (1, 'F', :p)"))
        .bind(QStringLiteral("p"), *antigo.codigo)
        .exec();
    SqlQuery(m_dm->connection(),
             QStringLiteral("INSERT INTO tbl_folhaprojeto (cod_folha, cod_projeto) VALUES (1, :p)"))
        .bind(QStringLiteral("p"), *ligado.codigo)
        .exec();

    const QString emUso =
        QStringLiteral("Este projeto não pode ser excluído porque há folhas de pagamento associadas a ele.");
    QCOMPARE(deleteRefusal([&] { dm.excluir(ligado); }), emUso);
    QCOMPARE(deleteRefusal([&] { dm.excluir(antigo); }), emUso);
    QCOMPARE(deleteRefusal([&] { dm.excluir(storedProject(ProjetoOutros)); }),
             QStringLiteral("Você não pode excluir este Projeto."));
    QCOMPARE(deleteRefusal([&] { dm.excluir(livre); }), QString());
    QCOMPARE(dm.listar().size(), 3);
    QVERIFY(!storedProject(QStringLiteral("LIVRE")).codigo);
}

QTEST_GUILESS_MAIN(TstFuncoesProjetos)
#include "tst_funcoesprojetos.moc"
