#pragma once

#include "files/consolidadorregistros.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <array>

// The items of a sheet as the consolidator export reads them, kept compactly: a sheet of a
// hundred thousand items would otherwise cost millions of small strings before the first
// record is built.
namespace kelm::consolidador
{

// The text columns of an item row, in the order the query gives them.
enum class Texto {
    Cpf,
    Nome,
    Matricula,
    NumDocInss,
    Endereco,
    Numero,
    Complemento,
    Bairro,
    Cidade,
    Uf,
    Cep,
    Ddd,
    Telefone,
    Celular,
    BancoCadastro,
    Rg,
    OrgaoRg,
    CpfPagadorPensao,
    TipoPensao,
    Banco,
    Agencia,
    Conta,
    DacConta,
    TipoCadastro,
    Funcao,
    FormaPagamento,
};
inline constexpr int QuantidadeTextos = int(Texto::FormaPagamento) + 1;

class LinhasDaFolha
{
public:
    qsizetype size() const { return m_linhas.size(); }
    bool isEmpty() const { return m_linhas.isEmpty(); }

    // True when every text of the row is Latin-1 without the C1 controls (0x80-0x9F), which
    // is then also its Windows-1252 form; texto() gives those bytes. Otherwise texto()
    // gives UTF-8 and only linha() should read the row.
    bool latin1(qsizetype linha) const { return m_linhas.at(linha).latin1; }
    QByteArrayView texto(qsizetype linha, Texto coluna) const;

    int dependentes(qsizetype linha) const { return m_linhas.at(linha).dependentes; }
    bool cpfIdentificadorUnico(qsizetype linha) const { return m_linhas.at(linha).cpfIdentificadorUnico; }
    Money bruto(qsizetype linha) const { return Money::fromRaw(m_linhas.at(linha).bruto); }
    Money auxilioAlimentacao(qsizetype linha) const { return Money::fromRaw(m_linhas.at(linha).auxilio); }
    Money brutoExterno(qsizetype linha) const { return Money::fromRaw(m_linhas.at(linha).brutoExterno); }
    Money inssExterno(qsizetype linha) const { return Money::fromRaw(m_linhas.at(linha).inssExterno); }

    // The text as a QString, whatever the row's bytes.
    QString textoCompleto(qsizetype linha, Texto coluna) const;
    // The whole row as strings (NULL texts read as empty ones).
    LinhaExportacao linha(qsizetype linha) const;

    // Reads one row per item of the sheet with its person, by CPF, with the sums of the
    // person's external receipts dated in the month and year of `inicio`. `previstas`
    // only reserves room. Raises DbError.
    static LinhasDaFolha ler(const QSqlDatabase &db, int codFolha, const QDate &inicio, int previstas = 0);

private:
    struct Linha {
        std::array<quint32, QuantidadeTextos + 1> inicios{};
        qint64 bruto = 0;
        qint64 auxilio = 0;
        qint64 brutoExterno = 0;
        qint64 inssExterno = 0;
        int dependentes = 0;
        bool cpfIdentificadorUnico = false;
        bool latin1 = true;
    };

    QByteArray m_textos;
    QList<Linha> m_linhas;
};

} // namespace kelm::consolidador
