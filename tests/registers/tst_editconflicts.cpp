#include "common/editconflict.h"
#include "common/registertypes.h"
#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "payroll/tdmfolha.h"
#include "payroll/tdmitemfolha.h"
#include "registers/tdmcadpessoal.h"
#include "registers/tdmfuncao.h"
#include "registers/tdmpagador.h"
#include "registers/tdmprojeto.h"
#include "scriptedinteraction.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"
#include "session/users.h"
#include "tst_cadpessoal_dados.h"

#include <QTest>
#include <functional>
#include <memory>

using namespace kelm;

// Two workstations on one database file, each with its own connection and data modules: the
// second save of a record both had open is refused, whatever kind of record it is.
namespace
{

const QString alteradoPorOutro = QStringLiteral(
    "Este registro foi alterado por outro usuário depois que você começou a editá-lo. Os dados "
    "atuais foram carregados novamente; refaça a alteração.");
const QString excluidoPorOutro = QStringLiteral(
    "Este registro foi excluído por outro usuário depois que você começou a editá-lo. Os dados "
    "atuais foram carregados novamente.");

// One workstation editing one record of a register through its data module.
class Editor
{
public:
    virtual ~Editor() = default;
    // Opens the record as the window does when editing starts.
    virtual void read() = 0;
    // Writes `value` into the record's edited text field and saves.
    virtual void save(const QString &value) = 0;
    virtual void remove() = 0;
    test::ScriptedInteraction ui;
};

// What `action` was stopped by: the conflict message, or empty when it went through.
QString conflictOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const EditConflict &conflict) {
        return conflict.message();
    }
    return {};
}

class PagadorEditor : public Editor
{
public:
    explicit PagadorEditor(TdmPrincipal &dm)
        : m_dados(dm.connection())
    {
    }
    // Payer 2: no sheet is charged to it, so it may be deleted.
    void read() override { m_pagador = m_dados.listar().at(1); }
    void save(const QString &value) override
    {
        m_pagador.nome = value;
        const auto refused = m_dados.salvar(m_pagador);
        QVERIFY2(!refused, refused ? qPrintable(refused->message) : "");
    }
    void remove() override { m_dados.excluir(*m_pagador.codigo); }

private:
    TdmPagador m_dados;
    Pagador m_pagador;
};

// Functions and projects are edited alike: found by name, their description changed.
template <typename Dados, typename Registro> class CadastroSimplesEditor : public Editor
{
public:
    CadastroSimplesEditor(TdmPrincipal &dm, QString nome)
        : m_dados(dm.connection())
        , m_nome(std::move(nome))
    {
    }
    void read() override
    {
        for (const Registro &r : m_dados.listar()) {
            if (r.nome == m_nome)
                m_registro = r;
        }
    }
    void save(const QString &value) override
    {
        m_registro.descricao = value;
        QVERIFY(!m_dados.salvar(m_registro));
    }
    void remove() override { m_dados.excluir(m_registro); }

private:
    Dados m_dados;
    QString m_nome;
    Registro m_registro;
};

class UsuarioEditor : public Editor
{
public:
    explicit UsuarioEditor(TdmPrincipal &dm)
        : m_dados(dm.connection())
    {
    }
    void read() override
    {
        for (const UserRecord &u : m_dados.list()) {
            if (u.id == QStringLiteral("JOAQUIM"))
                m_usuario = u;
        }
    }
    void save(const QString &value) override
    {
        m_usuario.nome = value;
        QVERIFY(!m_dados.save(m_usuario, false, m_usuario.id));
    }
    void remove() override { m_dados.remove(m_usuario.id); }

private:
    UserRegister m_dados;
    UserRecord m_usuario;
};

