#include "reports/comprovantepagamento.h"

#include "common/interaction.h"
#include "db/dberror.h"
#include "reports/folhareportdados.h"
#include "reports/folhareports.h"
#include "reports/reportformats.h"
#include "reports/standardbands.h"

namespace kelm
{

namespace
{

constexpr qreal Linha = 5.5;
constexpr qreal AlturaLogo = 20;

// The standard title block with the statement's two-line heading, at the top of every
// person's statement; "PRÉVIA!" while the sheet is open, as the sheet lists print it, since
// its amounts may still change.
Band tituloDoComprovante(const Report &relatorio, bool fechada)
{
    const qreal largura = relatorio.bandWidth();
    Band banda;
    // The logo, the organisation, the sector and the CNPJ of the standard block.
    for (const ReportItem &item : standardTitleBand(relatorio).items) {
        if (item.rect.top() < AlturaLogo)
            banda.add(item);
    }
    const TextStyle titulo = TextStyle().size(12).strong().centred();
    if (!fechada)
        banda.add(ReportItem::caption(QRectF(largura - 60, AlturaLogo - 6, 60, 6), TextoPrevia,
                                      TextStyle().size(14).strong().right()));
    banda.add(ReportItem::caption(QRectF(0, 23, largura, 6), TituloComprovante, titulo))
        .add(ReportItem::caption(QRectF(0, 29, largura, 5.5), SubtituloComprovante, titulo.size(10)))
        .add(ReportItem::rule(QRectF(0, 35.5, largura, 0.3)));
    banda.height = 38;
    return banda;
}

class Secoes
{
public:
    Secoes(Band &banda, qreal largura)
        : m_banda(banda)
        , m_largura(largura)
    {
    }

    void secao(const QString &titulo)
    {
        m_y += m_y > 0 ? 4 : 1;
        m_banda.add(ReportItem::caption(QRectF(0, m_y, m_largura, 5), titulo, TextStyle().size(10).strong()));
        m_banda.add(ReportItem::rule(QRectF(0, m_y + 5.2, m_largura, 0.2)));
        m_y += 7;
    }

    // "Nome:" and the person's name.
    void dado(const QString &rotulo, const QString &campo, ReportFormat formato = {})
    {
        const TextStyle estilo = TextStyle().size(9);
        m_banda.add(ReportItem::caption(QRectF(0, m_y, 40, 4.5), rotulo, estilo.strong()));
        m_banda.add(
            ReportItem::field(QRectF(41, m_y, m_largura - 41, 4.5), campo, std::move(formato), estilo));
        m_y += Linha;
    }

    // "Bruto" and its amount, aligned on the right of a narrower column.
    void valor(const QString &rotulo, const QString &campo, bool destaque = false)
    {
        TextStyle estilo = TextStyle().size(9);
        if (destaque)
            estilo = estilo.strong();
        m_banda.add(ReportItem::caption(QRectF(0, m_y, 70, 4.5), rotulo, estilo));
        m_banda.add(ReportItem::field(QRectF(75, m_y, 40, 4.5), campo, formats::moneyValue, estilo.right()));
        m_y += Linha;
    }

    void calculado(const QString &rotulo, ReportComputation calculo)
    {
        const TextStyle estilo = TextStyle().size(9);
        m_banda.add(ReportItem::caption(QRectF(0, m_y, 70, 4.5), rotulo, estilo.strong()));
        m_banda.add(ReportItem::computed(QRectF(71, m_y, m_largura - 71, 4.5), std::move(calculo), estilo));
        m_y += Linha;
    }

    void frase(const QString &texto)
    {
        m_banda.add(ReportItem::caption(QRectF(0, m_y + 1, m_largura, 4.5), texto, TextStyle().size(9)));
        m_y += Linha + 1;
    }

