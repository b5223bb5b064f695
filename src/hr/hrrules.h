#pragma once

#include "hr/hrdirectory.h"

#include <QString>
#include <optional>

// The rules that tie a person to the HR database. Pure: the caller looks the CPF up (TdmRH),
// reads the DB-RH switch (TdmPrincipal::impedirValidacaoDbRh) and shows or stores the result.
namespace kelm
{

// "SERVIDOR (SEM INSS E COM IR)" or "SERVIDOR (SEM INSS E SEM IR)", compared exactly.
bool ehTipoServidor(const QString &tipo);

// Person fill, on the CPF entry of a new person. The fields HR gives when it knows the
// person and the validation is on.
struct DadosPessoaRh {
    QString nome;         // nome_cadpessoal
    QString tipoCadastro; // cod_tipocadastro
    QString banco;        // 3 digits
    QString agencia;      // 3 digits; the save pads it to 5
    QString conta;        // the HR account without its last character
    QString dacConta;     // the last character of the HR account
    QString numDocInss;   // PIS/PASEP without punctuation
    bool operator==(const DadosPessoaRh &) const = default;
};

struct PreenchimentoPessoaRh {
    QString matricula; // matric_cadpessoal: empty unless filled from HR
    int codRegime = 0; // codregimeservidor_cadpessoal: 0 unless filled from HR
    // The other fields; nullopt leaves them as typed.
    std::optional<DadosPessoaRh> dados;
    // Said to the person when the HR bank data could not be copied (bank fields left empty).
    QString aviso;
    bool operator==(const PreenchimentoPessoaRh &) const = default;
};

// `servidor` is the lookup result; `tipoAtual` the register type chosen before the CPF was
// entered (a servant type is kept, anything else becomes "SERVIDOR (SEM INSS E COM IR)").
PreenchimentoPessoaRh preenchimentoPessoaRh(const std::optional<HrServidor> &servidor, bool impedirValidacao,
                                            const QString &tipoAtual);

// Active-servant rule. Who applies it changes what is refused and when.
enum class ChamadorRh {
    SalvarPessoaExistente, // personnel window, save of a person already stored
    SalvarPessoaNova,      // personnel window, save of a new person: no rule
    AdicionarNaFolha,      // adding a person to a sheet
    ImportarLinha,         // personnel import, each row
};

enum class VereditoServidor {
    Aceito,
    RecusadoEhServidor,    // active servant registered with a type that is not a servant type
    RecusadoNaoEhServidor, // servant type for somebody who is not (or, on save, while unchecked)
};

// The personnel save looks the CPF up even while the switch is on (and fails when HR is
// unreachable); the sheet and the import do not look it up then.
bool consultaRh(ChamadorRh chamador, bool impedirValidacao);

// `tipo` is the person's register type (the import's selected type, trimmed and in capitals).
VereditoServidor regraServidorAtivo(ChamadorRh chamador, bool encontrado, bool impedirValidacao,
                                    const QString &tipo);

// The refusal as each caller shows it; nullopt means accepted.
// Personnel save (error box, focus on the register type, nothing written).
std::optional<QString> recusaSalvarPessoa(bool pessoaNova, bool encontrado, bool impedirValidacao,
                                          const QString &tipo);
// Adding to a sheet (error box, the person is not added).
std::optional<QString> recusaAdicionarNaFolha(bool encontrado, bool impedirValidacao, const QString &tipo,
                                              const QString &nome);
// Import: the reason of the row's error line.
std::optional<QString> recusaImportarLinha(bool encontrado, bool impedirValidacao, const QString &tipo);

// Adding to a sheet when HR cannot be queried: this error is shown and the person is then
// added without the rule.
QString mensagemFalhaRhNaFolha(const QString &erro);

// Name rule (personnel save): the HR name when the validation is on, the CPF is found and
// the trimmed typed name differs from the HR name folded with RetiraAcentos; the caller
// shows mensagemNomeRh and stores it (folded like every name). nullopt keeps the typed name.
std::optional<QString> nomeDoRh(const std::optional<HrServidor> &servidor, bool impedirValidacao,
                                const QString &nomeDigitado);
QString mensagemNomeRh(const QString &nomeRh);

// Regime code stored on the save of an existing person: HR's code for a servant type, 0 for
// any other type.
int codigoRegimeServidor(const QString &tipo, const std::optional<HrServidor> &servidor);

} // namespace kelm