class PessoaEditor : public Editor
{
public:
    explicit PessoaEditor(TdmPrincipal &dm)
        : m_rh(dm.connection())
        , m_dados(dm, m_rh, ui)
    {
    }
    void read() override { m_pessoa = *m_dados.pessoa(test::pessoaCompleta().cpf); }
    void save(const QString &value) override
    {
        m_pessoa.nome = value;
        QVERIFY(m_dados.salvar(m_pessoa, false).aceito);
        QCOMPARE(ui.texts(), QStringList{test::MensagemSalvo});
        ui.clear();
    }
    void remove() override
    {
        ui.confirmAnswers.enqueue(true);
        m_dados.excluir(m_pessoa.cpf, m_pessoa.nome);
    }

private:
    LocalHrDirectory m_rh;
    TdmCadPessoal m_dados;
    Pessoa m_pessoa;
};

class FolhaEditor : public Editor
{
public:
    explicit FolhaEditor(TdmPrincipal &dm)
        : m_dados(dm, ui)
    {
    }
    void read() override { m_folha = *m_dados.ler(m_dados.listar().constFirst().codigo); }
    void save(const QString &value) override
    {
        m_folha.nome = value;
        QVERIFY(!m_dados.salvar(m_folha));
    }
    void remove() override
    {
        ui.confirmAnswers.enqueue(true);
        m_dados.excluir(*m_folha.codigo);
    }

private:
    TdmFolha m_dados;
    Folha m_folha;
};

using EditorFactory = std::function<std::unique_ptr<Editor>(TdmPrincipal &)>;

template <typename T> EditorFactory factory()
{
    return [](TdmPrincipal &dm) -> std::unique_ptr<Editor> { return std::make_unique<T>(dm); };
}

template <typename Dados, typename Registro> EditorFactory cadastroSimples(const QString &nome)
{
    return [nome](TdmPrincipal &dm) -> std::unique_ptr<Editor> {
        return std::make_unique<CadastroSimplesEditor<Dados, Registro>>(dm, nome);
    };
}

} // namespace

Q_DECLARE_METATYPE(EditorFactory)

class TstEditConflicts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void secondSaveIsRefused_data();
    void secondSaveIsRefused();
    void saveOfADeletedRecord_data();
    void saveOfADeletedRecord();
    void deletionOfAChangedRecord_data();
    void deletionOfAChangedRecord();
    void itemChangedWhileItsDialogIsOpen();
    void itemRemovedWhileItsDialogIsOpen();
    void deletionFromThePersonnelList_data();
    void deletionFromThePersonnelList();

private:
    void records_data();
    // The edited text of the record each kind edits, as stored (empty when it is gone).
    QString stored(const QString &kind) const;

    std::unique_ptr<test::TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_a;
    std::unique_ptr<TdmPrincipal> m_b;
    std::unique_ptr<Editor> m_editorA;
    std::unique_ptr<Editor> m_editorB;
};

