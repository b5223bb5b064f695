#pragma once

// The statements that write a person: the one INSERT of tbl_cadpessoal, and the UPDATE of the
// columns a caller changes, both built from the register's table of columns.

#include "registers/camposcadpessoal.h"

#include <QSqlDatabase>
#include <span>

namespace kelm
{

// Writes a new row with every column of the table. Raises DbError on failure.
void inserirPessoa(const QSqlDatabase &db, const Pessoa &pessoa);

// Rewrites `campos` of the row of the person's CPF; returns how many rows changed (0 when the
// person is no longer there). Raises DbError on failure.
int atualizarPessoa(const QSqlDatabase &db, const Pessoa &pessoa,
                    std::span<const CampoPessoal *const> campos);

} // namespace kelm
