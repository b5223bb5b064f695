#include "files/gfip.h"

#include "db/rowcursor.h"
#include "util/dates.h"

namespace kelm
{

std::optional<GfipCompetencia> GfipCompetencia::from(int mes, int ano)
{
    if (!QDate(ano, mes, 1).isValid() || ano < 1 || ano > 9999)
        return std::nullopt;
    return GfipCompetencia{mes, ano};
}

QString GfipCompetencia::texto() const
{
    return QStringLiteral("%1%2").arg(ano, 4, 10, QLatin1Char('0')).arg(mes, 2, 10, QLatin1Char('0'));
}

QString GfipCompetencia::nomeArquivo() const
{
    return QStringLiteral("GFIP-%1-%2.TXT").arg(mes).arg(ano);
}

QList<GfipPessoa> consultaGfip(const QSqlDatabase &db, const GfipCompetencia &competencia)
{
    const QDate inicio = competencia.primeiroDia();
    const QDate fim = inicio.addDays(inicio.daysInMonth() - 1);
    // The month's sheets first, then their items (CROSS JOIN fixes that order in SQLite):
    // walking every item to find one month's costs the whole table.
    // Read straight from the engine: a month of a large archive has tens of thousands of people.
    RowCursor query(
        db, QStringLiteral(
                "SELECT p.cpf_cadpessoal, p.nome_cadpessoal, p.numdocinss_cadpessoal, "
                "SUM(i.salbruto_itemfolha), SUM(i.descinss_itemfolha), SUM(i.recebextinss_itemfolha), "
                "SUM(i.salliq_itemfolha) "
                "FROM tbl_folha f CROSS JOIN tbl_itemfolha i "
                "JOIN tbl_cadpessoal p ON p.cpf_cadpessoal = i.cpf_cadpessoal "
                "WHERE i.cod_folha = f.cod_folha AND f.fechada_folha <> 0 AND i.descinss_itemfolha > 0 "
                "AND f.dtLiquidDef BETWEEN :pInicio AND :pFim "
                "GROUP BY p.cpf_cadpessoal, p.nome_cadpessoal, p.numdocinss_cadpessoal "
                "ORDER BY p.numdocinss_cadpessoal, p.cpf_cadpessoal"));
    query.bind(QStringLiteral("pInicio"), dates::startOfDayText(inicio))
        .bind(QStringLiteral("pFim"), dates::endOfDayText(fim));
    QList<GfipPessoa> pessoas;
    while (query.next())
        pessoas.append({query.text(0), query.text(1), query.text(2), query.amount(3), query.amount(4),
                        query.amount(5), query.amount(6)});
    return pessoas;
}

} // namespace kelm