void TstEditConflicts::init()
{
    m_folder = std::make_unique<test::TempDataFolder>();
    m_a = m_folder->createDatabase();
    m_b = std::make_unique<TdmPrincipal>(Database::open(m_folder->location()));
    m_a->iniciarSessao(QStringLiteral("ADMINISTRADOR"), NivelAdministrador);
    m_b->iniciarSessao(QStringLiteral("JOAQUIM"), NivelAdministrador);

    const QSqlDatabase db = m_a->connection();
    execSql(db,
            QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, cnpj_pagador, ident_pagador, nome_pagador, "
                           "endemp_pagador, endcidade_pagador, uf_estado, endcep_pagador, codbanco_pagador, "
                           "nomebanco_pagador, agencia_pagador, conta_pagador, dac_pagador) VALUES (1, "
                           "'11222333000181', 'FUNDO', 'FUNDO ESTADUAL', 'RUA A', 'RIO DE JANEIRO', 'RJ', "
                           "'20011000', '029', 'BANERJ', '00123', '000000004567', '8'), (2, "
                           "'11222333000181', 'OUTRO', 'OUTRO "
                           "FUNDO', 'RUA B', 'NITEROI', 'RJ', '24000000', '029', 'BANERJ', '00123', "
                           "'000000004567', '8')"));
    execSql(db,
            QStringLiteral("INSERT INTO tbl_funcao (cod_funcao, nome_funcao, unidade_funcao, "
                           "valorunidade_funcao, descricao_funcao) VALUES (1, 'DIGITADOR', 'HORA', 150000, "
                           "'DIGITACAO')"));
    execSql(db, QStringLiteral("INSERT INTO tbl_projeto (nome_projeto, descricao_projeto) VALUES "
                               "('SAUDE NA ESCOLA', 'ESCOLAS')"));
    execSql(db, QStringLiteral("INSERT INTO tbl_usuario (id_usuario, nome_usuario, nivel_nivelacesso, "
                               "bloqueado_usuario, senha_usuario) VALUES ('JOAQUIM', 'JOAQUIM SILVA', "
                               "'USUÁRIO', 0, '')"));
    execSql(db, QStringLiteral("INSERT INTO tbl_folha (nome_folha, dtcria_folha, cod_pagador, fechada_folha, "
                               "processo_folha, dtini_folha, dtfim_folha, periodo_folha) VALUES ('FOLHA DE "
                               "MARCO', '2024-03-01 00:00:00', 1, 0, 'E12000123/2024', "
                               "'2024-03-01 00:00:00', '2024-03-31 00:00:00', 'Março')"));
    LocalHrDirectory rh(db);
    test::ScriptedInteraction ui;
    Pessoa pessoa = test::pessoaCompleta();
    QVERIFY(TdmCadPessoal(*m_a, rh, ui).salvar(pessoa, true).aceito);
}

void TstEditConflicts::cleanup()
{
    m_editorA.reset();
    m_editorB.reset();
    m_b.reset();
    m_a.reset();
    m_folder.reset();
}

QString TstEditConflicts::stored(const QString &kind) const
{
    static const QHash<QString, QString> sql{
        {QStringLiteral("pagador"),
         QStringLiteral("SELECT nome_pagador FROM tbl_pagador WHERE cod_pagador = 2")},
        {QStringLiteral("função"),
         QStringLiteral("SELECT descricao_funcao FROM tbl_funcao WHERE nome_funcao = 'DIGITADOR'")},
        {QStringLiteral("projeto"),
         QStringLiteral("SELECT descricao_projeto FROM tbl_projeto WHERE nome_projeto = 'SAUDE NA ESCOLA'")},
        {QStringLiteral("usuário"),
         QStringLiteral("SELECT nome_usuario FROM tbl_usuario WHERE id_usuario = 'JOAQUIM'")},
        {QStringLiteral("pessoa"), QStringLiteral("SELECT nome_cadpessoal FROM tbl_cadpessoal")},
        {QStringLiteral("folha"), QStringLiteral("SELECT nome_folha FROM tbl_folha")},
    };
    return SqlQuery(m_a->connection(), sql.value(kind)).scalar().toString();
}

void TstEditConflicts::records_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<EditorFactory>("editor");
    QTest::newRow("pagador") << QStringLiteral("pagador") << factory<PagadorEditor>();
    QTest::newRow("função") << QStringLiteral("função")
                            << cadastroSimples<TdmFuncao, Funcao>(QStringLiteral("DIGITADOR"));
    QTest::newRow("projeto") << QStringLiteral("projeto")
                             << cadastroSimples<TdmProjeto, Projeto>(QStringLiteral("SAUDE NA ESCOLA"));
    QTest::newRow("usuário") << QStringLiteral("usuário") << factory<UsuarioEditor>();
    QTest::newRow("pessoa") << QStringLiteral("pessoa") << factory<PessoaEditor>();
    QTest::newRow("folha") << QStringLiteral("folha") << factory<FolhaEditor>();
}

void TstEditConflicts::secondSaveIsRefused_data()
{
    records_data();
}

