#pragma once

#include "files/consolidadorregistros.h"
#include "files/fixedwidth.h"

#include <QHash>

// The fields of the consolidator's detail record, shared by its two record builders.
namespace kelm::consolidador::campos
{

// Field 11's code and field 26's digit by register type, compared exactly.
const QHash<QString, Categoria> &categorias();

// Field names travel to messages through Latin-1, hence the escaped accents.
inline constexpr FieldSpec Tipo{"Tipo", 1, Fill::SpacesRight};
inline constexpr FieldSpec Cpf{"CPF", 11, Fill::SpacesRight};
inline constexpr FieldSpec Nome{"Nome", 100, Fill::Cut};
inline constexpr FieldSpec Endereco{"Endere\xe7o", 100, Fill::SpacesRight};
inline constexpr FieldSpec Numero{"N\xfamero", 10, Fill::SpacesRight};
inline constexpr FieldSpec Complemento{"Complemento", 50, Fill::SpacesRight};
inline constexpr FieldSpec Bairro{"Bairro", 50, Fill::SpacesRight};
inline constexpr FieldSpec Uf{"UF", 2, Fill::SpacesRight};
inline constexpr FieldSpec Cidade{"Cidade", 50, Fill::SpacesRight};
inline constexpr FieldSpec Cep{"CEP", 8, Fill::SpacesRight};
inline constexpr FieldSpec CodigoCategoria{"C\xf3"
                                           "digo da Categoria",
                                           3, Fill::SpacesRight};
inline constexpr FieldSpec Funcao{"Fun\xe7\xe3o", 47, Fill::SpacesRight};
inline constexpr FieldSpec Matricula{"Matr\xed"
                                     "cula",
                                     10, Fill::SpacesRight};
inline constexpr FieldSpec Ddd{"DDD", 2, Fill::SpacesRight};
inline constexpr FieldSpec Telefone{"Telefone", 8, Fill::SpacesRight};
inline constexpr FieldSpec Brancos{"Brancos", 100, Fill::SpacesRight};
inline constexpr FieldSpec Bruto{"Sal\xe1rio Bruto", 10, Fill::ZerosLeft};
inline constexpr FieldSpec Zeros10{"Zeros", 10, Fill::ZerosLeft};
inline constexpr FieldSpec InssExterno{"INSS Externo", 10, Fill::ZerosLeft};
inline constexpr FieldSpec Banco{"Banco", 5, Fill::ZerosLeft};
inline constexpr FieldSpec Agencia{"Ag\xea"
                                   "ncia",
                                   10, Fill::SpacesRight};
inline constexpr FieldSpec Conta{"Conta", 10, Fill::SpacesRight};
inline constexpr FieldSpec Zeros8{"Zeros", 8, Fill::ZerosLeft};
inline constexpr FieldSpec Identificador{"Identificador", 11, Fill::SpacesRight};
inline constexpr FieldSpec Constante13{"Constante", 2, Fill::SpacesRight};
inline constexpr FieldSpec Constante05199{"Constante", 5, Fill::SpacesRight};
inline constexpr FieldSpec DigitoCategoria{"D\xedgito da Categoria", 1, Fill::SpacesRight};
inline constexpr FieldSpec CodigoFolha{"C\xf3"
                                       "digo da Folha",
                                       6, Fill::ZerosLeft};
inline constexpr FieldSpec Separador{"Separador", 1, Fill::SpacesRight};
inline constexpr FieldSpec Projeto{"Projeto", 37, Fill::Cut};
inline constexpr FieldSpec Processo{"Processo", 10, Fill::SpacesRight};
inline constexpr FieldSpec Rg{"RG", 20, Fill::SpacesRight};
inline constexpr FieldSpec OrgaoRg{"\xd3rg\xe3o Emissor", 15, Fill::Cut};
inline constexpr FieldSpec BancoPagador{"Banco Pagador", 3, Fill::ZerosLeft};
inline constexpr FieldSpec AgenciaPagadora{"Ag\xea"
                                           "ncia Pagadora",
                                           7, Fill::SpacesRight};
inline constexpr FieldSpec ContaPagadoraCampo{"Conta Pagadora", 15, Fill::ZerosLeft};
inline constexpr FieldSpec DacPagador{"DV da Conta Pagadora", 2, Fill::SpacesRight};
inline constexpr FieldSpec BrutoPensao{"Valor da Pens\xe3o", 10, Fill::ZerosLeft};
inline constexpr FieldSpec CpfPagadorPensao{"CPF do Pagador da Pens\xe3o", 11, Fill::ZerosLeft};
inline constexpr FieldSpec Mes{"M\xeas", 2, Fill::ZerosLeft};
inline constexpr FieldSpec Ano{"Ano", 4, Fill::ZerosLeft};
inline constexpr FieldSpec Auxilio{"Aux\xedlio Alimenta\xe7\xe3o", 10, Fill::ZerosLeft};
inline constexpr FieldSpec TipoPensao{"Tipo de Pens\xe3o", 1, Fill::SpacesRight};
inline constexpr FieldSpec Dependentes{"Dependentes", 3, Fill::ZerosLeft};
inline constexpr FieldSpec BrutoExterno{"Bruto Externo", 10, Fill::ZerosLeft};

} // namespace kelm::consolidador::campos
