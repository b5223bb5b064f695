#include "reports/cadastropessoalreport.h"

#include "db/sqlquery.h"
#include "reports/reportformats.h"
#include "reports/standardbands.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"

#include <QStringList>
#include <initializer_list>

namespace kelm
{

namespace
{

constexpr qreal LabelGap = 1;
constexpr qreal CellGap = 4;
constexpr qreal LineHeight = 5.5;

struct Cell {
    QString label;
    QString column;
    qreal labelWidth;
    qreal valueWidth;
    ReportFormat format = {};
};

// "12345-678" from the eight stored digits; anything else as it is.
QString cepValue(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    return text.size() == 8 ? text.left(5) + u'-' + text.mid(5) : text;
}

class RecordLayout
{
public:
    RecordLayout(Band &band, qreal width)
        : m_band(band)
        , m_width(width)
    {
    }

    void section(const QString &title)
    {
        m_y += m_y > 0 ? 3 : 1;
        m_band.add(ReportItem::caption(QRectF(0, m_y, m_width, 5), title, TextStyle().size(10).strong()));
        m_band.add(ReportItem::rule(QRectF(0, m_y + 5.2, m_width, 0.2)));
        m_y += 6.5;
    }

    void line(std::initializer_list<Cell> cells)
    {
        const TextStyle value = TextStyle().size(9);
        qreal x = 0;
        for (const Cell &cell : cells) {
            m_band.add(ReportItem::caption(QRectF(x, m_y, cell.labelWidth, 4.5), cell.label, value.strong()));
            x += cell.labelWidth + LabelGap;
            m_band.add(
                ReportItem::field(QRectF(x, m_y, cell.valueWidth, 4.5), cell.column, cell.format, value));
            x += cell.valueWidth + CellGap;
        }
        m_y += LineHeight;
    }

