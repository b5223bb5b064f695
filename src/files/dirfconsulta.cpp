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

// One person's year. The months of a valid date point into the sums kept for everybody
// (Somas), so that a person takes 160 bytes rather than 560 and the year's people stay close
// together in memory: the items come in sheet order, each one reaching a person at random. Any
// other month (only a malformed stored date gives one) is kept aside.
struct SomasDaPessoa {
    QByteArray cpf; // UTF-8 as stored: SQLite orders text by these bytes
    QString nome;
    std::array<quint32, 12> tributaveis{}; // 1 + the month's place in Somas::tributaveis; 0: none
    std::array<quint32, 12> isentas{};     // 1 + the month's place in Somas::isentas; 0: none
    QMap<int, SomasDoMes> outrosTributaveis;
    QMap<int, Money> outrosIsentos;
};

// Every person's monthly sums, in the order the months were first met.
struct Somas {
    std::vector<SomasDoMes> tributaveis;
    std::vector<Money> isentas;

    template <typename T> static T &mes(std::vector<T> &somas, quint32 &lugar)
    {
        if (lugar == 0) {
            somas.emplace_back();
            lugar = quint32(somas.size());
        }
        return somas[lugar - 1];
    }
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
void acrescentar(const SomasDaPessoa &pessoa, const Somas &meses, DirfSomas &somas)
{
    const QString cpf = QString::fromUtf8(pessoa.cpf);
    const auto antes = [](int mes) { return mes < 1; };
    for (auto it = pessoa.outrosTributaveis.cbegin();
         it != pessoa.outrosTributaveis.cend() && antes(it.key()); ++it)
        somas.tributaveis.append(somaMensal(pessoa, cpf, it.key(), it.value()));
    for (int mes = 1; mes <= 12; ++mes) {
        if (const quint32 lugar = pessoa.tributaveis[size_t(mes - 1)])
            somas.tributaveis.append(somaMensal(pessoa, cpf, mes, meses.tributaveis[lugar - 1]));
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
        if (const quint32 lugar = pessoa.isentas[size_t(mes - 1)])
            isenta(mes, meses.isentas[lugar - 1]);
    }
    for (auto it = pessoa.outrosIsentos.cbegin(); it != pessoa.outrosIsentos.cend(); ++it) {
        if (!antes(it.key()))
            isenta(it.key(), it.value());
    }
}

// Where each CPF's sums are kept. A CPF of plain digits (every one in practice) is looked
// up by its number and length in a flat table probed in place, without hashing and comparing
// texts: one look-up per item, at random, where a general hash table costs several cache misses.
class Posicoes
{
public:
    explicit Posicoes(size_t esperados) { crescer(std::bit_ceil(std::max<size_t>(esperados * 2, 64))); }

    qsizetype find(QByteArrayView cpf) const
    {
        if (const auto chave = numero(cpf)) {
            for (size_t i = inicio(*chave);; i = (i + 1) & (m_tabela.size() - 1)) {
                const Entrada &entrada = m_tabela[i];
                if (entrada.chave == *chave)
                    return entrada.posicao;
                if (entrada.chave == Vazia)
                    return -1;
            }
        }
        return m_textos.value(QByteArray::fromRawData(cpf.data(), cpf.size()), -1);
    }

    // `cpf` is not there yet.
    void insert(QByteArrayView cpf, qsizetype posicao)
    {
        const auto chave = numero(cpf);
        if (!chave) {
            m_textos.insert(cpf.toByteArray(), posicao);
            return;
        }
        if ((m_numeros + 1) * 2 > m_tabela.size())
            crescer(m_tabela.size() * 2);
        colocar(*chave, posicao);
        ++m_numeros;
    }

private:
    static constexpr quint64 Vazia = 0; // no key is 0: the length is part of it

    struct Entrada {
        quint64 chave = Vazia;
        qsizetype posicao = -1;
    };

    size_t inicio(quint64 chave) const
    {
        // Fibonacci hashing: the multiplication spreads the digits into the high bits.
        return size_t((chave * 0x9E3779B97F4A7C15ull) >> m_deslocamento);
    }

    void colocar(quint64 chave, qsizetype posicao)
    {
        size_t i = inicio(chave);
        while (m_tabela[i].chave != Vazia)
            i = (i + 1) & (m_tabela.size() - 1);
        m_tabela[i] = {chave, posicao};
    }

    void crescer(size_t tamanho)
    {
        std::vector<Entrada> antiga(tamanho);
        antiga.swap(m_tabela);
        m_deslocamento = 64 - std::countr_zero(tamanho);
        for (const Entrada &entrada : antiga)
            if (entrada.chave != Vazia)
                colocar(entrada.chave, entrada.posicao);
    }

    static std::optional<quint64> numero(QByteArrayView cpf)
    {
        // Up to 17 digits, so that the number times 32 stays within 64 bits.
        if (cpf.isEmpty() || cpf.size() > 17)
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

    std::vector<Entrada> m_tabela;
    int m_deslocamento = 64;
    size_t m_numeros = 0;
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
    Posicoes posicoes(pessoas.capacity());
    Somas meses;
    // Room for every registered person's twelve months, so that the sums are never moved:
    // only the part used is ever touched.
    meses.tributaveis.reserve(pessoas.capacity() * 12);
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
            Money &bruto = mesValido ? Somas::mes(meses.isentas, pessoa.isentas[size_t(mes - 1)])
                                     : pessoa.outrosIsentos[mes];
            bruto += query.amount(3);
        } else {
            somar(mesValido ? Somas::mes(meses.tributaveis, pessoa.tributaveis[size_t(mes - 1)])
                            : pessoa.outrosTributaveis[mes],
                  query);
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
    qsizetype tributaveis = qsizetype(meses.tributaveis.size());
    qsizetype isentas = qsizetype(meses.isentas.size());
    for (const SomasDaPessoa &pessoa : pessoas) {
        tributaveis += pessoa.outrosTributaveis.size();
        isentas += pessoa.outrosIsentos.size();
    }
    somas.tributaveis.reserve(tributaveis);
    somas.isentas.reserve(isentas);
    for (const SomasDaPessoa *pessoa : ordem)
        acrescentar(*pessoa, meses, somas);
    return somas;
}

} // namespace kelm
