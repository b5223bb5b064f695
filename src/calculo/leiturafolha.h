#pragma once

// The sheet calculation's reads and writes on the database.
#include "calculo/calculofolha.h"

#include <QSqlDatabase>

namespace kelm::calculo
{

struct FolhaParaCalculo {
    int codigo = 0;
    QString nome;
    QDate liquidacao; // the INSS competence
    QDate pagamento;  // the IR's month: the expected payment (the liquidation when there is none)
    QVariant codPagador;
    QString dtPrevPag; // as stored, copied into the pension items
};

// The sheet, which must exist, be open and have a liquidation date (CalculoErro).
FolhaParaCalculo leFolhaAberta(const QSqlDatabase &db, int codFolha);

// Every item of the sheet with what its calculation needs, ordered by name; each line says
// whether it is to be calculated, kept (typed elsewhere) or has no rules.
// `dispensaIrAte10` is the sector's setting, carried into every item.
QList<LinhaMemoria> leItens(const QSqlDatabase &db, const FolhaParaCalculo &folha, bool dispensaIrAte10);

// Writes one calculated item, its pension items and its calculation mark (no transaction).
void gravaItem(const QSqlDatabase &db, int codFolha, const LinhaMemoria &linha, const QString &agora);

// "CPF - nome" of the items the last calculation does not cover: never calculated, or
// changed (gross, register type) since, or of a type without rules.
QStringList itensNaoCalculados(const QSqlDatabase &db, int codFolha);

} // namespace kelm::calculo
