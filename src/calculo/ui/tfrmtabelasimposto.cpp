#include "calculo/ui/tfrmtabelasimposto.h"

#include "calculo/tabelasimposto.h"
#include "common/interaction.h"
#include "session/accesspolicy.h"
#include "session/tdmprincipal.h"
#include "util/dates.h"
#include "widgets/editbuttons.h"
#include "widgets/guarded.h"
#include "widgets/listsetup.h"
#include "widgets/windowkeys.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kelm
{

using calculo::TabelaImpostoErro;
using calculo::TabelasImposto;

namespace
{

const QList<QStringList> &colunas()
{
    static const QList<QStringList> todas = {
        {QStringLiteral("Vigência"), QStringLiteral("Teto do salário de contribuição"),
         QStringLiteral("Alíquota (%)"), QStringLiteral("Encargo da organização (%)"),
         QStringLiteral("Seguro acidente de trabalho (%)")},
        {QStringLiteral("Vigência"), QStringLiteral("Dedução por dependente")},
        {QStringLiteral("Vigência"), QStringLiteral("Base de cálculo a partir de"), QStringLiteral("Alíquota (%)"),
         QStringLiteral("Parcela a deduzir")},
        {QStringLiteral("Vigência"), QStringLiteral("Desconto simplificado mensal"),
         QStringLiteral("Redução total até o bruto de"), QStringLiteral("Redução máxima"),
         QStringLiteral("Redução parcial até o bruto de"), QStringLiteral("Constante da redução parcial"),
         QStringLiteral("Percentual do bruto na redução parcial (%)")},
    };
    return todas;
}

const QStringList Abas = {QStringLiteral("INSS"), QStringLiteral("IR - dedução por dependente"),
                          QStringLiteral("IR - faixas"), QStringLiteral("IR - parâmetros")};

// A rate keeps the places it was typed with (13,3145); amounts show cents.
QString texto(const Money &valor)
{
    return valor.toPlainString(valor.roundedTo(2, RoundingMode::HalfAwayFromZero) != valor ? 4 : 2);
}

// Column 0 keeps the row's texts as read, so that a changed row can be told from one left as
// it was.
constexpr int PapelLido = Qt::UserRole + 1;

QString celula(const QTableWidget *grade, int row, int col)
{
    const QTableWidgetItem *item = grade->item(row, col);
    return item ? item->text().trimmed() : QString();
}

QStringList textos(const QTableWidget *grade, int row)
{
    QStringList lidos;
    for (int col = 0; col < grade->columnCount(); ++col)
        lidos.append(celula(grade, row, col));
    return lidos;
}

// The row now stands in the table as stored from `vigencia`.
void marcarGravada(QTableWidget *grade, int row, const QDate &vigencia)
{
    QTableWidgetItem *data = grade->item(row, 0);
    if (!data) {
        data = new QTableWidgetItem;
        grade->setItem(row, 0, data);
    }
    data->setData(Qt::UserRole, vigencia);
    data->setData(PapelLido, textos(grade, row));
}

void linha(QTableWidget *grade, const QDate &vigencia, const QList<Money> &valores)
{
    const int row = grade->rowCount();
    grade->insertRow(row);
    grade->setItem(row, 0, new QTableWidgetItem(dates::toDisplay(vigencia)));
    for (int col = 0; col < valores.size(); ++col)
        grade->setItem(row, col + 1, new QTableWidgetItem(texto(valores.at(col))));
    marcarGravada(grade, row, vigencia);
}

QDate vigenciaDigitada(const QTableWidget *grade, int row)
{
    const std::optional<QDate> data = dates::parseDisplayDate(celula(grade, row, 0));
    if (!data)
        throw TabelaImpostoErro(QStringLiteral("Vigência inválida na linha %1: digite a data como dd/mm/aaaa.")
                                    .arg(row + 1));
    return *data;
}

std::optional<QDate> vigenciaGravada(const QTableWidget *grade, int row)
{
    const QTableWidgetItem *item = grade->item(row, 0);
    const QDate data = item ? item->data(Qt::UserRole).toDate() : QDate();
    return data.isValid() ? std::optional<QDate>(data) : std::nullopt;
}

// The amounts of a row; an empty cell reads as zero.
QList<Money> valores(const QTableWidget *grade, int row, const QStringList &cabecalhos)
{
    QList<Money> lidos;
    for (int col = 1; col < grade->columnCount(); ++col) {
        const QString digitado = celula(grade, row, col);
        const std::optional<Money> valor = digitado.isEmpty() ? Money() : Money::parse(digitado);
        if (!valor)
            throw TabelaImpostoErro(QStringLiteral("Valor inválido em \"%1\" na linha %2: %3")
                                        .arg(cabecalhos.at(col))
                                        .arg(row + 1)
                                        .arg(digitado));
        lidos.append(*valor);
    }
    return lidos;
}

// A cell still open for typing (Salvar by its shortcut, Esc) counts as typed: its editor hands
// the text to the grid when it loses the focus.
void terminarDigitacao(const QWidget *grades)
{
    if (QWidget *campo = QApplication::focusWidget(); campo && grades->isAncestorOf(campo))
        campo->clearFocus();
}

bool vazia(const QTableWidget *grade, int row)
{
    const QStringList digitados = textos(grade, row);
    return std::all_of(digitados.cbegin(), digitados.cend(), [](const QString &t) { return t.isEmpty(); });
}

// A row typed since the tables were read (an empty one aside), or one whose cells differ from
// what was read.
bool alterada(const QTableWidget *grade, int row)
{
    if (!vigenciaGravada(grade, row))
        return !vazia(grade, row);
    return grade->item(row, 0)->data(PapelLido).toStringList() != textos(grade, row);
}

// The brackets of one validity date as the grid holds them: the rows read from that date and
// the new rows typed with it.
struct GrupoDigitado {
    std::optional<QDate> original;
    QDate vigencia;
    QList<int> linhas;
    bool alterado = false;
};

QList<GrupoDigitado> gruposFaixas(const QTableWidget *grade, int &linhaErro)
{
    QList<GrupoDigitado> grupos;
    for (int row = 0; row < grade->rowCount(); ++row) {
        const std::optional<QDate> gravada = vigenciaGravada(grade, row);
        if (!gravada)
            continue;
        auto grupo = std::find_if(grupos.begin(), grupos.end(),
                                  [&](const GrupoDigitado &g) { return g.original == gravada; });
        if (grupo == grupos.end())
            grupo = grupos.insert(grupos.end(), GrupoDigitado{gravada, *gravada, {}, false});
        grupo->linhas.append(row);
        grupo->alterado = grupo->alterado || alterada(grade, row);
    }
    for (GrupoDigitado &grupo : grupos) {
        if (grupo.alterado) {
            linhaErro = grupo.linhas.first();
            grupo.vigencia = vigenciaDigitada(grade, linhaErro);
        }
    }
    for (int row = 0; row < grade->rowCount(); ++row) {
        if (vigenciaGravada(grade, row) || vazia(grade, row))
            continue;
        linhaErro = row;
        const QDate vigencia = vigenciaDigitada(grade, row);
        auto grupo = std::find_if(grupos.begin(), grupos.end(),
                                  [&](const GrupoDigitado &g) { return g.vigencia == vigencia; });
        if (grupo == grupos.end())
            grupo = grupos.insert(grupos.end(), GrupoDigitado{std::nullopt, vigencia, {}, false});
        grupo->linhas.append(row);
        grupo->alterado = true;
    }
    return grupos;
}

} // namespace

TfrmTabelasImposto::TfrmTabelasImposto(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ui(ui)
{
    setObjectName(QStringLiteral("frmTabelasImposto"));
    setWindowTitle(QStringLiteral("Tabelas de INSS e IR"));
    m_abas = new QTabWidget(this);
    for (int pagina = 0; pagina < Abas.size(); ++pagina) {
        auto *grade = new QTableWidget(0, colunas().at(pagina).size(), m_abas);
        grade->setHorizontalHeaderLabels(colunas().at(pagina));
        grade->setSelectionBehavior(QAbstractItemView::SelectRows);
        grade->setSelectionMode(QAbstractItemView::SingleSelection);
        // Edited in place, so the rows keep their order; the widths are the person's.
        m_listas.append(ListSetup::install(grade, QStringLiteral("tabelas_imposto_%1").arg(pagina),
                                           {{}, int(colunas().at(pagina).size()) - 1, false}));
        m_abas->addTab(grade, Abas.at(pagina));
        m_grades.append(grade);
    }
    auto *ajuda = new QLabel(
        QStringLiteral("Cada linha vale a partir da sua vigência até a vigência seguinte. Digite os valores "
                       "publicados pela Receita Federal e pelo INSS; as faixas do IR de uma vigência são "
                       "gravadas juntas. Parâmetros do IR em branco ou zero não se aplicam."),
        this);
    ajuda->setWordWrap(true);

    auto *adicionar = new QPushButton(QStringLiteral("Adicionar"), this);
    auto *salvar = new QPushButton(QStringLiteral("&Salvar"), this);
    auto *excluir = new QPushButton(QStringLiteral("Excluir"), this);
    auto *fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    connect(adicionar, &QPushButton::clicked, this, &TfrmTabelasImposto::adicionar);
    connect(salvar, &QPushButton::clicked, this, &TfrmTabelasImposto::salvar);
    addDialogEditShortcuts(this, salvar, nullptr);
    connect(excluir, &QPushButton::clicked, this, &TfrmTabelasImposto::excluir);
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton *botao : {adicionar, salvar, excluir, fechar})
        botoes->addWidget(botao);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ajuda);
    layout->addWidget(m_abas);
    layout->addLayout(botoes);
    resize(1000, 500);
    setGuidePage(this, QStringLiteral("fechamento"));
    carregar();
}

