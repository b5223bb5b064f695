#include "reports/rendimentos.h"

#include "common/interaction.h"
#include "common/registertypes.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "registers/identificadores.h"
#include "reports/pessoasreport.h"
#include "reports/reportformats.h"
#include "reports/standardbands.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"
#include "util/identifiers.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <memory>

namespace kelm
{

namespace
{

const QString Cpf = QStringLiteral("cpf");
const QString Nit = QStringLiteral("nit");
const QString Nome = QStringLiteral("nome");
const QString Ano = QStringLiteral("ano");
const QString MesPgto = QStringLiteral("mes_pgto");
const QString Tipo = QStringLiteral("tipo");
const QString Periodo = QStringLiteral("periodo");
const QString Bruto = QStringLiteral("bruto");
const QString Inss = QStringLiteral("inss");
const QString Prev = QStringLiteral("prev");
const QString Ir = QStringLiteral("ir");

// Items of closed sheets placed in the year of their definitive payment date; dates are
// storage text, so the year is its first four characters. The sheets come first (CROSS JOIN
// keeps SQLite from walking every item by person) and the year is a range on the date text,
// with the exact test on its first four characters kept for any odd stored text.
const QString ItensFechadosDoAno = QStringLiteral("FROM tbl_folha f CROSS JOIN tbl_itemfolha i "
                                                  "WHERE i.cod_folha = f.cod_folha AND f.fechada_folha <> 0 "
                                                  "AND f.dtPagDef >= :pAnoInicio AND f.dtPagDef < :pAnoFim "
                                                  "AND substr(f.dtPagDef, 1, 4) = :pAno ");

// Every text that starts with a four-digit year Y lies in [Y, Y + 1); for any other text the
// range only has to hold what starts with it, and the exact test decides.
void bindAno(SqlQuery &query, const QString &ano)
{
    bool numero = false;
    const int valor = ano.toInt(&numero);
    const bool quatroDigitos = numero && ano.size() == 4 && ano.front().isDigit() && valor < 9999;
    const QString fim = quatroDigitos ? QString::number(valor + 1) : ano + QString::fromUcs4(U"\U0010FFFF");
    query.bind({{QStringLiteral("pAno"), ano},
                {QStringLiteral("pAnoInicio"), ano},
                {QStringLiteral("pAnoFim"), fim}});
}

const QString MesDePagamento = QStringLiteral("substr(f.dtPagDef, 6, 2) || '/' || substr(f.dtPagDef, 1, 4)");
// A type without a name is not one of the exempt ones.
const QString TipoIsento = QStringLiteral("i.cod_tipocadastro IN (:pIsento1, :pIsento2, :pIsento3)");
const QString TipoTributavel = QStringLiteral(
    "(i.cod_tipocadastro IS NULL OR i.cod_tipocadastro NOT IN (:pIsento1, :pIsento2, :pIsento3))");

void bindIsentos(SqlQuery &query)
{
    const QStringList isentos = tiposIsentosIr();
    query.bind({{QStringLiteral("pIsento1"), isentos.at(0)},
                {QStringLiteral("pIsento2"), isentos.at(1)},
                {QStringLiteral("pIsento3"), isentos.at(2)}});
}

enum class Secao { Tributaveis, Isentos };

// One section row as read, without its CPF (the key its person's rows are kept under). Kept
// as values, not as a report record: the statements of everybody hold hundreds of thousands
// of rows until the pages are cut, and the report asks for one person's rows at a time. The
// texts are shared between rows; the sums are whole numbers as a rule (money is stored in
// whole ten-thousandths) and are kept as such, any other value as read.
struct LinhaSecao {
    std::array<QVariant, 3> textos;                                // as TextosDaLinha
    std::array<qint64, 4> somas{};                                 // as SomasDaLinha
    std::shared_ptr<const std::array<QVariant, 4>> somasComoLidas; // a sum not a whole number
};
const std::array<QString, 3> TextosDaLinha = {MesPgto, Tipo, Periodo};
const std::array<QString, 4> SomasDaLinha = {Bruto, Inss, Prev, Ir};

bool inteiro(const QVariant &valor)
{
    return valor.typeId() == QMetaType::LongLong;
}

// A person's section rows, under the CPF as read.
struct LinhasDaPessoa {
    QVariant cpf;
    QList<LinhaSecao> linhas;
};
using LinhasPorCpf = QHash<QString, LinhasDaPessoa>;

// Section rows summed per (CPF, month of payment[, register type], period); with the type
// for one CPF's statement, the types merged for the statement of everybody. Grouped by CPF
// as they are read (they come in CPF order), so the year's rows are held once.
LinhasPorCpf linhasDaSecao(TdmPrincipal &dm, Secao secao, const QString &ano, const QString &cpf,
                           bool porTipo)
{
    const QString tipo = porTipo ? QStringLiteral("i.cod_tipocadastro") : QStringLiteral("''");
    QString sql =
        QStringLiteral("SELECT i.cpf_cadpessoal, %1 AS mes, %2 AS tipo, f.periodo_folha, "
                       "COALESCE(SUM(i.salbruto_itemfolha), 0), COALESCE(SUM(i.descinss_itemfolha), 0), "
                       "COALESCE(SUM(i.descprev_itemfolha), 0), COALESCE(SUM(i.descir_itemfolha), 0) ")
            .arg(MesDePagamento, tipo) +
        ItensFechadosDoAno + QStringLiteral("AND ") + (secao == Secao::Isentos ? TipoIsento : TipoTributavel);
    if (!cpf.isEmpty())
        sql += QStringLiteral(" AND i.cpf_cadpessoal = :pCpf");
    sql += QStringLiteral(" GROUP BY i.cpf_cadpessoal, mes, tipo, f.periodo_folha "
                          "ORDER BY i.cpf_cadpessoal, mes, tipo, f.periodo_folha");
    SqlQuery query(dm.connection(), sql);
    bindAno(query, ano);
    bindIsentos(query);
    if (!cpf.isEmpty())
        query.bind(QStringLiteral("pCpf"), cpf);
    query.exec();
    // The few months, types and periods repeat on many rows: each text is kept once and
    // shared (a null value stays apart from an empty text).
    QHash<QString, QVariant> textos;
    const auto compartilhado = [&textos](QVariant valor) {
        if (valor.isNull() || valor.typeId() != QMetaType::QString)
            return valor;
        const QString texto = valor.toString();
        const auto visto = textos.constFind(texto);
        return visto != textos.cend() ? *visto : *textos.insert(texto, valor);
    };
    LinhasPorCpf grupos;
    LinhasDaPessoa *atual = nullptr;
    QString cpfAtual;
    while (query.next()) {
        const QVariant cpfLido = query.value(0);
        const QString chave = cpfLido.toString();
        if (!atual || chave != cpfAtual) {
            cpfAtual = chave;
            atual = &grupos[chave];
            if (atual->linhas.isEmpty())
                atual->cpf = cpfLido;
        }
        LinhaSecao linha;
        for (int coluna = 0; coluna < int(linha.textos.size()); ++coluna)
            linha.textos[coluna] = compartilhado(query.value(coluna + 1));
        std::array<QVariant, 4> somas;
        for (int coluna = 0; coluna < int(somas.size()); ++coluna)
            somas[coluna] = query.value(coluna + 4);
        if (std::all_of(somas.cbegin(), somas.cend(), inteiro)) {
            for (int coluna = 0; coluna < int(somas.size()); ++coluna)
                linha.somas[coluna] = somas[coluna].toLongLong();
        } else {
            linha.somasComoLidas = std::make_shared<const std::array<QVariant, 4>>(std::move(somas));
        }
        atual->linhas.append(std::move(linha));
    }
    for (LinhasDaPessoa &pessoa : grupos)
        pessoa.linhas.squeeze();
    return grupos;
}

ReportRecords registros(const LinhasDaPessoa &pessoa)
{
    ReportRecords resultado;
    resultado.reserve(pessoa.linhas.size());
    for (const LinhaSecao &linha : pessoa.linhas) {
        ReportRecord registro;
        registro.insert(Cpf, pessoa.cpf);
        for (int coluna = 0; coluna < int(linha.textos.size()); ++coluna)
            registro.insert(TextosDaLinha[coluna], linha.textos[coluna]);
        for (int coluna = 0; coluna < int(linha.somas.size()); ++coluna) {
            registro.insert(SomasDaLinha[coluna], linha.somasComoLidas ? linha.somasComoLidas->at(coluna)
                                                                       : QVariant(linha.somas[coluna]));
        }
        resultado.append(std::move(registro));
    }
    return resultado;
}

// Column positions shared by both sections, so the exempt amounts stand under the taxable ones.
struct Colunas {
    static constexpr qreal mes = 0;
    static constexpr qreal referencia = 24;
    static constexpr qreal bruto = 76;
    static constexpr qreal inss = 106;
    static constexpr qreal prev = 134;
    static constexpr qreal ir = 162;
    static constexpr qreal valor = 28;
};

Report secao(Secao tipo, qreal width)
{
    const bool tributaveis = tipo == Secao::Tributaveis;
    const TextStyle text;
    const TextStyle bold = text.strong();
    const qreal irWidth = width - Colunas::ir;
    Report section;

    section.titleBand.height = 13;
    section.titleBand
        .add(ReportItem::caption(QRectF(0, 2, width, 4.5),
                                 tributaveis ? QStringLiteral("Rendimentos Tributáveis")
                                             : QStringLiteral("Rendimentos Isentos e Não-Tributáveis"),
                                 bold.size(9)))
        .add(ReportItem::caption(QRectF(Colunas::mes, 7.5, 22, 4), QStringLiteral("Mês de pgto."), bold))
        .add(ReportItem::caption(QRectF(Colunas::referencia, 7.5, 50, 4), QStringLiteral("Mês de Referência"),
                                 bold))
        .add(ReportItem::caption(QRectF(Colunas::bruto, 7.5, Colunas::valor, 4),
                                 QStringLiteral("Rendimentos"), bold.right()))
        .add(ReportItem::caption(QRectF(Colunas::inss, 7.5, Colunas::valor, 4), QStringLiteral("INSS"),
                                 bold.right()))
        .add(ReportItem::caption(QRectF(Colunas::ir, 7.5, irWidth, 4),
                                 QStringLiteral("Imposto Retido na Fonte"), bold.right()))
        .add(ReportItem::rule(QRectF(0, 12, width, 0.2)));
    if (tributaveis)
        section.titleBand.add(ReportItem::caption(QRectF(Colunas::prev, 7.5, Colunas::valor, 4),
                                                  QStringLiteral("RioPrev"), bold.right()));

    section.detail.height = 4.5;
    section.detail.add(ReportItem::field(QRectF(Colunas::mes, 0.3, 22, 4), MesPgto, {}, text))
        .add(ReportItem::field(QRectF(Colunas::referencia, 0.3, 50, 4), Periodo, {}, text))
        .add(ReportItem::field(QRectF(Colunas::bruto, 0.3, Colunas::valor, 4), Bruto, formats::moneyValue,
                               text.right()))
        .add(ReportItem::field(QRectF(Colunas::inss, 0.3, Colunas::valor, 4), Inss, formats::moneyValue,
                               text.right()))
        .add(ReportItem::field(QRectF(Colunas::ir, 0.3, irWidth, 4), Ir, formats::moneyValue, text.right()));
    if (tributaveis)
        section.detail.add(ReportItem::field(QRectF(Colunas::prev, 0.3, Colunas::valor, 4), Prev,
                                             formats::moneyValue, text.right()));

    section.summary.height = 7;
    section.summary.add(ReportItem::rule(QRectF(0, 0.5, width, 0.2)))
        .add(ReportItem::caption(QRectF(Colunas::referencia, 1.5, 50, 4), QStringLiteral("Totais:"), bold))
        .add(ReportItem::sum(QRectF(Colunas::bruto, 1.5, Colunas::valor, 4), Bruto, ReportItem::WholeReport,
                             formats::moneyValue, bold.right()))
        .add(ReportItem::sum(QRectF(Colunas::inss, 1.5, Colunas::valor, 4), Inss, ReportItem::WholeReport,
                             formats::moneyValue, bold.right()))
        .add(ReportItem::sum(QRectF(Colunas::ir, 1.5, irWidth, 4), Ir, ReportItem::WholeReport,
                             formats::moneyValue, bold.right()));
    if (tributaveis)
        section.summary.add(ReportItem::sum(QRectF(Colunas::prev, 1.5, Colunas::valor, 4), Prev,
                                            ReportItem::WholeReport, formats::moneyValue, bold.right()));
    return section;
}

// The statement's own heading: its layout differs from the standard title block (the title
// stands to the right, the person's data below).
Band cabecalho(const Report &report)
{
    const qreal width = report.bandWidth();
    const TextStyle text;
    const TextStyle bold = text.strong();
    const qreal left = 24;
    const qreal titleLeft = 118;
    const qreal headingWidth = titleLeft - left - 2;
    Band band;
    band.height = 46;
    band.add(ReportItem::picture(QRectF(0, 0, 20, 20), organisationLogo()))
        .add(ReportItem::caption(QRectF(left, 0, headingWidth, 5), OrganisationName, bold.size(10)))
        .add(ReportItem::caption(QRectF(left, 5, headingWidth, 3.5), OrganisationCnpjLine, text))
        .add(ReportItem::caption(QRectF(left, 9, headingWidth, 4), report.heading.name, bold))
        .add(ReportItem::caption(QRectF(left, 13, headingWidth, 3.5), report.heading.address, text))
        .add(ReportItem::caption(QRectF(left, 16.5, headingWidth, 3.5),
                                 formats::sectorPhone(report.heading.telephone), text))
        .add(ReportItem::caption(QRectF(titleLeft, 2, width - titleLeft, 5),
                                 QStringLiteral("Comprovante de Rendimentos e de"), bold.size(10).centred()))
        .add(ReportItem::caption(QRectF(titleLeft, 7, width - titleLeft, 5),
                                 QStringLiteral("Retenção de Imposto de Renda na Fonte"),
                                 bold.size(10).centred()))
        .add(ReportItem::rule(QRectF(0, 22, width, 0.3)))
        .add(ReportItem::caption(QRectF(0, 24, 18, 4.5), QStringLiteral("Ano Base:"), bold.size(9)))
        .add(ReportItem::field(QRectF(18, 24, 20, 4.5), Ano, {}, text.size(9)))
        .add(ReportItem::caption(QRectF(60, 24, 9, 4.5), QStringLiteral("CPF:"), bold.size(9)))
        .add(ReportItem::field(QRectF(69, 24, 30, 4.5), Cpf, formats::cpfValue, text.size(9)))
        .add(ReportItem::caption(QRectF(110, 24, 25, 4.5), QStringLiteral("Nit/Pis/Pasep:"), bold.size(9)))
        .add(ReportItem::field(QRectF(135, 24, width - 135, 4.5), Nit, {}, text.size(9)))
        .add(ReportItem::caption(QRectF(0, 30, 12, 4.5), QStringLiteral("Nome:"), bold.size(9)))
        .add(ReportItem::field(QRectF(12, 30, width - 12, 4.5), Nome, {}, text.size(9)))
        .add(ReportItem::caption(QRectF(0, 37, width, 4.5),
                                 QStringLiteral("Rendimentos do trabalho sem vínculo empregatício"),
                                 bold.size(9)))
        .add(ReportItem::rule(QRectF(0, 43, width, 0.3)));
    return band;
}

// One statement per person record; the section rows are found by the person's CPF.
Report comprovante(TdmPrincipal &dm, ReportRecords pessoas, LinhasPorCpf tributaveis, LinhasPorCpf isentos,
                   bool cabecalhoEmCadaPagina)
{
    Report report = standardReport(dm, QString());
    report.standardTitleBlock = false;
    // Statements show the printing moment only, without page numbers.
    report.printPageCount = false;
    report.records = std::move(pessoas);

    const qreal width = report.bandWidth();
    ReportGroup pessoa = ReportGroup::byColumn(Cpf);
    pessoa.header = cabecalho(report);
    pessoa.startOnNewPage = true;
    pessoa.reprintHeader = cabecalhoEmCadaPagina;
    report.groups.append(pessoa);

    const auto ligadas = [](LinhasPorCpf linhas) -> LinkedRecords {
        return [linhas = std::move(linhas)](const ReportRecord &pessoa) {
            const auto daPessoa = linhas.constFind(pessoa.value(Cpf).toString());
            return daPessoa == linhas.cend() ? ReportRecords() : registros(*daPessoa);
        };
    };
    report.detail
        .add(ReportItem::nested(secao(Secao::Tributaveis, width), false, 0, ligadas(std::move(tributaveis))))
        .add(ReportItem::nested(secao(Secao::Isentos, width), false, 0, ligadas(std::move(isentos))));
    return report;
}

} // namespace

bool mostraRelatorio(Interaction &ui, const std::function<Report()> &build)
{
    try {
        ui.preview(build());
        return true;
    } catch (const ReportError &error) {
        ui.error(error.message());
    } catch (const DbError &error) {
        ui.error(error.message());
    }
    return false;
}

QStringList tiposIsentosIr()
{
    return {TipoCadastro::BolsistaIsentoIr, TipoCadastro::ServidorBolsistaIsentoIr,
            TipoCadastro::ServidorAjudaDeCusto};
}

bool anoValido(const QString &ano)
{
    return dates::parseDisplayDate(QStringLiteral("01/01/") + ano.trimmed()).has_value();
}

std::optional<FieldError> verificaCpfAno(const QString &cpf, const QString &ano, Interaction &ui)
{
    const QString digitos = cpf.trimmed();
    if (digitos.isEmpty() || !ValidaCPF(digitos, ui))
        return FieldError{CampoCpfRendimentos, MsgCpfDigitadoInvalido};
    if (!anoValido(ano))
        return FieldError{CampoAnoRendimentos, MsgAnoDigitadoInvalido};
    return std::nullopt;
}

Report buildRendimentosCpfReport(TdmPrincipal &dm, const QString &cpf, const QString &ano)
{
    const QString digitos = cpf.trimmed();
    const QString anoBase = ano.trimmed();
    SqlQuery presenca(dm.connection(), QStringLiteral("SELECT COUNT(*) ") + ItensFechadosDoAno +
                                           QStringLiteral("AND i.cpf_cadpessoal = :pCpf"));
    bindAno(presenca, anoBase);
    presenca.bind(QStringLiteral("pCpf"), digitos);
    if (presenca.scalar().toInt() == 0)
        throw ReportError(MsgSemRegistrosCpfAno);

    SqlQuery pessoa(dm.connection(), QStringLiteral("SELECT numdocinss_cadpessoal, nome_cadpessoal "
                                                    "FROM tbl_cadpessoal WHERE cpf_cadpessoal = :pCpf"));
    pessoa.bind(QStringLiteral("pCpf"), digitos).exec();
    ReportRecord registro{{Cpf, digitos}, {Ano, anoBase}};
    if (pessoa.next()) {
        registro.insert(Nit, pessoa.value(0));
        registro.insert(Nome, pessoa.value(1));
    }
    return comprovante(dm, {registro}, linhasDaSecao(dm, Secao::Tributaveis, anoBase, digitos, true),
                       linhasDaSecao(dm, Secao::Isentos, anoBase, digitos, true), false);
}

Report buildRendimentosTodosReport(TdmPrincipal &dm, const QString &ano)
{
    SqlQuery query(
        dm.connection(),
        QStringLiteral("SELECT p.cpf_cadpessoal, p.numdocinss_cadpessoal, p.nome_cadpessoal "
                       "FROM tbl_cadpessoal p WHERE p.cpf_cadpessoal IN (SELECT i.cpf_cadpessoal ") +
            ItensFechadosDoAno + QStringLiteral(")"));
    bindAno(query, ano);
    query.exec();
    ReportRecords pessoas;
    while (query.next())
        pessoas.append({{Cpf, query.value(0)}, {Nit, query.value(1)}, {Nome, query.value(2)}, {Ano, ano}});
    if (pessoas.isEmpty())
        throw ReportError(MsgSemRegistrosAnoBase);
    sortByPersonName(pessoas, Nome, Cpf);
    return comprovante(dm, std::move(pessoas), linhasDaSecao(dm, Secao::Tributaveis, ano, {}, false),
                       linhasDaSecao(dm, Secao::Isentos, ano, {}, false), true);
}

bool imprimeRendimentosCpf(TdmPrincipal &dm, Interaction &ui, const QString &cpf, const QString &ano)
{
    return mostraRelatorio(ui, [&] { return buildRendimentosCpfReport(dm, cpf, ano); });
}

bool imprimeRendimentosTodos(TdmPrincipal &dm, Interaction &ui, const QString &ano)
{
    return mostraRelatorio(ui, [&] { return buildRendimentosTodosReport(dm, ano); });
}

} // namespace kelm
