#include "registers/camposcadpessoal.h"

#include "registers/registerchecks.h"

#include <array>

namespace kelm
{

QVariant CampoPessoal::gravado(const Pessoa &pessoa) const
{
    if (!texto)
        return valor(pessoa);
    const QString &t = pessoa.*texto;
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
}

namespace CadPessoal
{

// In the order of the register's statements.
constinit const CampoPessoal Cpf{
    .legenda = CampoCpf, .coluna = "cpf_cadpessoal", .texto = &Pessoa::cpf, .largura = 11};
constinit const CampoPessoal Nome{
    .legenda = CampoNome, .coluna = "nome_cadpessoal", .texto = &Pessoa::nome, .largura = 150};
constinit const CampoPessoal NomeReduzido{
    .legenda = SemLegenda, .coluna = "nomereduz_cadpessoal", .texto = &Pessoa::nomeReduz, .largura = 30};
constinit const CampoPessoal TipoCadastro{.legenda = CampoTipoCadastro,
                                          .coluna = "cod_tipocadastro",
                                          .texto = &Pessoa::tipoCadastro,
                                          .largura = 50};
constinit const CampoPessoal Matricula{
    .legenda = CampoMatricula, .coluna = "matric_cadpessoal", .texto = &Pessoa::matricula, .largura = 20};
constinit const CampoPessoal RegimeServidor{
    .legenda = SemLegenda,
    .coluna = "codregimeservidor_cadpessoal",
    .valor = [](const Pessoa &p) -> QVariant { return p.codRegimeServidor; }};
constinit const CampoPessoal Rg{
    .legenda = CampoRg, .coluna = "rg_cadpessoal", .texto = &Pessoa::rg, .largura = 15};
constinit const CampoPessoal OrgaoRg{
    .legenda = CampoOrgaoRg, .coluna = "orgaorg_cadpessoal", .texto = &Pessoa::orgaoRg, .largura = 20};
// Numbers: the save checks their value; the width is only what the field takes.
constinit const CampoPessoal Dependentes{
    .legenda = CampoDependentes,
    .coluna = "numdepend_cadpessoal",
    .valor = [](const Pessoa &p) -> QVariant { return p.numDependentes.toInt(); },
    .entrada = 5};
constinit const CampoPessoal AuxilioAlimentacao{
    .legenda = CampoAuxilioAlimentacao,
    .coluna = "auxilioAlimentacao",
    .valor = [](const Pessoa &p) { return p.auxilioAlimentacao.value_or(Money()).toSql(); },
    .entrada = 20};
constinit const CampoPessoal Email{
    .legenda = CampoEmail, .coluna = "email", .texto = &Pessoa::email, .largura = 100};
constinit const CampoPessoal Endereco{
    .legenda = CampoEndereco, .coluna = "end_cadpessoal", .texto = &Pessoa::endereco, .largura = 30};
constinit const CampoPessoal Numero{
    .legenda = CampoNumero, .coluna = "numend_cadpessoal", .texto = &Pessoa::numero, .largura = 5};
constinit const CampoPessoal Complemento{.legenda = CampoComplemento,
                                         .coluna = "compend_cadpessoal",
                                         .texto = &Pessoa::complemento,
                                         .largura = 15};
constinit const CampoPessoal Bairro{
    .legenda = CampoBairro, .coluna = "bairroend_cadpessoal", .texto = &Pessoa::bairro, .largura = 15};
constinit const CampoPessoal Cidade{
    .legenda = CampoCidade, .coluna = "cidadeend_cadpessoal", .texto = &Pessoa::cidade, .largura = 20};
constinit const CampoPessoal Uf{
    .legenda = CampoUf, .coluna = "uf_estado", .texto = &Pessoa::uf, .largura = 2};
constinit const CampoPessoal Cep{
    .legenda = CampoCep, .coluna = "cepend_cadpessoal", .texto = &Pessoa::cep, .largura = 8};
// Area codes have two digits: the window and the spreadsheet take two. The landline's column is
// one wider, as older databases hold codes of three characters and the consolidator reads a field
// of three; the save holds the code to the column, so such a code is never refused.
constinit const CampoPessoal Ddd{
    .legenda = CampoDdd, .coluna = "ddd_cadpessoal", .texto = &Pessoa::ddd, .largura = 3, .entrada = 2};
// The spreadsheet's landlines keep eight digits and its mobiles nine.
constinit const CampoPessoal Telefone{.legenda = CampoTelefone,
                                      .coluna = "tel1_cadpessoal",
                                      .texto = &Pessoa::telefone,
                                      .largura = 9,
                                      .planilha = 8};
constinit const CampoPessoal Ramal{
    .legenda = SemLegenda, .coluna = "ramal1_cadpessoal", .texto = &Pessoa::ramal, .largura = 8};
constinit const CampoPessoal DddCelular{
    .legenda = CampoDddCelular, .coluna = "dddCelular", .texto = &Pessoa::dddCelular, .largura = 2};
constinit const CampoPessoal Celular{.legenda = CampoCelular,
                                     .coluna = "numeroCelular",
                                     .texto = &Pessoa::celular,
                                     .largura = 10,
                                     .planilha = 9};
constinit const CampoPessoal Banco{
    .legenda = CampoBanco, .coluna = "numbanco_cadpessoal", .texto = &Pessoa::banco, .largura = 3};
// The spreadsheet's branch keeps four digits and its account ten; zeros fill the column.
constinit const CampoPessoal Agencia{.legenda = CampoAgencia,
                                     .coluna = "agencia_cadpessoal",
                                     .texto = &Pessoa::agencia,
                                     .largura = 5,
                                     .planilha = 4};
constinit const CampoPessoal Conta{.legenda = CampoConta,
                                   .coluna = "conta_cadpessoal",
                                   .texto = &Pessoa::conta,
                                   .largura = 12,
                                   .planilha = 10};
// One character is typed; the save stores it followed by a space.
constinit const CampoPessoal Dac{.legenda = CampoDac,
                                 .coluna = "dacconta_cadpessoal",
                                 .texto = &Pessoa::dvConta,
                                 .largura = 2,
                                 .entrada = 1};
constinit const CampoPessoal FormaPagamento{.legenda = CampoFormaPagamento,
                                            .coluna = "cod_formapgto",
                                            .texto = &Pessoa::formaPagamento,
                                            .largura = 2};
constinit const CampoPessoal DocInss{
    .legenda = CampoDocumentoPrevidencia, .coluna = "docinss_cadpessoal", .valor = [](const Pessoa &p) {
        return p.docInss ? QVariant(*p.docInss) : QVariant(QMetaType(QMetaType::Int));
    }};
// Numbers in use have eleven digits; the column has room for older documents.
constinit const CampoPessoal NumeroInss{.legenda = CampoNumeroInss,
                                        .coluna = "numdocinss_cadpessoal",
                                        .texto = &Pessoa::numDocInss,
                                        .largura = 30,
                                        .entrada = 11};
constinit const CampoPessoal CpfIdentificadorUnico{
    .legenda = CampoCpfIdentificadorUnico,
    .coluna = "cpfIdentificadorUnico",
    .valor = [](const Pessoa &p) -> QVariant { return p.cpfIdentificadorUnico.value_or(false) ? 1 : 0; }};
constinit const CampoPessoal CpfPagadorPensao{.legenda = CampoCpfPagadorPensao,
                                              .coluna = "cpfPagadorPensao",
                                              .texto = &Pessoa::cpfPagadorPensao,
                                              .largura = 11};
constinit const CampoPessoal TipoPensao{
    .legenda = CampoTipoPensao, .coluna = "tipoPensao", .texto = &Pessoa::tipoPensao, .largura = 1};
// A legacy amount, zeroed by every save.
constinit const CampoPessoal SalarioBruto{.legenda = SemLegenda,
                                          .coluna = "salbruto_cadpessoal",
                                          .valor = [](const Pessoa &) -> QVariant { return 0; }};
// For the eSocial events; no field of the window shows them yet, and a save keeps them.
constinit const CampoPessoal DataNascimento{
    .legenda = SemLegenda, .coluna = "dtNascto", .texto = &Pessoa::dtNascto, .largura = 10};
constinit const CampoPessoal Sexo{.legenda = SemLegenda, .coluna = "sexo", .texto = &Pessoa::sexo, .largura = 1};
constinit const CampoPessoal RacaCor{
    .legenda = SemLegenda,
    .coluna = "racaCor",
    .valor = [](const Pessoa &p) -> QVariant {
        return p.racaCor.isEmpty() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(p.racaCor.toInt());
    }};
constinit const CampoPessoal PaisNacionalidade{
    .legenda = SemLegenda, .coluna = "paisNac", .texto = &Pessoa::paisNac, .largura = 3};

namespace
{

constexpr std::array Todos{&Cpf,
                           &Nome,
                           &NomeReduzido,
                           &TipoCadastro,
                           &Matricula,
                           &RegimeServidor,
                           &Rg,
                           &OrgaoRg,
                           &Dependentes,
                           &AuxilioAlimentacao,
                           &Email,
                           &Endereco,
                           &Numero,
                           &Complemento,
                           &Bairro,
                           &Cidade,
                           &Uf,
                           &Cep,
                           &Ddd,
                           &Telefone,
                           &Ramal,
                           &DddCelular,
                           &Celular,
                           &Banco,
                           &Agencia,
                           &Conta,
                           &Dac,
                           &FormaPagamento,
                           &DocInss,
                           &NumeroInss,
                           &CpfIdentificadorUnico,
                           &CpfPagadorPensao,
                           &TipoPensao,
                           &SalarioBruto,
                           &DataNascimento,
                           &Sexo,
                           &RacaCor,
                           &PaisNacionalidade};

// The CPF, state, payment form, pension data and extension are held by their own rules (a mask,
// a list, a derivation), and the short name is cut from the name.
constexpr std::array Conferidos{&Nome,     &TipoCadastro, &Matricula,   &Rg,      &OrgaoRg, &Email,
                                &Endereco, &Numero,       &Complemento, &Bairro,  &Cidade,  &Cep,
                                &Ddd,      &Telefone,     &DddCelular,  &Celular, &Banco,   &Agencia,
                                &Conta,    &Dac,          &NumeroInss};

} // namespace

std::span<const CampoPessoal *const> todos()
{
    return Todos;
}

std::span<const CampoPessoal *const> alteraveis()
{
    static_assert(Todos.front() == &Cpf);
    return std::span(Todos).subspan(1);
}

std::span<const CampoPessoal *const> conferidos()
{
    return Conferidos;
}

} // namespace CadPessoal

std::optional<FieldError> verificaTamanhosPessoa(const Pessoa &pessoa)
{
    for (const CampoPessoal *campo : CadPessoal::conferidos()) {
        if (auto erro = verificaTamanho(campo->legenda, pessoa.*campo->texto, campo->largura))
            return erro;
    }
    return std::nullopt;
}

} // namespace kelm