TfrmTabelasImposto::Pagina TfrmTabelasImposto::paginaAtual() const
{
    return static_cast<Pagina>(m_abas->currentIndex());
}

void TfrmTabelasImposto::selecionarPagina(Pagina pagina)
{
    m_abas->setCurrentIndex(pagina);
}

void TfrmTabelasImposto::carregar()
{
    for (int pagina = 0; pagina < m_grades.size(); ++pagina)
        carregarPagina(static_cast<Pagina>(pagina));
}

void TfrmTabelasImposto::carregarPagina(Pagina pagina)
{
    QTableWidget *g = m_grades.at(pagina);
    g->setRowCount(0);
    guarded(m_ui, [&] {
        const TabelasImposto tabelas(m_dm);
        switch (pagina) {
        case Inss:
            for (const calculo::LinhaInss &l : tabelas.linhasInss())
                linha(g, l.vigencia, {l.teto, l.aliquota, l.encargo, l.segAcidente});
            break;
        case Ir:
            for (const calculo::LinhaIr &l : tabelas.linhasIr())
                linha(g, l.vigencia, {l.deducaoDependente});
            break;
        case Faixas:
            for (const calculo::GrupoFaixasIr &grupo : tabelas.gruposFaixasIr())
                for (const calculo::FaixaIr &f : grupo.faixas)
                    linha(g, grupo.vigencia, {f.baseCalculo, f.aliquota, f.deduzir});
            break;
        case Parametros:
            for (const calculo::LinhaParametrosIr &l : tabelas.linhasParametros()) {
                const calculo::ParametrosIr &p = l.parametros;
                linha(g, l.vigencia,
                      {p.descontoSimplificado, p.limiteIsencao, p.reducaoMaxima, p.limiteReducao,
                       p.reducaoConstante, p.reducaoPercentual});
            }
            break;
        }
    });
    m_listas.at(pagina)->rowsFilled();
}

