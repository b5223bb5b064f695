#pragma once

// A new database, an administrator logged in and one open sheet of March 2024 liquidated on
// 06/03/2024 and to be paid on 08/03/2024. By default only the first rows of the tax tables
// are kept (INSS from 2006-04-01: ceiling 2801,56, 11 %, charge 20 %; IR from 2007-01-01:
// 132,05 per dependant, brackets 1313,70 15 % −197,05 and 2625,13 27,5 % −525,19), so that the
// worked examples stay small; abrir(TabelasOficiais) keeps every row the upgrade ships.
#include "db/sqlquery.h"
#include "fixtures.h"
#include "pessoabuilder.h"
#include "session/accesspolicy.h"
#include "util/money.h"

#include <QSqlRecord>
#include <QTest>
#include <memory>

namespace kelm::test
{

inline Money reais(const char *texto)
{
    return *Money::parse(QString::fromUtf8(texto));
}

class CalculoFixture
{
protected:
    enum Tabelas { PrimeirasTabelas, TabelasOficiais };

    void abrir(Tabelas tabelas = PrimeirasTabelas)
    {
        m_folder = std::make_unique<TempDataFolder>();
        m_dm = m_folder->createDatabase();
        if (tabelas == PrimeirasTabelas)
            for (const char *tabela : {"INSS", "IR", "FaixaIR", "ParametroIR"})
                execSql(
                    db(),
                    QStringLiteral("DELETE FROM %1 WHERE dataVigencia >= '2008'").arg(QLatin1String(tabela)));
        m_dm->database().pinClock(QDateTime(QDate(2024, 3, 10), QTime(9, 0, 0)));
        m_dm->iniciarSessao(QStringLiteral("ana"), NivelAdministrador);
        execSql(db(), QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES (1, 'MERQ')"));
        m_folha = novaFolha(QStringLiteral("2024-03-06 11:00:00"));
    }
    void fechar()
    {
        m_dm.reset();
        m_folder.reset();
    }

    QSqlDatabase db() const { return m_dm->connection(); }

    // An open sheet of payer 1; dates as stored ("yyyy-MM-dd hh:mm:ss").
    int novaFolha(const QString &liquidacao, const QString &pagamento = QStringLiteral("2024-03-08 00:00:00"))
    {
        SqlQuery query(db(),
                       QStringLiteral("INSERT INTO tbl_folha (nome_folha, dtcria_folha, dtprevpag_folha, "
                                      "dtliquid_folha, cod_pagador, fechada_folha, processo_folha, "
                                      "dtini_folha, dtfim_folha, periodo_folha) VALUES ('FOLHA DE MARÇO', "
                                      "'2024-03-01 08:30:00', :p, :l, 1, 0, "
                                      "'00000000000123', '2024-03-01 00:00:00', '2024-03-31 00:00:00', "
                                      "'Março')"));
        query.bind({{QStringLiteral("l"), liquidacao}, {QStringLiteral("p"), pagamento}}).exec();
        return query.lastInsertId().toInt();
    }

    void pessoa(const QString &cpf, const QString &nome, const QString &tipo, int dependentes = 0)
    {
        PessoaBuilder(cpf)
            .nome(nome)
            .nomeReduzido(nome.left(10))
            .tipo(tipo)
            .numDocInss(QStringLiteral("1205678901") + cpf.right(1))
            .formaPagamento(QStringLiteral("03"))
            .banco(QStringLiteral("341"))
            .dependentes(dependentes)
            .insert(db());
    }

    // An item as the sheet window adds it: withholdings and net 0, INSS columns empty.
    void item(int folha, const QString &cpf, const QString &tipo, const Money &bruto,
              const QString &liquidacao = QStringLiteral("2024-03-06 11:00:00"))
    {
        SqlQuery(db(), QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                                      "salbruto_itemfolha, numfalta_itemfolha, descfalta_itemfolha, "
                                      "descir_itemfolha, descsind_itemfolha, descprev_itemfolha, "
                                      "salliq_itemfolha, outrodesc_itemfolha, subsir_itemfolha, nome_funcao, "
                                      "qtd_funcao, valunidade_funcao, cod_formapgto, dtprevpag_itemfolha, "
                                      "dtliquid_folha) VALUES (:f, :c, :t, :b, 0, 0, 0, 0, 0, 0, 0, 0, "
                                      "'NENHUMA', 0, 0, '03', '2024-03-08 00:00:00', :l)"))
            .bind({{QStringLiteral("f"), folha},
                   {QStringLiteral("c"), cpf},
                   {QStringLiteral("t"), tipo},
                   {QStringLiteral("b"), bruto.toSql()},
                   {QStringLiteral("l"), liquidacao}})
            .exec();
    }

    Money valor(const QString &cpf, const QString &coluna, int folha = 0) const
    {
        // Column names come from the tests themselves.
        return Money::fromSql(SqlQuery(db(), QStringLiteral("SELECT ") + coluna +
                                                 QStringLiteral(" FROM tbl_itemfolha WHERE cod_folha = :f AND "
                                                                "cpf_cadpessoal = :c"))
                                  .bind({{QStringLiteral("f"), folha ? folha : m_folha}, {QStringLiteral("c"), cpf}})
                                  .scalar());
    }

    // Every column of the sheet row and its items, as text, to compare states.
    QStringList estado(int folha) const
    {
        QStringList linhas;
        for (const QString &sql : {QStringLiteral("SELECT * FROM tbl_folha WHERE cod_folha = :f"),
                                   QStringLiteral("SELECT * FROM tbl_itemfolha WHERE cod_folha = :f ORDER BY "
                                                  "cpf_cadpessoal")}) {
            SqlQuery q(db(), sql);
            q.bind(QStringLiteral("f"), folha).exec();
            while (q.next()) {
                QStringList campos;
                for (int i = 0; i < q.raw().record().count(); ++i)
                    campos << q.value(i).toString();
                linhas << campos.join(u'|');
            }
        }
        return linhas;
    }

    std::unique_ptr<TempDataFolder> m_folder;
    std::unique_ptr<TdmPrincipal> m_dm;
    int m_folha = 0;
};

} // namespace kelm::test