    qreal altura() const { return m_y + 2; }

private:
    Band &m_banda;
    qreal m_largura;
    qreal m_y = 0;
};

template <typename Acao> void comTratamento(Interaction &ui, Acao acao)
{
    try {
        acao();
    } catch (const ReportError &error) {
        ui.error(error.message());
    } catch (const DbError &error) {
        ui.error(error.message());
    }
}

} // namespace

Report buildComprovanteReport(TdmPrincipal &dm, int codFolha, const QString &cpf)
{
    if (!folhaTemItens(dm, codFolha))
        throw ReportError(MsgFolhaVazia);
    Report relatorio = standardReport(dm, TituloComprovante);
    // "Comprovante de Pagamento - Folha 00012" (and the CPF for one person's).
    relatorio.fileName = QStringLiteral("%1 - Folha %2").arg(TituloComprovante, formats::sheetCode(codFolha));
    if (!cpf.isEmpty())
        relatorio.fileName += QStringLiteral(" - ") + cpf;
    relatorio.standardTitleBlock = false;
    // One page per person: the day and time of printing, no page count.
    relatorio.printPageCount = false;
    relatorio.records = dadosComprovantes(dm, codFolha, cpf);
    if (relatorio.records.isEmpty())
        throw ReportError(QStringLiteral("CPF não faz parte da folha."));

    ReportGroup pessoa = ReportGroup::byColumn(QStringLiteral("cpf_cadpessoal"));
    pessoa.startOnNewPage = true;
    pessoa.header = tituloDoComprovante(relatorio, lerDadosFolha(dm, codFolha).fechada);
    relatorio.groups.append(pessoa);

    Secoes secoes(relatorio.detail, relatorio.bandWidth());
    secoes.secao(QStringLiteral("Dados do Prestador de Serviços"));
    secoes.dado(QStringLiteral("Nome:"), QStringLiteral("nome_cadpessoal"));
    secoes.dado(QStringLiteral("CPF:"), QStringLiteral("cpf_cadpessoal"), formats::cpfValue);
    secoes.dado(QStringLiteral("NIT/PIS/PASEP:"), QStringLiteral("numdocinss_cadpessoal"));
    secoes.dado(QStringLiteral("RG:"), QStringLiteral("rg_cadpessoal"));
    secoes.dado(QStringLiteral("Telefone:"), QStringLiteral("tel1_cadpessoal"));
    secoes.dado(QStringLiteral("Endereço:"), QStringLiteral("end_cadpessoal"));
    secoes.dado(QStringLiteral("Número:"), QStringLiteral("numend_cadpessoal"));
    secoes.dado(QStringLiteral("Complemento:"), QStringLiteral("compend_cadpessoal"));

    secoes.secao(QStringLiteral("Dados do Pagamento"));
    secoes.valor(QStringLiteral("Bruto"), QStringLiteral("salbruto_itemfolha"));
    secoes.valor(QStringLiteral("Retenção para RioPrev"), QStringLiteral("descprev_itemfolha"));
    secoes.valor(QStringLiteral("Retenção para o INSS"), QStringLiteral("descinss_itemfolha"));
    secoes.valor(QStringLiteral("Retenção para o IRPF"), QStringLiteral("descir_itemfolha"));
    secoes.valor(QStringLiteral("Descontos de Pensão"), QStringLiteral("descpensao_itemfolha"));
    secoes.valor(QStringLiteral("Líquido"), QStringLiteral("salliq_itemfolha"), true);

    secoes.secao(QStringLiteral("Outras informações"));
    secoes.calculado(QStringLiteral("Mês de Referência:"), [](const ReportRecord &registro) {
        return registro.value(QStringLiteral("periodo_folha")).toString();
    });
    secoes.calculado(QStringLiteral("Competência de retenção para o INSS:"),
                     [](const ReportRecord &registro) {
                         const QDate liquidacao = registro.value(QStringLiteral("dtliquid_folha")).toDate();
                         return liquidacao.isValid() ? formats::monthHeading(liquidacao) : QString();
                     });
    secoes.frase(QStringLiteral("As retenções foram recolhidas conforme legislação vigente."));
    relatorio.detail.height = secoes.altura();
    return relatorio;
}

void imprimirComprovanteIndividual(TdmPrincipal &dm, Interaction &ui, int codFolha, const QString &cpf)
{
    comTratamento(ui, [&] {
        if (!folhaTemItens(dm, codFolha))
            ui.information(MsgFolhaVazia);
        // Without a current item there is nobody to print for.
        else if (!cpf.isEmpty())
            ui.preview(buildComprovanteReport(dm, codFolha, cpf));
    });
}

void imprimirTodosComprovantes(TdmPrincipal &dm, Interaction &ui, int codFolha)
{
    comTratamento(ui, [&] {
        if (!folhaTemItens(dm, codFolha))
            ui.information(MsgFolhaVazia);
        else
            ui.preview(buildComprovanteReport(dm, codFolha));
    });
}

} // namespace kelm
