/*
 * Fills a new database with the fixed rows the guide's pictures show. It rewrites every row of
 * tbl_setor, adds two payers and a project, and inserts one sheet not yet closed, paid by payer 2.
 * The sheet's generated number links it to a project and is returned, so the caller can import the
 * sheet's items into it.
 */
#include "sampledata.h"

#include "db/sqlquery.h"

namespace kelm::screenshots
{

int writeSampleData(const QSqlDatabase &db)
{
    execSql(db, QStringLiteral("UPDATE tbl_setor SET nome_setor = 'SETOR DE PAGAMENTOS', "
                               "endereco_setor = 'AVENIDA CENTRAL 100', telefone_setor = '3133334444'"));
    execSql(db, QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, ident_pagador) VALUES "
                               "(1, 'TESOURO'), (2, 'FUNDO DE BOLSAS')"));
    execSql(db, QStringLiteral("INSERT INTO tbl_projeto (nome_projeto) VALUES ('BOLSAS DE EXTENSAO')"));
    SqlQuery sheet(
        db, QStringLiteral("INSERT INTO tbl_folha (nome_folha, dtcria_folha, dtprevpag_folha, "
                           "dtliquid_folha, cod_pagador, fechada_folha, processo_folha, dtini_folha, "
                           "dtfim_folha, periodo_folha) VALUES ('BOLSAS MARCO', "
                           "'2026-03-02 10:00:00', '2026-03-02 10:00:00', '2026-03-02 10:00:00', 2, 0, "
                           "'00000000012345', '2026-03-01 00:00:00', '2026-03-31 00:00:00', 'Março')"));
    sheet.exec();
    const int codFolha = sheet.lastInsertId().toInt();
    // MAX(cod_projeto) picks the highest-numbered project, and :f is the number the sheet insert
    // just generated.
    SqlQuery(db, QStringLiteral("INSERT INTO tbl_folhaprojeto (cod_folha, cod_projeto) "
                                "SELECT :f, MAX(cod_projeto) FROM tbl_projeto"))
        .bind(QStringLiteral("f"), codFolha)
        .exec();
    return codFolha;
}

} // namespace kelm::screenshots