void TfrmTabelasImposto::adicionar()
{
    QTableWidget *g = m_grades.at(paginaAtual());
    const int row = g->rowCount();
    g->insertRow(row);
    g->setCurrentCell(row, 0);
    // What is typed next goes into the new row's date.
    g->setFocus();
}

bool TfrmTabelasImposto::gravarPagina(TabelasImposto &tabelas, Pagina pagina, int &linhaErro)
{
    QTableWidget *g = m_grades.at(pagina);
    const QStringList &cab = colunas().at(pagina);
    bool gravou = false;
    if (pagina == Faixas) {
        // The brackets of one date are stored together.
        for (const GrupoDigitado &grupo : gruposFaixas(g, linhaErro)) {
            if (!grupo.alterado)
                continue;
            calculo::GrupoFaixasIr faixas{grupo.vigencia, {}};
            for (const int row : grupo.linhas) {
                linhaErro = row;
                if (vigenciaDigitada(g, row) != grupo.vigencia)
                    throw TabelaImpostoErro(QStringLiteral("As faixas de uma mesma vigência devem ter a mesma data."));
                const QList<Money> v = valores(g, row, cab);
                faixas.faixas.append({v.at(0), v.at(1), v.at(2)});
            }
            std::sort(faixas.faixas.begin(), faixas.faixas.end(),
                      [](const calculo::FaixaIr &a, const calculo::FaixaIr &b) { return a.baseCalculo < b.baseCalculo; });
            linhaErro = grupo.linhas.first();
            tabelas.gravarFaixasIr(faixas, grupo.original);
            for (const int row : grupo.linhas)
                marcarGravada(g, row, grupo.vigencia);
            gravou = true;
        }
        return gravou;
    }
    for (int row = 0; row < g->rowCount(); ++row) {
        if (!alterada(g, row))
            continue;
        linhaErro = row;
        const QDate vigencia = vigenciaDigitada(g, row);
        const std::optional<QDate> original = vigenciaGravada(g, row);
        const QList<Money> v = valores(g, row, cab);
        switch (pagina) {
        case Inss:
            tabelas.gravarInss({vigencia, v.at(0), v.at(1), v.at(2), v.at(3)}, original);
            break;
        case Ir:
            tabelas.gravarIr({vigencia, v.at(0)}, original);
            break;
        default:
            tabelas.gravarParametros({vigencia, {v.at(0), v.at(1), v.at(2), v.at(3), v.at(4), v.at(5)}}, original);
            break;
        }
        marcarGravada(g, row, vigencia);
        gravou = true;
    }
    return gravou;
}

