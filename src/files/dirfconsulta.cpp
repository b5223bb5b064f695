#include "files/dirfconsulta.h"

#include "common/registertypes.h"
#include "db/rowcursor.h"
#include "db/sqlitefunctions.h"
#include "db/sqlquery.h"
#include "util/dates.h"

#include <QDate>
#include <QHash>
#include <QMap>
#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

namespace kelm
{

namespace
{

// Each distinct type text is classified once, in C++: a collation called per row from SQL
// costs most of the generation time on large years. Types are looked up by their stored
// bytes, without a text per row.
class ClassificaTipo
{
public:
    bool isento(const RowCursor &cursor, int column)
    {
        if (cursor.isNull(column))
            return false;
        const QByteArray bytes = QByteArray::fromRawData(cursor.rawText(column), cursor.rawSize(column));
        if (!m_ultimo.isNull() && bytes == m_ultimo)
            return m_ultimoIsento;
        auto found = m_vistos.constFind(bytes);
        if (found == m_vistos.cend()) {
            const QString texto = QString::fromUtf8(bytes);
            bool resultado = false;
            for (const QString &isento : m_isentos)
                resultado = resultado || equalsIgnoringCase(texto, isento);
            found = m_vistos.insert(QByteArray(bytes.constData(), bytes.size()), resultado);
        }
        m_ultimo = found.key();
        m_ultimoIsento = *found;
        return m_ultimoIsento;
    }

private:
    QStringList m_isentos = tiposRendimentoIsento();
    QHash<QByteArray, bool> m_vistos;
    QByteArray m_ultimo; // the type of the previous item, usually the same
    bool m_ultimoIsento = false;
};

struct SomasDoMes {
    Money bruto;
    Money previdencia;
    Money inss;
    Money ir;
};

// One person's year: the months of a valid date in arrays, any other month (only a
// malformed stored date gives one) aside.
struct SomasDaPessoa {
    QByteArray cpf; // UTF-8 as stored: SQLite orders text by these bytes
    QString nome;
    std::array<SomasDoMes, 12> tributaveis{};
    std::array<Money, 12> isentas{};
    quint16 mesesTributaveis = 0; // bit m - 1 set: month m has taxable items
    quint16 mesesIsentos = 0;
    QMap<int, SomasDoMes> outrosTributaveis;
    QMap<int, Money> outrosIsentos;
};

void somar(SomasDoMes &mes, const RowCursor &query)
{
    mes.bruto += query.amount(3);
    mes.previdencia += query.amount(4);
    mes.inss += query.amount(5);
    mes.ir += query.amount(6);
}

DirfSomaMensal somaMensal(const SomasDaPessoa &pessoa, const QString &cpf, int mes, const SomasDoMes &somas)
{
    return {cpf, pessoa.nome, mes, somas.bruto, somas.previdencia, somas.inss, somas.ir};
}

// A person's months in order, into both lists.
void acrescentar(const SomasDaPessoa &pessoa, DirfSomas &somas)
{
    const QString cpf = QString::fromUtf8(pessoa.cpf);
    const auto antes = [](int mes) { return mes < 1; };
    for (auto it = pessoa.outrosTributaveis.cbegin();
         it != pessoa.outrosTributaveis.cend() && antes(it.key()); ++it)
        somas.tributaveis.append(somaMensal(pessoa, cpf, it.key(), it.value()));
    for (int mes = 1; mes <= 12; ++mes) {
        if (pessoa.mesesTributaveis & (1u << (mes - 1)))
            somas.tributaveis.append(somaMensal(pessoa, cpf, mes, pessoa.tributaveis[size_t(mes - 1)]));
    }
    for (auto it = pessoa.outrosTributaveis.cbegin(); it != pessoa.outrosTributaveis.cend(); ++it) {
        if (!antes(it.key()))
            somas.tributaveis.append(somaMensal(pessoa, cpf, it.key(), it.value()));
    }
    const auto isenta = [&](int mes, Money bruto) {
        DirfSomaMensal soma;
        soma.cpf = cpf;
        soma.nome = pessoa.nome;
        soma.mes = mes;
        soma.bruto = bruto;
        somas.isentas.append(std::move(soma));
    };
    for (auto it = pessoa.outrosIsentos.cbegin(); it != pessoa.outrosIsentos.cend() && antes(it.key()); ++it)
        isenta(it.key(), it.value());
    for (int mes = 1; mes <= 12; ++mes) {
        if (pessoa.mesesIsentos & (1u << (mes - 1)))
            isenta(mes, pessoa.isentas[size_t(mes - 1)]);
    }
    for (auto it = pessoa.outrosIsentos.cbegin(); it != pessoa.outrosIsentos.cend(); ++it) {
        if (!antes(it.key()))
            isenta(it.key(), it.value());
    }
}

// Where each CPF's sums are kept. A CPF of plain digits (every one in practice) is looked
// up by its number and length, without hashing and comparing texts.
class Posicoes
{
public:
    qsizetype find(QByteArrayView cpf) const
    {
        if (const auto chave = numero(cpf))
            return m_numeros.value(*chave, -1);
        return m_textos.value(QByteArray::fromRawData(cpf.data(), cpf.size()), -1);
    }