    qreal height() const { return m_y + 1; }

private:
    Band &m_band;
    qreal m_width;
    qreal m_y = 0;
};

// Logo, organisation and CNPJ: the record is the organisation's, not the sector's.
Band recordTitleBand(const Report &report)
{
    const qreal width = report.bandWidth();
    const qreal textLeft = 24;
    Band band;
    band.height = 31;
    band.add(ReportItem::picture(QRectF(0, 0, 20, 20), organisationLogo()))
        .add(ReportItem::caption(QRectF(textLeft, 3, width - textLeft, 5), OrganisationName,
                                 TextStyle().size(11).strong()))
        .add(ReportItem::caption(QRectF(textLeft, 9, width - textLeft, 4), OrganisationCnpjLine, TextStyle()))
        .add(ReportItem::caption(QRectF(0, 23, width, 6), report.title, TextStyle().size(12).strong()))
        .add(ReportItem::rule(QRectF(0, 29.5, width, 0.3)));
    return band;
}

// One page, so no page count; the day of printing is enough on a person's record.
Band recordFooterBand(const Report &report)
{
    const qreal width = report.bandWidth();
    const TextStyle style = TextStyle().size(7);
    Band band;
    band.height = 6.5;
    band.add(ReportItem::rule(QRectF(0, 1, width, 0.2)))
        .add(ReportItem::caption(QRectF(0, 2, width / 2, 3.5), ReportSystemName, style))
        .add(ReportItem::caption(QRectF(width / 2, 2, width / 2, 3.5),
                                 QStringLiteral("Impresso em: ") + dates::toDisplay(report.printedAt.date()),
                                 style.right()));
    return band;
}

bool personExists(TdmPrincipal &dm, const QString &cpf)
{
    return SqlQuery(dm.connection(),
                    QStringLiteral("SELECT COUNT(*) FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf"))
               .bind(QStringLiteral("pCpf"), cpf)
               .scalar()
               .toInt() > 0;
}

ReportRecords readRecord(TdmPrincipal &dm, const QString &cpf)
{
    static const QStringList personColumns{QStringLiteral("nome_cadpessoal"),
                                           QStringLiteral("cod_tipocadastro"),
                                           QStringLiteral("matric_cadpessoal"),
                                           QStringLiteral("rg_cadpessoal"),
                                           QStringLiteral("orgaorg_cadpessoal"),
                                           QStringLiteral("numdocinss_cadpessoal"),
                                           QStringLiteral("cpf_cadpessoal"),
                                           QStringLiteral("end_cadpessoal"),
                                           QStringLiteral("numend_cadpessoal"),
                                           QStringLiteral("compend_cadpessoal"),
                                           QStringLiteral("bairroend_cadpessoal"),
                                           QStringLiteral("cidadeend_cadpessoal"),
                                           QStringLiteral("uf_estado"),
                                           QStringLiteral("cepend_cadpessoal"),
                                           QStringLiteral("ddd_cadpessoal"),
                                           QStringLiteral("tel1_cadpessoal"),
                                           QStringLiteral("ramal1_cadpessoal"),
                                           QStringLiteral("numbanco_cadpessoal"),
                                           QStringLiteral("agencia_cadpessoal"),
                                           QStringLiteral("conta_cadpessoal"),
                                           QStringLiteral("dacconta_cadpessoal")};
    static const QStringList joinedColumns{QStringLiteral("nome_tipodocinss"),
                                           QStringLiteral("desc_formapgto")};

    // Inner joins: a person whose payment form or document kind is not in its table has no record.
    SqlQuery query(dm.connection(),
                   QStringLiteral("SELECT p.%1, d.nome_tipodocinss, f.desc_formapgto "
                                  "FROM tbl_cadpessoal p "
                                  "JOIN tbl_formapgto f ON f.cod_formapgto = p.cod_formapgto "
                                  "JOIN tbl_tipodocinss d ON d.cod_tipodocinss = p.docinss_cadpessoal "
                                  "WHERE p.cpf_cadpessoal = :pCpf")
                       .arg(personColumns.join(QStringLiteral(", p."))));
    query.bind(QStringLiteral("pCpf"), cpf).exec();
    const QStringList columns = personColumns + joinedColumns;
    ReportRecords records;
    while (query.next()) {
        ReportRecord record;
        for (int i = 0; i < columns.size(); ++i)
            record.insert(columns.at(i), query.value(i));
        records.append(record);
    }
    return records;
}

} // namespace

Report buildCadastroPessoalReport(TdmPrincipal &dm, const QString &cpf)
{
    const QString key = cpf.trimmed();
    if (!personExists(dm, key))
        throw ReportError(
            QStringLiteral("Não existe pessoa cadastrada com o CPF %1.").arg(formats::cpf(key)));

    Report report = standardReport(dm, TituloCadastroPessoal);
    report.records = readRecord(dm, key);
    report.standardTitleBlock = false;
    report.standardPageFooter = false;
    report.printPageCount = false;
    report.titleBand = recordTitleBand(report);
    report.pageFooter = recordFooterBand(report);

    const qreal width = report.bandWidth();
    RecordLayout layout(report.detail, width);
    layout.section(QStringLiteral("Identificação"));
    layout.line({{QStringLiteral("Nome:"), QStringLiteral("nome_cadpessoal"), 12, width - 13}});
    layout.line({{QStringLiteral("Tipo de Cadastro:"), QStringLiteral("cod_tipocadastro"), 28, 95},
                 {QStringLiteral("Matrícula:"), QStringLiteral("matric_cadpessoal"), 17, 48}});
    layout.line({{QStringLiteral("RG:"), QStringLiteral("rg_cadpessoal"), 7, 40},
                 {QStringLiteral("Órgão Emissor:"), QStringLiteral("orgaorg_cadpessoal"), 24, 45}});
    layout.line({{QStringLiteral("Documento Previdência:"), QStringLiteral("nome_tipodocinss"), 42, 18},
                 {QStringLiteral("NIT/PIS/PASEP:"), QStringLiteral("numdocinss_cadpessoal"), 25, 40},
                 {QStringLiteral("CPF:"), QStringLiteral("cpf_cadpessoal"), 8, 40, formats::cpfValue}});

    layout.section(QStringLiteral("Endereçamento"));
    layout.line({{QStringLiteral("Endereço:"), QStringLiteral("end_cadpessoal"), 16, 70},
                 {QStringLiteral("Número:"), QStringLiteral("numend_cadpessoal"), 14, 14},
                 {QStringLiteral("Complemento:"), QStringLiteral("compend_cadpessoal"), 22, 45}});
    layout.line({{QStringLiteral("Bairro:"), QStringLiteral("bairroend_cadpessoal"), 12, 40},
                 {QStringLiteral("Cidade:"), QStringLiteral("cidadeend_cadpessoal"), 13, 45},
                 {QStringLiteral("UF:"), QStringLiteral("uf_estado"), 6, 8},
                 {QStringLiteral("CEP:"), QStringLiteral("cepend_cadpessoal"), 8, 20, cepValue}});

    layout.section(QStringLiteral("Telefone"));
    layout.line({{QStringLiteral("DDD:"), QStringLiteral("ddd_cadpessoal"), 9, 10},
                 {QStringLiteral("Número:"), QStringLiteral("tel1_cadpessoal"), 14, 25},
                 {QStringLiteral("Ramal:"), QStringLiteral("ramal1_cadpessoal"), 11, 20}});

    layout.section(QStringLiteral("Informações bancárias"));
    layout.line({{QStringLiteral("Banco:"), QStringLiteral("numbanco_cadpessoal"), 11, 10},
                 {QStringLiteral("Agência:"), QStringLiteral("agencia_cadpessoal"), 14, 14},
                 {QStringLiteral("Conta Corrente:"), QStringLiteral("conta_cadpessoal"), 25, 30},
                 {QStringLiteral("DAC:"), QStringLiteral("dacconta_cadpessoal"), 8, 6}});
    layout.line({{QStringLiteral("Forma de Pagamento:"), QStringLiteral("desc_formapgto"), 37, width - 38}});
    report.detail.height = layout.height();
    return report;
}

} // namespace kelm