void TfrmTabelasImposto::salvar()
{
    terminarDigitacao(m_abas);
    Pagina paginaErro = paginaAtual();
    int linhaErro = -1;
    QList<Pagina> gravadas;
    const bool gravou = guarded(m_ui, [&] {
        TabelasImposto tabelas(m_dm);
        for (int p = 0; p < m_grades.size(); ++p) {
            paginaErro = static_cast<Pagina>(p);
            linhaErro = -1;
            if (gravarPagina(tabelas, paginaErro, linhaErro))
                gravadas.append(paginaErro);
        }
    });
    if (!gravou) {
        // The rows stored before the refusal stay stored; the refused one waits for correction.
        selecionarPagina(paginaErro);
        if (linhaErro >= 0)
            m_grades.at(paginaErro)->setCurrentCell(linhaErro, 0);
        return;
    }
    if (gravadas.isEmpty()) {
        m_ui.information(QStringLiteral("Nenhuma linha foi digitada ou alterada: não há o que gravar."));
        return;
    }
    for (const Pagina pagina : gravadas)
        carregarPagina(pagina);
}

void TfrmTabelasImposto::excluir()
{
    const Pagina pagina = paginaAtual();
    QTableWidget *g = m_grades.at(pagina);
    const int row = g->currentRow();
    if (row < 0)
        return;
    const std::optional<QDate> original = vigenciaGravada(g, row);
    if (!original) {
        g->removeRow(row); // typed, never stored
        return;
    }
    const QString pergunta = pagina == Faixas
                                 ? QStringLiteral("Deseja excluir todas as faixas do IR vigentes a partir de %1?")
                                 : QStringLiteral("Deseja excluir a linha vigente a partir de %1?");
    if (!m_ui.confirm(pergunta.arg(dates::toDisplay(*original))))
        return;
    static const QList<TabelasImposto::Tabela> tabelas = {TabelasImposto::Tabela::Inss, TabelasImposto::Tabela::Ir,
                                                          TabelasImposto::Tabela::FaixaIr,
                                                          TabelasImposto::Tabela::Parametros};
    if (!guarded(m_ui, [&] { TabelasImposto(m_dm).excluir(tabelas.at(pagina), *original); }))
        return;
    // Only the removed rows leave the grid: rows typed elsewhere and not stored yet stay.
    for (int r = g->rowCount() - 1; r >= 0; --r) {
        if (vigenciaGravada(g, r) == original)
            g->removeRow(r);
    }
}

QStringList TfrmTabelasImposto::linhasPendentes() const
{
    QStringList pendentes;
    for (int pagina = 0; pagina < m_grades.size(); ++pagina) {
        const QTableWidget *g = m_grades.at(pagina);
        for (int row = 0; row < g->rowCount(); ++row) {
            if (alterada(g, row))
                pendentes.append(QStringLiteral("%1: linha %2").arg(Abas.at(pagina)).arg(row + 1));
        }
    }
    return pendentes;
}

void TfrmTabelasImposto::reject()
{
    terminarDigitacao(m_abas);
    const QStringList pendentes = linhasPendentes();
    if (!pendentes.isEmpty() &&
        !m_ui.confirm(QStringLiteral("Estas linhas foram digitadas ou alteradas e não foram gravadas:\n%1\n\n"
                                     "Deseja fechar sem gravá-las?")
                          .arg(pendentes.join(u'\n'))))
        return;
    QDialog::reject();
}

void abrirTabelasImposto(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
{
    if (!checkAccess(dm.nivelAcessoAtual(), GuardedOperation::TabelasImposto, ui))
        return;
    TfrmTabelasImposto janela(dm, ui, parent);
    janela.exec();
}

} // namespace kelm
