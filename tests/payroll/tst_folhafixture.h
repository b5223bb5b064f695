#pragma once

// The database and the sheet module shared by the core sheet tests.
#include "db/sqlquery.h"
#include "fixtures.h"
#include "payroll/tdmfolha.h"
#include "pessoabuilder.h"
#include "scriptedinteraction.h"
#include "session/accesspolicy.h"

#include <QTest>

namespace kelm::test
{

using Messages = QList<ScriptedInteraction::Message>;

inline const QDateTime dia1(QDate(2024, 3, 4), QTime(9, 30, 0));
inline const QDateTime dia2(QDate(2024, 3, 5), QTime(14, 15, 0));

inline ScriptedInteraction::Message erro(const QString &text)
{
    return {QStringLiteral("error"), text};
}
inline ScriptedInteraction::Message pergunta(const QString &text)
{
    return {QStringLiteral("confirm"), text};
}
inline ScriptedInteraction::Message informacao(const QString &text)
{
    return {QStringLiteral("information"), text};
}

// A fresh database with payers 1 "MERQ" and 2 "FUNDO", a user session and the clock on dia1.
class FolhaFixture
{
protected:
    void setUp()
    {
        m_folder = std::make_unique<TempDataFolder>();
        m_dm = m_folder->createDatabase();
        m_dm->database().pinClock(dia1);
        login(NivelUsuario);
        execSql(db(),
                QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES (1, 'MERQ'), "
                               "(2, 'FUNDO')"));
        m_ui.clear();
        TdmFolha::setOrdemLista(OrdemFolhas::Codigo);
        m_folhas = std::make_unique<TdmFolha>(*m_dm, m_ui);
    }
    void tearDown()
    {
        m_folhas.reset();
        m_dm.reset();
        m_folder.reset();
        m_ui.verifyAllUsed();
    }

    QSqlDatabase db() const { return m_dm->connection(); }
    void login(const QString &level) { m_dm->iniciarSessao(QStringLiteral("maria"), level); }
    Folha validSheet(const QString &nome = QStringLiteral("FOLHA DE MARÇO")) const;
    // The new sheet's number, or 0 after a refusal.
    int store(Folha folha);
    // A person of type "AUTÔNOMO" with bank data, two dependants and a food allowance of 150,00.
    void insertPerson(const QString &cpf, const QString &nome, const QString &banco, const QString &forma);
    // An item with amounts, an INSS discount, bank "341" and old dates.
    void insertItem(int folha, const QString &cpf, const QString &forma);
    // The first column of `sql` with :c bound to `codigo`.
    QVariant value(const QString &sql, int codigo) const;
    int count(const QString &table) const;

    std::unique_ptr<TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    ScriptedInteraction m_ui;
    std::unique_ptr<TdmFolha> m_folhas;
};

inline Folha FolhaFixture::validSheet(const QString &nome) const
{
    Folha folha = m_folhas->nova();
    folha.nome = nome;
    folha.processo = QStringLiteral("123");
    folha.periodo = QStringLiteral("Março");
    folha.dtIni = QDate(2024, 3, 1);
    folha.dtFim = QDate(2024, 3, 31);
    return folha;
}

inline int FolhaFixture::store(Folha folha)
{
    const auto refused = m_folhas->salvar(folha);
    if (refused)
        qWarning() << refused->message;
    return refused ? 0 : *folha.codigo;
}

inline void FolhaFixture::insertPerson(const QString &cpf, const QString &nome, const QString &banco,
                                       const QString &forma)
{
    PessoaBuilder(cpf)
        .nome(nome)
        .nomeReduzido(nome)
        .tipo(QStringLiteral("AUTÔNOMO"))
        .formaPagamento(forma)
        .banco(banco)
        .agencia(QStringLiteral("01234"))
        .conta(QStringLiteral("000000056789"))
        .dacConta(QStringLiteral("7 "))
        .dependentes(2)
        .auxilioAlimentacao(1500000)
        .insert(db());
}

inline void FolhaFixture::insertItem(int folha, const QString &cpf, const QString &forma)
{
    SqlQuery(db(),
             QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                            "salbruto_itemfolha, salliq_itemfolha, descinss_itemfolha, cod_formapgto, "
                            "numbanco_itemfolha, agencia_itemfolha, conta_itemfolha, dacconta_itemfolha, "
                            "nome_funcao, qtd_funcao, dtprevpag_itemfolha, dtliquid_folha, ArqPag) "
                            "VALUES (:folha, :cpf, 'BOLSISTA COTA CAP', 12345000, 11000000, 990000, :forma, "
                            "'341', '00001', '000000000001', '1 ', 'NENHUMA', 0, "
                            "'2020-01-01 00:00:00', '2020-01-02 00:00:00', 1)"))
        .bind({{QStringLiteral("folha"), folha},
               {QStringLiteral("cpf"), cpf},
               {QStringLiteral("forma"), forma}})
        .exec();
}

inline QVariant FolhaFixture::value(const QString &sql, int codigo) const
{
    return SqlQuery(db(), sql).bind(QStringLiteral("c"), codigo).scalar();
}

inline int FolhaFixture::count(const QString &table) const
{
    return SqlQuery(db(), QStringLiteral("SELECT count(*) FROM ") + table).scalar().toInt();
}

} // namespace kelm::test