    void insert(QByteArrayView cpf, qsizetype posicao)
    {
        if (const auto chave = numero(cpf))
            m_numeros.insert(*chave, posicao);
        else
            m_textos.insert(cpf.toByteArray(), posicao);
    }

private:
    static std::optional<quint64> numero(QByteArrayView cpf)
    {
        if (cpf.isEmpty() || cpf.size() > 18)
            return std::nullopt;
        quint64 valor = 0;
        for (const char c : cpf) {
            if (c < '0' || c > '9')
                return std::nullopt;
            valor = valor * 10 + quint64(c - '0');
        }
        // The length keeps "012" and "12" apart.
        return valor * 32 + quint64(cpf.size());
    }

    QHash<quint64, qsizetype> m_numeros;
    QHash<QByteArray, qsizetype> m_textos;
};

QByteArrayView textoCru(const RowCursor &cursor, int column)
{
    const char *texto = cursor.rawText(column);
    return texto ? QByteArrayView(texto, cursor.rawSize(column)) : QByteArrayView();
}

// The registered name of every person summed. One plain scan of the people costs far less
// than joining each item to its person; a CPF without a person keeps no name, as an outer
// join would leave it.
void lerNomes(const QSqlDatabase &db, const Posicoes &posicoes, std::vector<SomasDaPessoa> &pessoas)
{
    RowCursor query(db, QStringLiteral("SELECT cpf_cadpessoal, nome_cadpessoal FROM tbl_cadpessoal"));
    while (query.next()) {
        if (query.isNull(0))
            continue;
        const qsizetype posicao = posicoes.find(textoCru(query, 0));
        if (posicao >= 0)
            pessoas[size_t(posicao)].nome = query.text(1);
    }
}

} // namespace

DirfSomas dirfSomas(const QSqlDatabase &db, int ano)
{
    // One row per item, summed here: grouping in SQL sorts every item twice in temporary
    // B-trees, which costs most of the generation time on large years. Dates are storage
    // text ("yyyy-MM-dd HH:mm:ss"): the year is a range on that text and the month its
    // sixth and seventh characters. The year's sheets come first and then their items (CROSS
    // JOIN fixes that order in SQLite), so other years' items are never read.
    // Read straight from the engine, each person's months summed in place: a QVariant or a
    // text per value costs more than the query here.
    RowCursor query(db, QStringLiteral("SELECT i.cpf_cadpessoal, CAST(substr(f.dtPagDef, 6, 2) AS INTEGER), "
                                       "i.cod_tipocadastro, i.salbruto_itemfolha, i.descprev_itemfolha, "
                                       "i.descinss_itemfolha, i.descir_itemfolha "
                                       "FROM tbl_folha f CROSS JOIN tbl_itemfolha i "
                                       "WHERE i.cod_folha = f.cod_folha AND f.fechada_folha <> 0 "
                                       "AND f.dtPagDef >= :pInicio "
                                       "AND f.dtPagDef < :pFim"));
    query.bind(QStringLiteral("pInicio"), dates::toStorage(QDate(ano, 1, 1)));
    query.bind(QStringLiteral("pFim"), dates::toStorage(QDate(ano + 1, 1, 1)));
    ClassificaTipo classifica;
    // Room for everybody, so that people already summed are never moved.
    std::vector<SomasDaPessoa> pessoas;
    pessoas.reserve(
        size_t(SqlQuery(db, QStringLiteral("SELECT count(*) FROM tbl_cadpessoal")).scalar().toLongLong()));
    Posicoes posicoes;
    while (query.next()) {
        const bool isento = classifica.isento(query, 2);
        const int mes = int(query.integer(1));
        const QByteArrayView cpf = textoCru(query, 0);
        qsizetype posicao = posicoes.find(cpf);
        if (posicao < 0) {
            posicao = qsizetype(pessoas.size());
            pessoas.push_back({});
            pessoas.back().cpf = cpf.toByteArray();
            posicoes.insert(cpf, posicao);
        }
        SomasDaPessoa &pessoa = pessoas[size_t(posicao)];
        const bool mesValido = mes >= 1 && mes <= 12;
        if (isento) {
            Money &bruto = mesValido ? pessoa.isentas[size_t(mes - 1)] : pessoa.outrosIsentos[mes];
            bruto += query.amount(3);
            if (mesValido)
                pessoa.mesesIsentos |= quint16(1u << (mes - 1));
        } else {
            somar(mesValido ? pessoa.tributaveis[size_t(mes - 1)] : pessoa.outrosTributaveis[mes], query);
            if (mesValido)
                pessoa.mesesTributaveis |= quint16(1u << (mes - 1));
        }
    }
    lerNomes(db, posicoes, pessoas);

    std::vector<const SomasDaPessoa *> ordem;
    ordem.reserve(pessoas.size());
    for (const SomasDaPessoa &pessoa : pessoas)
        ordem.push_back(&pessoa);
    std::sort(ordem.begin(), ordem.end(), [](const SomasDaPessoa *a, const SomasDaPessoa *b) {
        // Unsigned bytes, as SQLite compares UTF-8 text.
        return std::lexicographical_compare(
            a->cpf.cbegin(), a->cpf.cend(), b->cpf.cbegin(), b->cpf.cend(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    DirfSomas somas;
    qsizetype tributaveis = 0;
    qsizetype isentas = 0;
    for (const SomasDaPessoa &pessoa : pessoas) {
        tributaveis += std::popcount(pessoa.mesesTributaveis) + pessoa.outrosTributaveis.size();
        isentas += std::popcount(pessoa.mesesIsentos) + pessoa.outrosIsentos.size();
    }
    somas.tributaveis.reserve(tributaveis);
    somas.isentas.reserve(isentas);
    for (const SomasDaPessoa *pessoa : ordem)
        acrescentar(*pessoa, somas);
    return somas;
}

} // namespace kelm