void TstEditConflicts::secondSaveIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(EditorFactory, editor);
    m_editorA = editor(*m_a);
    m_editorB = editor(*m_b);
    m_editorA->read();
    m_editorB->read();

    m_editorA->save(QStringLiteral("PRIMEIRA"));
    QCOMPARE(conflictOf([&] { m_editorB->save(QStringLiteral("SEGUNDA")); }), alteradoPorOutro);
    QCOMPARE(stored(kind), QStringLiteral("PRIMEIRA"));

    // Each side's own saves go on: B after reading the record again, A on what it wrote.
    m_editorB->read();
    QCOMPARE(conflictOf([&] { m_editorB->save(QStringLiteral("SEGUNDA")); }), QString());
    QCOMPARE(stored(kind), QStringLiteral("SEGUNDA"));
    m_editorB->save(QStringLiteral("TERCEIRA"));
    QCOMPARE(stored(kind), QStringLiteral("TERCEIRA"));
}

void TstEditConflicts::saveOfADeletedRecord_data()
{
    records_data();
}

void TstEditConflicts::saveOfADeletedRecord()
{
    QFETCH(QString, kind);
    QFETCH(EditorFactory, editor);
    m_editorA = editor(*m_a);
    m_editorB = editor(*m_b);
    m_editorA->read();
    m_editorB->read();

    m_editorA->remove();
    QCOMPARE(stored(kind), QString());
    QCOMPARE(conflictOf([&] { m_editorB->save(QStringLiteral("SEGUNDA")); }), excluidoPorOutro);
    QCOMPARE(stored(kind), QString());
    QCOMPARE(conflictOf([&] { m_editorB->remove(); }), excluidoPorOutro);
}

void TstEditConflicts::deletionOfAChangedRecord_data()
{
    records_data();
}

void TstEditConflicts::deletionOfAChangedRecord()
{
    QFETCH(QString, kind);
    QFETCH(EditorFactory, editor);
    m_editorA = editor(*m_a);
    m_editorB = editor(*m_b);
    m_editorA->read();
    m_editorB->read();

    m_editorA->save(QStringLiteral("PRIMEIRA"));
    QCOMPARE(conflictOf([&] { m_editorB->remove(); }), alteradoPorOutro);
    QCOMPARE(stored(kind), QStringLiteral("PRIMEIRA"));
}

void TstEditConflicts::itemChangedWhileItsDialogIsOpen()
{
    const QString cpf = test::pessoaCompleta().cpf;
    execSql(m_a->connection(),
            QStringLiteral(
                "INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, nome_funcao, "
                "qtd_funcao, valunidade_funcao, salbruto_itemfolha, auxilioAlimentacao, cod_formapgto) "
                "SELECT cod_folha, '") +
                cpf + QStringLiteral("', 'AUTÔNOMO', 'NENHUMA', 0, 0, 1000000, 0, '01' FROM tbl_folha"));
    const int folha =
        SqlQuery(m_a->connection(), QStringLiteral("SELECT cod_folha FROM tbl_folha")).scalar().toInt();
    LocalHrDirectory rhA(m_a->connection());
    LocalHrDirectory rhB(m_b->connection());
    test::ScriptedInteraction uiA;
    test::ScriptedInteraction uiB;
    TdmItemFolha itensA(*m_a, rhA, uiA);
    TdmItemFolha itensB(*m_b, rhB, uiB);
    const auto valor = [](qint64 reais) {
        return DadosItem{TipoCadastro::Autonomo,  FuncaoNenhuma, Money(), Money(),
                         Money::fromReais(reais), Money()};
    };
    const auto bruto = [&] {
        return SqlQuery(m_a->connection(), QStringLiteral("SELECT salbruto_itemfolha FROM tbl_itemfolha"))
                   .scalar()
                   .toLongLong() /
               10000;
    };

    // B's dialog is open on 100,00 while A stores 200,00: B's 300,00 is not written.
    const bool gravou = itensB.editar(folha, cpf, [&](const PessoaItem &, const std::optional<ItemFolha> &) {
        [&] {
            QVERIFY(itensA.editar(folha, cpf, [&](auto &, auto &) { return std::optional(valor(200)); }));
        }();
        return std::optional(valor(300));
    });
    QVERIFY(!gravou);
    QCOMPARE(uiB.texts(), QStringList{alteradoPorOutro});
    QCOMPARE(bruto(), 200);

    // Opened again, B edits what is stored now.
    uiB.clear();
    QVERIFY(itensB.editar(folha, cpf, [&](auto &, auto &) { return std::optional(valor(300)); }));
    QCOMPARE(bruto(), 300);
    QVERIFY(uiA.messages.isEmpty());
    QVERIFY(uiB.messages.isEmpty());
}

