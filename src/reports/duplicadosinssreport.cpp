#include "reports/duplicadosinssreport.h"

#include "db/sqlquery.h"
#include "reports/pessoasreport.h"
#include "reports/reportformats.h"
#include "reports/standardbands.h"
#include "session/tdmprincipal.h"

namespace kelm
{

namespace
{

const QString DocInss = QStringLiteral("numdocinss_cadpessoal");
const QString Cpf = QStringLiteral("cpf_cadpessoal");
const QString Nome = QStringLiteral("nome_cadpessoal");

} // namespace

Report buildDuplicadosInssReport(TdmPrincipal &dm, const QString &numDocInss, const QString &exceptCpf)
{
    Report report = standardReport(dm, TituloDuplicadosInss);
    SqlQuery query(
        dm.connection(),
        QStringLiteral("SELECT numdocinss_cadpessoal, cpf_cadpessoal, nome_cadpessoal FROM tbl_cadpessoal "
                       "WHERE numdocinss_cadpessoal = :pDoc AND cpf_cadpessoal <> :pCpf"));
    query
        .bind({{QStringLiteral("pDoc"), numDocInss.trimmed()}, {QStringLiteral("pCpf"), exceptCpf.trimmed()}})
        .exec();
    while (query.next())
        report.records.append({{DocInss, query.value(0)}, {Cpf, query.value(1)}, {Nome, query.value(2)}});
    sortByPersonName(report.records, Nome, Cpf);

    const qreal width = report.bandWidth();
    const TextStyle text;
    const TextStyle bold = text.strong();
    const qreal docWidth = 40;
    const qreal cpfLeft = docWidth + 3;
    const qreal cpfWidth = 26;
    const qreal nameLeft = cpfLeft + cpfWidth + 3;

    report.pageHeader.height = 6;
    report.pageHeader.add(ReportItem::caption(QRectF(0, 1, docWidth, 4), QStringLiteral("Doc INSS"), bold))
        .add(ReportItem::caption(QRectF(cpfLeft, 1, cpfWidth, 4), QStringLiteral("CPF"), bold))
        .add(ReportItem::caption(QRectF(nameLeft, 1, width - nameLeft, 4), QStringLiteral("Nome"), bold))
        .add(ReportItem::rule(QRectF(0, 5.2, width, 0.2)));

    report.detail.height = 4.5;
    report.detail.add(ReportItem::field(QRectF(0, 0.3, docWidth, 4), DocInss, {}, text))
        .add(ReportItem::field(QRectF(cpfLeft, 0.3, cpfWidth, 4), Cpf, formats::cpfValue, text))
        .add(ReportItem::field(QRectF(nameLeft, 0.3, width - nameLeft, 4), Nome, {}, text.wrapped()));
    return report;
}

} // namespace kelm
