#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace kelm::bench
{

// The shape of a generated archive. The same numbers and seed always give the same rows.
struct BenchDataShape {
    int pessoas = 2000;
    int folhas = 40;
    int itens = 20000;
    quint32 seed = 20101;

    // The sizes the benchmarks are measured at: "S", "L", "XL".
    static BenchDataShape named(const QString &size);
};

// What was written, for the benchmarks to pick their arguments.
struct BenchDataSummary {
    int pessoas = 0;
    int folhas = 0;
    int itens = 0;
    int maiorFolha = 0; // the sheet with the most items
    int itensMaiorFolha = 0;
    int anoMaisItens = 0; // the year of definitive payment with the most items
    int mesGfip = 0;      // a month of that year with closed sheets (definitive liquidation)
};

// Fills a database made by Database::create: people with valid CPF, PIS/NIT and bank check
// digits; payers, projects and functions; closed sheets (definitive payment and liquidation
// dates) over four years and open ones; items spread over the sheets, one largest sheet per
// year; pension beneficiaries and their items; external INSS receipts; sheets paired in
// Calculo. `progress` gets the fraction done (0..1).
BenchDataSummary generateBenchData(const QSqlDatabase &db, const BenchDataShape &shape,
                                   const std::function<void(double)> &progress = {});

// Reads the summary back from a database this generator filled.
BenchDataSummary summarizeBenchData(const QSqlDatabase &db);

} // namespace kelm::bench
