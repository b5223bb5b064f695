#include "registers/formapagamento.h"

#include "db/sqldialect.h"
#include "db/sqlquery.h"

namespace kelm
{

QString formaPagamentoDoBanco(const QString &banco)
{
    if (banco.isEmpty())
        return {};
    if (banco == FormaPagamento::BancoSemConta)
        return FormaPagamento::OrdemPagamento;
    if (banco == FormaPagamento::BancoBradesco)
        return FormaPagamento::CreditoBradesco;
    return FormaPagamento::OutrosBancos;
}

namespace
{

const QString selectFormas =
    QStringLiteral("SELECT cod_formapgto, desc_formapgto, descreduz_formapgto FROM tbl_formapgto");

FormaPagamentoInfo fromQuery(const SqlQuery &query)
{
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
}

} // namespace

QList<FormaPagamentoInfo> listarFormasPagamento(const QSqlDatabase &db)
{
    SqlQuery query(db, selectFormas + QStringLiteral(" ORDER BY cod_formapgto"));
    query.exec();
    QList<FormaPagamentoInfo> formas;
    while (query.next())
        formas.append(fromQuery(query));
    return formas;
}

std::optional<FormaPagamentoInfo> lerFormaPagamento(const QSqlDatabase &db, const QString &codigo)
{
    SqlQuery query(
        db, selectFormas + QStringLiteral(" WHERE ") +
                SqlDialect(db).equalsCaseless(QStringLiteral("cod_formapgto"), QStringLiteral(":pCodigo")));
    query.bind(QStringLiteral("pCodigo"), codigo).exec();
    if (!query.next())
        return std::nullopt;
    return fromQuery(query);
}

} // namespace kelm
