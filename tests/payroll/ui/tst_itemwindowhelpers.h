#pragma once

// What the item window tests share: the fixture, three people and grid helpers.
#include "../tst_itemfixture.h"
#include "windowlookup.h"

#include <QTableWidget>

namespace kelm::test
{

inline const QString cpfAna = QStringLiteral("11111111111");
inline const QString cpfBeto = QStringLiteral("22222222222");
inline const QString cpfCaio = QStringLiteral("33333333333");
inline const QString pessoasGrid = QStringLiteral("Lista de todas as Pessoas cadastradas no KELM:");
inline const QString participantesGrid = QStringLiteral("Participantes da Folha de Pagamento:");

inline QTableWidget *grid(const QWidget *root, const QString &name)
{
    return fieldNamed<QTableWidget>(root, name);
}

inline QString currentCpf(const QTableWidget *table)
{
    return table->currentRow() < 0 ? QString() : table->item(table->currentRow(), 0)->text();
}

inline void clickRow(QTableWidget *table, int row, bool twice = false)
{
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    if (twice)
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

inline int rowOf(const QTableWidget *table, const QString &cpf)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == cpf)
            return row;
    }
    return -1;
}

// An item paid to `cpf` with a net amount of 7,70 and a food allowance of 12,34.
inline void insertTestItem(const QSqlDatabase &db, int folha, const QString &cpf, const QString &funcao,
                           qint64 qtd, qint64 unidade, qint64 bruto)
{
    SqlQuery(db, QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                                "nome_funcao, qtd_funcao, valunidade_funcao, salbruto_itemfolha, "
                                "auxilioAlimentacao, salliq_itemfolha, cod_formapgto, numbanco_itemfolha) "
                                "VALUES (:f, :c, 'AUTÔNOMO', :fn, :q, :u, :b, 123400, 77000, '03', '341')"))
        .bind({{QStringLiteral("f"), folha},
               {QStringLiteral("c"), cpf},
               {QStringLiteral("fn"), funcao},
               {QStringLiteral("q"), qtd},
               {QStringLiteral("u"), unidade},
               {QStringLiteral("b"), bruto}})
        .exec();
}

// The item fixture with the three people of every item window test: a scholarship holder,
// one paid at Bradesco and one paid by payment order.
class ItemWindowFixture : protected ItemFixture
{
protected:
    void setUpWithPeople()
    {
        setUp();
        insertPerson(cpfAna, QStringLiteral("ANA LIMA"), QStringLiteral("BOLSISTA COTA CAP"));
        insertPerson(cpfBeto, QStringLiteral("BETO SOUZA"), QStringLiteral("AUTÔNOMO"),
                     QStringLiteral("237"));
        insertPerson(cpfCaio, QStringLiteral("CAIO ALVES"), QStringLiteral("AUTÔNOMO"),
                     QStringLiteral("000"));
    }
    void insertItem(const QString &cpf, const QString &funcao, qint64 qtd, qint64 unidade, qint64 bruto)
    {
        insertTestItem(db(), m_folha, cpf, funcao, qtd, unidade, bruto);
    }
};

} // namespace kelm::test
