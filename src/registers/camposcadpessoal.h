#pragma once

// The columns of tbl_cadpessoal that the register and the personnel import write, each once:
// the caption of the window's field, the column's name, where a person keeps it, and its widths.
// The window caps typing at `larguraDigitada()`, the save refuses a text longer than `largura`
// and the spreadsheet import cuts its cell to `larguraImportada()`.

#include "common/fielderror.h"
#include "registers/tdmcadpessoal.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <span>

namespace kelm
{

// The caption of a column that no field of the window shows.
inline const QString SemLegenda;

struct CampoPessoal {
    const QString &legenda;
    const char *coluna;
    // A text column: the person's text, stored as NULL when empty.
    QString Pessoa::*texto = nullptr;
    // Any other column: the value stored.
    QVariant (*valor)(const Pessoa &) = nullptr;
    int largura = 0;  // width of a text column
    int entrada = 0;  // what the window and the spreadsheet take, where less than the column
    int planilha = 0; // what the spreadsheet import keeps, where less than what is typed

    constexpr int larguraDigitada() const { return entrada ? entrada : largura; }
    constexpr int larguraImportada() const { return planilha ? planilha : larguraDigitada(); }
    // The value a statement binds for this column.
    QVariant gravado(const Pessoa &pessoa) const;
};

namespace CadPessoal
{
extern const CampoPessoal Cpf;
extern const CampoPessoal Nome;
extern const CampoPessoal NomeReduzido;
extern const CampoPessoal TipoCadastro;
extern const CampoPessoal Matricula;
extern const CampoPessoal RegimeServidor;
extern const CampoPessoal Rg;
extern const CampoPessoal OrgaoRg;
extern const CampoPessoal Dependentes;
extern const CampoPessoal AuxilioAlimentacao;
extern const CampoPessoal Email;
extern const CampoPessoal Endereco;
extern const CampoPessoal Numero;
extern const CampoPessoal Complemento;
extern const CampoPessoal Bairro;
extern const CampoPessoal Cidade;
extern const CampoPessoal Uf;
extern const CampoPessoal Cep;
extern const CampoPessoal Ddd;
extern const CampoPessoal Telefone;
extern const CampoPessoal Ramal;
extern const CampoPessoal DddCelular;
extern const CampoPessoal Celular;
extern const CampoPessoal Banco;
extern const CampoPessoal Agencia;
extern const CampoPessoal Conta;
extern const CampoPessoal Dac;
extern const CampoPessoal FormaPagamento;
extern const CampoPessoal DocInss;
extern const CampoPessoal NumeroInss;
extern const CampoPessoal CpfIdentificadorUnico;
extern const CampoPessoal CpfPagadorPensao;
extern const CampoPessoal TipoPensao;
extern const CampoPessoal SalarioBruto;
extern const CampoPessoal DataNascimento;
extern const CampoPessoal Sexo;
extern const CampoPessoal RacaCor;
extern const CampoPessoal PaisNacionalidade;

// Every column a new person is written with.
std::span<const CampoPessoal *const> todos();
// Every column but the CPF, the key: what an edit rewrites.
std::span<const CampoPessoal *const> alteraveis();
// The texts whose length the save checks, in the order it checks them.
std::span<const CampoPessoal *const> conferidos();
} // namespace CadPessoal

// The first text of the person longer than its column, named by its field's caption.
std::optional<FieldError> verificaTamanhosPessoa(const Pessoa &pessoa);

} // namespace kelm
