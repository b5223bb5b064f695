#pragma once

// The tax tables INSS, IR and FaixaIR, and the IR parameters the brackets cannot express
// (ParametroIR), each row valid from its dataVigencia until the next row's.
#include "calculo/regrascalculo.h"
#include "common/kelmerror.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <optional>

namespace kelm
{
class TdmPrincipal;
}

namespace kelm::calculo
{

// A sheet whose date comes before the first row of a table, or a row refused by the checks.
class TabelaImpostoErro : public KelmError
{
public:
    using KelmError::KelmError;
};

struct LinhaInss {
    QDate vigencia;
    Money teto;
    Money aliquota;
    Money encargo;
    Money segAcidente;
};

struct LinhaIr {
    QDate vigencia;
    Money deducaoDependente;
};

// The brackets of one validity date.
struct GrupoFaixasIr {
    QDate vigencia;
    QList<FaixaIr> faixas;
};

struct LinhaParametrosIr {
    QDate vigencia;
    ParametrosIr parametros;
};

// The rows in force on a date, with the dates that say which rows they were.
struct TabelasVigentes {
    QDate data;
    QDate vigenciaInss;
    QDate vigenciaIr;
    QDate vigenciaFaixas;
    std::optional<QDate> vigenciaParametros; // none: no parameter in force
    TabelaInss inss;
    TabelaIr ir;
};

// Reads and writes the tables on one connection. Writes check the row first (raising
// TabelaImpostoErro with a Portuguese message), then write it with its audit event in one
// transaction; they are meant for administrators.
class TabelasImposto
{
public:
    explicit TabelasImposto(TdmPrincipal &dm);

    QList<LinhaInss> linhasInss() const;
    QList<LinhaIr> linhasIr() const;
    QList<GrupoFaixasIr> gruposFaixasIr() const;
    QList<LinhaParametrosIr> linhasParametros() const;

    // The rows valid on `data` (the last row dated on or before it); TabelaImpostoErro when a
    // table has no such row.
    TabelasVigentes vigentes(const QDate &data) const;

    // `original` is the validity date of the row being corrected; none for a new row.
    void gravarInss(const LinhaInss &linha, const std::optional<QDate> &original);
    void gravarIr(const LinhaIr &linha, const std::optional<QDate> &original);
    void gravarFaixasIr(const GrupoFaixasIr &grupo, const std::optional<QDate> &original);
    void gravarParametros(const LinhaParametrosIr &linha, const std::optional<QDate> &original);

    enum class Tabela { Inss, Ir, FaixaIr, Parametros };
    void excluir(Tabela tabela, const QDate &vigencia);

    // The checks alone, for the window to show before storing; nothing when the row is sound.
    static std::optional<QString> verificaInss(const LinhaInss &linha);
    static std::optional<QString> verificaIr(const LinhaIr &linha);
    static std::optional<QString> verificaFaixas(const GrupoFaixasIr &grupo);
    static std::optional<QString> verificaParametros(const LinhaParametrosIr &linha);

private:
    QSqlDatabase db() const;
    // Refuses a second row valid from the same date (rows are valid from their date up to
    // the next one, so only an equal date overlaps).
    void verificaVigenciaLivre(const QString &tabela, const QDate &vigencia,
                               const std::optional<QDate> &original, const QString &nome) const;
    void registrar(const QString &evento);

    TdmPrincipal &m_dm;
};

// The warnings of a calculation whose dates lie past the tables: no INSS row of the
// liquidation's year, or a payment more than a year after the newest IR row.
QStringList avisosDeTabelas(const TabelasVigentes &tabelas, const QDate &liquidacao, const QDate &pagamento);

// Creates ParametroIR and ItemCalculado when a database does not have them yet (inside the
// caller's transaction).
void criaTabelasCalculo(const QSqlDatabase &db);
bool temTabela(const QSqlDatabase &db, const QString &nome);

} // namespace kelm::calculo
