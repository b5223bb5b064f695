#pragma once

#include "db/sqlquery.h"
#include "imports/importacaoplanilha.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kelm
{

class HrDirectory;
class Interaction;
class TdmPrincipal;

inline const QString TituloImportarCadastroPessoal = QStringLiteral("IMPORTAR CADASTRO PESSOAL");
inline const QString TituloAjudaImportarCadastroPessoal = QStringLiteral("Ajuda - Importar Cadastro Pessoal");
inline const QString MensagemSelecioneTipoCadastro = QStringLiteral("SELECIONE O TIPO DE CADASTRO!");
inline const QString MensagemPensionistaNaoLiberado =
    QStringLiteral("O Tipo \"PENSIONISTA\" não está liberado para importação!");

// The columns of the personnel spreadsheet, in the order the window's grid shows them.
enum class ColunaPessoal {
    Nome,
    Cpf,
    Identidade,
    OrgaoExp,
    DddTelFixo,
    TelefoneFixo,
    DddTelCelular,
    TelefoneCelular,
    Email,
    Banco,
    AgenciaSemDv,
    Conta,
    DvConta,
    Inss,
    Logradouro,
    Numero,
    Complemento,
    Bairro,
    Cidade,
    Uf,
    Cep,
};

// The 21 titles, in ColunaPessoal order.
QStringList titulosCadastroPessoal();
// The same columns as read: CPF and INSS (PIS/NIT) of 11 digits and the agency of 4 get back
// the leading zeros a spreadsheet drops from a number.
QList<ColunaPlanilha> colunasCadastroPessoal();

// "FOI SELECIONADO:\r\r-> " + tipo + "\r\rDESEJA CONTINUAR?".
QString confirmacaoImportarCadastroPessoal(const QString &tipo);

// The data module of the personnel import: the open spreadsheet, the selected register type
// and the runs that validate every row and, when confirmed, insert or update tbl_cadpessoal.
// Imported rows skip the personnel window's record checks; they have their own, below.
class TdmImportarCadastroPessoal : public ImportacaoPlanilha
{
public:
    TdmImportarCadastroPessoal(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui);

    // Opening the window: no type selected, no spreadsheet left open, and the person and state
    // tables within reach. Throws DbError when the database cannot be read.
    void abrir();

    // Register types offered for an import: by name, without the two "SERVIDOR BOLSISTA".
    QStringList tiposCadastro() const;
    // A click on a type. "PENSIONISTA" is refused (message shown, false) and the selection
    // stays as it was.
    bool selecionarTipo(const QString &tipo);
    const QString &tipoSelecionado() const { return m_tipoSelecionado; }
    void limparTipoSelecionado() { m_tipoSelecionado.clear(); }

    // "Validar / Importar". Every row is validated; with `confirmar` every row without errors
    // is written, a row at a time, so rows written before a failure stay.
    Resultado executar(bool confirmar, const AoTerminarLinha &aoTerminarLinha = {});

private:
    QStringList validarLinha(const QStringList &linha) override;
    bool atualizaRegistro(const QStringList &linha) const override;
    void gravarLinha(const QStringList &linha) override;
    QString destinoNoHistorico() const override;

    bool ufExiste(const QString &uf);

    TdmPrincipal &m_dm;
    HrDirectory &m_hr;
    QString m_tipoSelecionado;
    // For the length of a run: the states already looked up (a run writes no state, and a
    // sheet names the same few again and again), and the INSS duplication lookup prepared once.
    QHash<QString, bool> m_ufsConsultadas;
    std::optional<SqlQuery> m_inssDeOutro;
};

} // namespace kelm
