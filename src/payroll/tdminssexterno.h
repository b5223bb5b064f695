#pragma once

#include "util/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace kelm
{

class Interaction;
class TdmPrincipal;

// Captions of the external receipt fields.
namespace CampoInssExterno
{
inline const QString Filtro = QStringLiteral("Data");
inline const QString Origem = QStringLiteral("Nome da Empresa");
inline const QString Data = QStringLiteral("Data de Pagamento");
inline const QString ValorBruto = QStringLiteral("Valor Bruto");
inline const QString Inss = QStringLiteral("Valor Recolhido - INSS Externo");
} // namespace CampoInssExterno

// The longest description tbl_recebextinss keeps.
inline constexpr int TamanhoOrigemInssExterno = 20;

// One payment a person received from another paying source (tbl_recebextinss).
struct RecebimentoExterno {
    std::optional<qint64> id; // the row's rowid; none until stored
    QString origem;
    QDate data;
    Money valorBruto;
    std::optional<Money> inss; // may stay empty
    bool operator==(const RecebimentoExterno &) const = default;
};

// What became of a row that "Salvar" or "Fechar" handled.
enum class GravacaoInssExterno {
    Continua,   // the person answered No to "Deseja salvar?": the row stays in editing
    Gravada,    // stored
    Descartada, // discarded: incomplete, answered No at closing, or refused by the database
};

// The external INSS receipts of one person. The person is fixed when the module is made
// (the item's person), whatever other window is open.
class TdmInssExterno
{
public:
    TdmInssExterno(TdmPrincipal &dm, Interaction &ui, QString cpf);

    const QString &cpf() const { return m_cpf; }

    // "Atualizar": the person's receipts in the month and year of `filtro`, by date. An
    // invalid date gives nullopt after "Informe uma data válida antes de aplicar um filtro.".
    // Database errors are raised (DbError).
    std::optional<QList<RecebimentoExterno>> listar(const QDate &filtro);

    // "Salvar": asks first, then stores with the checks.
    GravacaoInssExterno salvar(RecebimentoExterno &recebimento);
    // "Fechar" with a row still being added or edited: asks whether to store it.
    GravacaoInssExterno salvarAoFechar(RecebimentoExterno &recebimento);
    // Asks, then deletes. True when the row is gone.
    bool excluir(const RecebimentoExterno &recebimento);

    // A row is stored only with a description, a date and a gross amount above 0.
    static bool completo(const RecebimentoExterno &recebimento);

private:
    // The checks, then the write; an incomplete row is discarded with its message.
    GravacaoInssExterno gravar(RecebimentoExterno &recebimento);
    // The person as events name them: name and CPF.
    QString pessoaNomeada() const;

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QString m_cpf;
};

} // namespace kelm
