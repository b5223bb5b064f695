#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// Register types are fixed vocabulary: rules all over the system compare
// cod_tipocadastro with these names, exactly and case-sensitively ("Autônomo"
// is not AUTÔNOMO).
//
// The names are inline const QString built from QStringLiteral, so they cost no
// allocation and compare directly with QString. Being dynamically initialised,
// they must not be read from another translation unit's static initialiser;
// use them from functions.
namespace kelm::TipoCadastro
{

// Active servants.
inline const QString ServidorSemInssComIr = QStringLiteral("SERVIDOR (SEM INSS E COM IR)");
inline const QString ServidorSemInssSemIr = QStringLiteral("SERVIDOR (SEM INSS E SEM IR)");

// Left out of the type lists of the personnel window and the import.
inline const QString ServidorBolsistaComRetencaoIr = QStringLiteral("SERVIDOR BOLSISTA - COM RETENÇÃO DO IR");
inline const QString ServidorBolsistaIsentoIr = QStringLiteral("SERVIDOR BOLSISTA - ISENTO DO IR");

// Types that carry a real INSS number.
inline const QString Autonomo = QStringLiteral("AUTÔNOMO");
inline const QString ResidenteJuridico = QStringLiteral("RESIDENTE JURÍDICO");
inline const QString ResidenteMedico = QStringLiteral("RESIDENTE MÉDICO");
inline const QString ResidenteAreaSaude = QStringLiteral("RESIDENTE DA ÁREA DA SAÚDE");

// Scholarship holders.
inline const QString BolsistaComRetencaoIr = QStringLiteral("BOLSISTA - COM RETENÇÃO DO IR");
inline const QString BolsistaIsentoIr = QStringLiteral("BOLSISTA - ISENTO DO IR");
inline const QString BolsistaCotaCap = QStringLiteral("BOLSISTA COTA CAP");
inline const QString BolsistaAmplaCap = QStringLiteral("BOLSISTA AMPLA CAP");
inline const QString BolsistaAmplaGraduacao = QStringLiteral("BOLSISTA AMPLA GRADUAÇÃO");
inline const QString BolsistaCotaGraduacao = QStringLiteral("BOLSISTA COTA GRADUAÇÃO");
inline const QString BolsistaCotaPosGraduacao = QStringLiteral("BOLSISTA COTA PÓS-GRADUAÇÃO");
inline const QString BolsistaAmplaPosGraduacao = QStringLiteral("BOLSISTA AMPLA PÓS-GRADUAÇÃO");
inline const QString BolsistaGraduacaoAmplaZo = QStringLiteral("BOLSISTA GRADUAÇÃO AMPLA ZO");
inline const QString BolsistaGraduacaoCotaZo = QStringLiteral("BOLSISTA GRADUAÇÃO COTA ZO");
inline const QString BolsistaPosAmplaZo = QStringLiteral("BOLSISTA PÓS AMPLA ZO");
inline const QString BolsistaPosCotaZo = QStringLiteral("BOLSISTA PÓS COTA ZO");

// Other payees without an INSS number of their own.
inline const QString Estagiario = QStringLiteral("ESTAGIÁRIO");
inline const QString Internato = QStringLiteral("INTERNATO");
inline const QString ResidenteComLiminar = QStringLiteral("RESIDENTE (COM LIMINAR DA JUSTIÇA)");
// Daily allowances paid by the finance department.
inline const QString JxnDiarias = QStringLiteral("JXN - DIÁRIAS");

inline const QString Pensionista = QStringLiteral("PENSIONISTA");

// Exempt income in the DIRF and the income statements, although the database
// upgrade renames the type row itself to ServidorSemInssSemIr.
inline const QString ServidorAjudaDeCusto = QStringLiteral("SERVIDOR - AJUDA DE CUSTO");

// Old names the database upgrade renames (ServidorAjudaDeCusto is one too).
inline const QString Servidor = QStringLiteral("SERVIDOR");
inline const QString Bolsista = QStringLiteral("BOLSISTA");
inline const QString ServidorBolsista = QStringLiteral("SERVIDOR BOLSISTA");
inline const QString Residente = QStringLiteral("RESIDENTE");

} // namespace kelm::TipoCadastro

namespace kelm
{

// The fixed help grid "Ajuda - Tipo de Cadastro": which types bear INSS and IR.
// Its content is not read from the database.
namespace AjudaTipoCadastro
{
inline const QString Legenda = QStringLiteral("Ajuda - Tipo de Cadastro");
inline const QString Titulo = QStringLiteral("OCORRÊNCIA DE RETENÇÃO DO INSS e IR");
inline const QString CabecalhoTipo = QStringLiteral("TIPO DE CADASTRO");
inline const QString CabecalhoInss = QStringLiteral("INSS");
inline const QString CabecalhoIr = QStringLiteral("IR");
inline const QString Sim = QStringLiteral("SIM");
inline const QString Nao = QStringLiteral("NÃO");
// Pixel widths of the type, INSS and IR columns.
inline constexpr std::array<int, 3> LargurasColunas{400, 100, 100};
} // namespace AjudaTipoCadastro

struct LinhaAjudaTipoCadastro {
    QString tipo;
    bool inss = false;
    bool ir = false;
    bool operator==(const LinhaAjudaTipoCadastro &) const = default;
};

// "SIM" or "NÃO", as the grid shows a flag.
QString textoSimNao(bool value);

// The 23 rows of the help grid, in display order ("JXN - DIÁRIAS" last).
QList<LinhaAjudaTipoCadastro> linhasAjudaTipoCadastro();

// The withholdings a type bears by the system's own rule: the help grid's row, or for the
// types the grid leaves out but the declarations know, their row. Nothing for a type without
// a rule. The IR exemption of a type is a stored setting (tbl_tipocadastro.isentoIr) that
// starts from this rule.
std::optional<LinhaAjudaTipoCadastro> retencoesPadraoDoTipo(const QString &tipo);

// Every type a database must hold once upgraded: the names the upgrade
// ensures, in the order it ensures them, followed by the other recognised
// types it does not create (AUTÔNOMO, ESTAGIÁRIO, ...).
QStringList tiposCadastroGarantidos();

// Active servants: the HR rules and the HR fill apply to them.
QStringList tiposServidor();
// Left out of the type lists of the personnel window and the import.
QStringList tiposServidorBolsista();
// Items of these types count as exempt income (DIRF, income statements).
QStringList tiposRendimentoIsento();

} // namespace kelm
