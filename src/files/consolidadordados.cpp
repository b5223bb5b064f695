#include "files/consolidadordados.h"

#include "db/sqlquery.h"
#include "files/consolidadorlinhas.h"
#include "util/dates.h"

namespace kelm::consolidador
{

namespace
{

const QString ListaFolhas = QStringLiteral(
    "SELECT f.cod_folha, f.nome_folha, f.processo_folha, p.cod_projeto, p.nome_projeto "
    "FROM tbl_folha f JOIN tbl_folhaprojeto fp ON fp.cod_folha = f.cod_folha "
    "JOIN tbl_projeto p ON p.cod_projeto = fp.cod_projeto ORDER BY f.cod_folha, p.cod_projeto");

const QString Folha = QStringLiteral(
    "SELECT f.processo_folha, f.dtini_folha, g.codbanco_pagador, g.agencia_pagador, g.conta_pagador, "
    "g.dac_pagador FROM tbl_folha f LEFT JOIN tbl_pagador g ON g.cod_pagador = f.cod_pagador "
    "WHERE f.cod_folha = :pCodFolha");

} // namespace

QList<FolhaProjeto> folhasComProjeto(const QSqlDatabase &db)
{
    SqlQuery query(db, ListaFolhas);
    query.exec();
    QList<FolhaProjeto> folhas;
    while (query.next())
        folhas.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                       query.value(3).toInt(), query.value(4).toString()});
    return folhas;
}

int totalItens(const QSqlDatabase &db, int codFolha)
{
    return SqlQuery(db, QStringLiteral("SELECT count(*) FROM tbl_itemfolha WHERE cod_folha = :pCodFolha"))
        .bind(QStringLiteral("pCodFolha"), codFolha)
        .scalar()
        .toInt();
}

DadosFolha dadosFolha(const QSqlDatabase &db, const FolhaProjeto &folha)
{
    SqlQuery query(db, Folha);
    query.bind(QStringLiteral("pCodFolha"), folha.codigo).exec();
    DadosFolha dados{folha, {}, {}, {}};
    if (!query.next())
        return dados;
    dados.processo = query.value(0).toString();
    dados.inicio = dates::dateFromStorage(query.value(1).toString());
    dados.pagadora = {query.value(2).toString(), query.value(3).toString(), query.value(4).toString(),
                      query.value(5).toString()};
    return dados;
}

QList<LinhaExportacao> linhasExportacao(const QSqlDatabase &db, int codFolha, const QDate &inicio)
{
    const LinhasDaFolha linhas = LinhasDaFolha::ler(db, codFolha, inicio);
    QList<LinhaExportacao> resultado;
    resultado.reserve(linhas.size());
    for (qsizetype i = 0; i < linhas.size(); ++i)
        resultado.append(linhas.linha(i));
    return resultado;
}

} // namespace kelm::consolidador
