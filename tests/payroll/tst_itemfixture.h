#pragma once

// The database the sheet item tests share: one open sheet, two priced functions, people
// inserted per test and the HR staff table of the main database as the HR directory.
#include "db/sqlquery.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "pessoabuilder.h"
#include "scriptedinteraction.h"
#include "session/accesspolicy.h"

#include <QTest>
#include <memory>

namespace kelm::test
{

inline ScriptedInteraction::Message erro(const QString &text)
{
    return {QStringLiteral("error"), text};
}
inline ScriptedInteraction::Message informacao(const QString &text)
{
    return {QStringLiteral("information"), text};
}
inline ScriptedInteraction::Message aviso(const QString &text)
{
    return {QStringLiteral("warning"), text};
}
inline ScriptedInteraction::Message pergunta(const QString &text)
{
    return {QStringLiteral("confirm"), text};
}
inline ScriptedInteraction::Message simples(const QString &text)
{
    return {QStringLiteral("plain"), text};
}

// HR that cannot be reached.
class UnreachableHr : public HrDirectory
{
public:
    std::optional<HrServidor> lookup(const QString &) override
    {
        ++lookups;
        throw HrUnavailable(QStringLiteral("Login timeout expired"));
    }
    int lookups = 0;
};

class ItemFixture
{
protected:
    void setUp()
    {
        m_folder = std::make_unique<TempDataFolder>();
        m_dm = m_folder->createDatabase();
        m_dm->database().pinClock(QDateTime(QDate(2024, 3, 10), QTime(9, 0, 0)));
        m_dm->iniciarSessao(QStringLiteral("maria"), NivelUsuario);
        m_hr = std::make_unique<LocalHrDirectory>(m_dm->connection());
        execSql(db(),
                QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES (1, 'MERQ')"));
        m_folha = insertSheet(QStringLiteral("FOLHA DE MARÇO"));
        execSql(db(), QStringLiteral("INSERT INTO tbl_funcao (cod_funcao, nome_funcao, valorunidade_funcao) "
                                     "VALUES (3, 'PLANTÃO', 1000000), (2, 'MONITORIA', 125000)"));
        m_ui.clear();
    }
    void tearDown()
    {
        m_hr.reset();
        m_dm.reset();
        m_folder.reset();
        m_ui.verifyAllUsed();
    }

    QSqlDatabase db() const { return m_dm->connection(); }

    int insertSheet(const QString &nome)
    {
        SqlQuery query(
            db(), QStringLiteral("INSERT INTO tbl_folha (nome_folha, dtcria_folha, dtprevpag_folha, "
                                 "dtliquid_folha, cod_pagador, fechada_folha, processo_folha, dtini_folha, "
                                 "dtfim_folha, periodo_folha) VALUES (:n, '2024-03-01 08:30:00', "
                                 "'2024-03-05 10:00:00', '2024-03-06 11:00:00', 1, 0, '00000000000123', "
                                 "'2024-03-01 00:00:00', '2024-03-31 00:00:00', 'Março')"));
        query.bind(QStringLiteral("n"), nome).exec();
        return query.lastInsertId().toInt();
    }

    // A person with bank data for `banco`, an INSS number and a food allowance of 80,00.
    void insertPerson(const QString &cpf, const QString &nome, const QString &tipo,
                      const QString &banco = QStringLiteral("341"),
                      const QString &numDocInss = QStringLiteral("12056789015"))
    {
        const bool semConta = banco == QStringLiteral("000");
        PessoaBuilder(cpf)
            .nome(nome)
            .nomeReduzido(nome.left(10))
            .tipo(tipo)
            .numDocInss(numDocInss)
            .formaPagamento(semConta                         ? QStringLiteral("10")
                            : banco == QStringLiteral("237") ? QStringLiteral("01")
                                                             : QStringLiteral("03"))
            .banco(banco)
            .agencia(semConta ? QStringLiteral("00000") : QStringLiteral("01234"))
            .conta(semConta ? QStringLiteral("000000000000") : QStringLiteral("000000056789"))
            .dacConta(semConta ? QStringLiteral("0 ") : QStringLiteral("7 "))
            .auxilioAlimentacao(800000)
            .insert(db());
    }

    void insertServant(const QString &cpf)
    {
        SqlQuery(db(), QStringLiteral("INSERT INTO vw_servidor_jxn (num_cpf_pessoa, nom_compl_pessoa, "
                                      "num_matr_servidor, cod_bco, cod_ag, cod_regime_vincul_servidor) "
                                      "VALUES (:cpf, 'SERVIDOR ATIVO', '12345678', '1', '12', '1')"))
            .bind(QStringLiteral("cpf"), cpf)
            .exec();
    }

    void setDbRhSwitch(bool impedir)
    {
        SqlQuery(db(), QStringLiteral("UPDATE tbl_ini SET impedir_validacao_db_rh = :v"))
            .bind(QStringLiteral("v"), impedir ? 1 : 0)
            .exec();
        m_dm->carregarChaveDbRh();
    }

    QVariant itemValue(const QString &cpf, const QString &column, int folha = 0) const
    {
        return SqlQuery(db(), QStringLiteral("SELECT ") + column +
                                  QStringLiteral(
                                      " FROM tbl_itemfolha WHERE cod_folha = :f AND cpf_cadpessoal = :c"))
            .bind({{QStringLiteral("f"), folha ? folha : m_folha}, {QStringLiteral("c"), cpf}})
            .scalar();
    }

    int itemCount() const
    {
        return SqlQuery(db(), QStringLiteral("SELECT count(*) FROM tbl_itemfolha")).scalar().toInt();
    }

    std::unique_ptr<TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    std::unique_ptr<LocalHrDirectory> m_hr;
    ScriptedInteraction m_ui;
    int m_folha = 0;
};

} // namespace kelm::test