void TstEditConflicts::itemRemovedWhileItsDialogIsOpen()
{
    const QString cpf = test::pessoaCompleta().cpf;
    execSql(m_a->connection(),
            QStringLiteral(
                "INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, nome_funcao, "
                "qtd_funcao, valunidade_funcao, salbruto_itemfolha, auxilioAlimentacao, cod_formapgto) "
                "SELECT cod_folha, '") +
                cpf + QStringLiteral("', 'AUTÔNOMO', 'NENHUMA', 0, 0, 1000000, 0, '01' FROM tbl_folha"));
    const int folha =
        SqlQuery(m_a->connection(), QStringLiteral("SELECT cod_folha FROM tbl_folha")).scalar().toInt();
    LocalHrDirectory rhA(m_a->connection());
    LocalHrDirectory rhB(m_b->connection());
    test::ScriptedInteraction uiA;
    test::ScriptedInteraction uiB;
    TdmItemFolha itensA(*m_a, rhA, uiA);
    TdmItemFolha itensB(*m_b, rhB, uiB);

    const bool gravou = itensB.editar(folha, cpf, [&](const PessoaItem &, const std::optional<ItemFolha> &) {
        uiA.confirmAnswers.enqueue(true);
        [&] { QVERIFY(itensA.remover(folha, cpf)); }();
        return std::optional(DadosItem{TipoCadastro::Autonomo, FuncaoNenhuma, Money(), Money(),
                                       Money::fromReais(300), Money()});
    });
    QVERIFY(!gravou);
    QCOMPARE(uiB.texts(), QStringList{excluidoPorOutro});
    QCOMPARE(
        SqlQuery(m_a->connection(), QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha")).scalar().toInt(),
        0);
}

void TstEditConflicts::deletionFromThePersonnelList_data()
{
    QTest::addColumn<QString>("outro");    // what the other workstation wrote meanwhile
    QTest::addColumn<QString>("conflito"); // empty: the deletion goes through
    QTest::addColumn<QString>("restante"); // the name stored afterwards
    QTest::newRow("nada") << QString() << QString() << QString();
    QTest::newRow("nome mostrado alterado")
        << QStringLiteral("UPDATE tbl_cadpessoal SET nome_cadpessoal = 'OUTRO NOME'") << alteradoPorOutro
        << QStringLiteral("OUTRO NOME");
    QTest::newRow("matrícula mostrada alterada")
        << QStringLiteral("UPDATE tbl_cadpessoal SET matric_cadpessoal = '999'") << alteradoPorOutro
        << test::pessoaCompleta().nome;
    QTest::newRow("excluída") << QStringLiteral("DELETE FROM tbl_cadpessoal") << excluidoPorOutro
                              << QString();
}

// The list reads only what it shows, so a deletion from it is judged by what it showed.
void TstEditConflicts::deletionFromThePersonnelList()
{
    QFETCH(QString, outro);
    QFETCH(QString, conflito);
    QFETCH(QString, restante);
    LocalHrDirectory rh(m_b->connection());
    test::ScriptedInteraction ui;
    TdmCadPessoal dados(*m_b, rh, ui);
    const PessoaNaLista listada = dados.listar().constFirst();
    if (!outro.isEmpty())
        execSql(m_a->connection(), outro);
    ui.confirmAnswers.enqueue(true);
    QCOMPARE(conflictOf([&] { dados.excluir(listada.cpf, listada.nome); }), conflito);
    QCOMPARE(stored(QStringLiteral("pessoa")), restante);
}

QTEST_GUILESS_MAIN(TstEditConflicts)
#include "tst_editconflicts.moc"
