#include "files/dirfconsulta.h"

#include "common/registertypes.h"
#include "db/sqlitecursor.h"
#include "db/sqlitefunctions.h"
#include "db/sqlquery.h"
#include "util/dates.h"

#include <QDate>
#include <QHash>
#include <algorithm>

namespace kelm
{

namespace
{

// Each distinct type text is classified once, in C++: a collation called per row from SQL
// costs most of the generation time on large years.
class ClassificaTipo
{
public:
    bool isento(const QVariant &tipo)
    {
        if (tipo.isNull())
            return false;
        const QString texto = tipo.toString();
        const auto found = m_vistos.constFind(texto);
        if (found != m_vistos.cend())
            return *found;
        bool resultado = false;
        for (const QString &isento : m_isentos)
            resultado = resultado || equalsIgnoringCase(texto, isento);
        m_vistos.insert(texto, resultado);
        return resultado;
    }

private:
    QStringList m_isentos = tiposRendimentoIsento();
    QHash<QString, bool> m_vistos;
};

// Where one item's sums go: a person's month, exempt or taxable.
struct Chave {
    QString cpf;
    int mes = 0;
    bool isento = false;
    bool operator==(const Chave &) const = default;
};

size_t qHash(const Chave &chave, size_t seed = 0)
{
    return qHashMulti(seed, chave.cpf, chave.mes, chave.isento);
}

// SQLite orders text by its UTF-8 bytes; UTF-16 code units agree except that surrogates
// (0xD800-0xDFFF) must sort after 0xE000-0xFFFF.
int pesoUtf8(char16_t unidade)
{
    if (unidade < 0xD800)
        return unidade;
    return unidade >= 0xE000 ? unidade - 0x800 : unidade + 0x2000;
}

// Negative, zero or positive as `a` sorts before, with or after `b`.
int comparaEmUtf8(QStringView a, QStringView b)
{
    const auto [pa, pb] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (pa == a.end())
        return pb == b.end() ? 0 : -1;
    if (pb == b.end())
        return 1;
    return pesoUtf8(pa->unicode()) - pesoUtf8(pb->unicode());
}

// An amount as Money::fromSql reads it, without a QVariant for the usual integer.
Money valor(const SqliteCursor &cursor, int column)
{
    return cursor.isInteger(column) ? Money::fromRaw(cursor.integer(column))
                                    : Money::fromSql(cursor.value(column));
}

bool ordemCpfMes(const DirfSomaMensal &a, const DirfSomaMensal &b)
{
    const int cpf = comparaEmUtf8(a.cpf, b.cpf);
    return cpf != 0 ? cpf < 0 : a.mes < b.mes;
}

// Every registered name by CPF. One plain scan of the people costs far less than joining
// each item to its person.
QHash<QString, QString> nomes(const QSqlDatabase &db)
{
    SqlQuery query(db, QStringLiteral("SELECT cpf_cadpessoal, nome_cadpessoal FROM tbl_cadpessoal"));
    query.exec();
    QHash<QString, QString> resultado;
    while (query.next())
        resultado.insert(query.value(0).toString(), query.value(1).toString());
    return resultado;
}

} // namespace

DirfSomas dirfSomas(const QSqlDatabase &db, int ano)
{
    // One row per item, summed here: grouping in SQL sorts every item twice in temporary
    // B-trees, which costs most of the generation time on large years. Dates are storage
    // text ("yyyy-MM-dd HH:mm:ss"): the year is a range on that text and the month its
    // sixth and seventh characters. The year's sheets come first and then their items (CROSS
    // JOIN fixes that order in SQLite), so other years' items are never read.
    // Read straight from SQLite: a QVariant per value costs more than the query here.
    SqliteCursor query(db,
                       QStringLiteral("SELECT i.cpf_cadpessoal, CAST(substr(f.dtPagDef, 6, 2) AS INTEGER), "
                                      "i.cod_tipocadastro, i.salbruto_itemfolha, i.descprev_itemfolha, "
                                      "i.descinss_itemfolha, i.descir_itemfolha "
                                      "FROM tbl_folha f CROSS JOIN tbl_itemfolha i "
                                      "WHERE i.cod_folha = f.cod_folha AND f.fechada_folha <> 0 "
                                      "AND f.dtPagDef >= :pInicio "
                                      "AND f.dtPagDef < :pFim"));
    query.bind(QStringLiteral("pInicio"), dates::toStorage(QDate(ano, 1, 1)));
    query.bind(QStringLiteral("pFim"), dates::toStorage(QDate(ano + 1, 1, 1)));
    const QHash<QString, QString> nomeDoCpf = nomes(db);
    ClassificaTipo classifica;
    DirfSomas somas;
    QHash<Chave, qsizetype> posicoes;
    while (query.next()) {
        const bool isento = classifica.isento(query.value(2));
        QList<DirfSomaMensal> &lista = isento ? somas.isentas : somas.tributaveis;
        Chave chave{query.text(0), int(query.integer(1)), isento};
        auto posicao = posicoes.find(chave);
        if (posicao == posicoes.end()) {
            DirfSomaMensal nova;
            nova.cpf = chave.cpf;
            // A CPF without a person has no name, as the outer join left it.
            nova.nome = nomeDoCpf.value(chave.cpf);
            nova.mes = chave.mes;
            lista.append(std::move(nova));
            posicao = posicoes.insert(std::move(chave), lista.size() - 1);
        }
        DirfSomaMensal &soma = lista[*posicao];
        soma.bruto += valor(query, 3);
        if (isento)
            continue;
        soma.previdencia += valor(query, 4);
        soma.inss += valor(query, 5);
        soma.ir += valor(query, 6);
    }
    std::sort(somas.tributaveis.begin(), somas.tributaveis.end(), ordemCpfMes);
    std::sort(somas.isentas.begin(), somas.isentas.end(), ordemCpfMes);
    return somas;
}

} // namespace kelm
