#include "calculo/ui/tfrmisencaoir.h"

#include "calculo/isencaoirtipo.h"
#include "common/interaction.h"
#include "session/tdmprincipal.h"
#include "widgets/guarded.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

// The stored value rides on the box's cell, so that only the boxes changed are saved.
constexpr int Armazenado = Qt::UserRole;

} // namespace

TfrmIsencaoIr::TfrmIsencaoIr(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ui(ui)
{
    setObjectName(QStringLiteral("frmIsencaoIr"));
    setWindowTitle(QStringLiteral("Isenção de IR por tipo de cadastro"));
    auto *nota = new QLabel(
        QStringLiteral(
            "A bolsa do médico residente é isenta do IR (Lei 9.250/1995, art. 26, parágrafo único). "
            "Para os demais tipos, em especial a residência multiprofissional (\"RESIDENTE DA ÁREA "
            "DA SAÚDE\"), a isenção é uma decisão do setor: confirme-a com a sua assessoria. A "
            "alteração vale para os próximos cálculos; folhas já calculadas mantêm os valores até "
            "serem calculadas de novo."),
        this);
    nota->setWordWrap(true);
    m_grade = new QTableWidget(0, 2, this);
    m_grade->setObjectName(QStringLiteral("grade"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Tipo de cadastro"), QStringLiteral("Isento de IR")});
    m_grade->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grade->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_grade->verticalHeader()->hide();
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *botoes = new QDialogButtonBox(this);
    QPushButton *salvar = botoes->addButton(QStringLiteral("&Salvar"), QDialogButtonBox::ApplyRole);
    salvar->setObjectName(QStringLiteral("salvar"));
    botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    connect(salvar, &QPushButton::clicked, this, &TfrmIsencaoIr::salvar);
    connect(botoes, &QDialogButtonBox::rejected, this, &TfrmIsencaoIr::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(nota);
    layout->addWidget(m_grade);
    layout->addWidget(botoes);
    resize(560, 520);
    carregar();
}

void TfrmIsencaoIr::carregar()
{
    QList<calculo::IsencaoIrTipo> tipos;
    if (!guarded(m_ui, [&] { tipos = calculo::isencoesIr(m_dm.connection()); }))
        return;
    m_grade->setRowCount(int(tipos.size()));
    for (int row = 0; row < tipos.size(); ++row) {
        const calculo::IsencaoIrTipo &tipo = tipos.at(row);
        m_grade->setItem(row, 0, new QTableWidgetItem(tipo.tipo));
        auto *caixa = new QTableWidgetItem(tipo.isento == tipo.isentoPorPadrao ? QString()
                                                                               : QStringLiteral("alterado"));
        caixa->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        caixa->setCheckState(tipo.isento ? Qt::Checked : Qt::Unchecked);
        caixa->setData(Armazenado, tipo.isento);
        m_grade->setItem(row, 1, caixa);
    }
}

QStringList TfrmIsencaoIr::alterados() const
{
    QStringList tipos;
    for (int row = 0; row < m_grade->rowCount(); ++row) {
        const QTableWidgetItem *caixa = m_grade->item(row, 1);
        if ((caixa->checkState() == Qt::Checked) != caixa->data(Armazenado).toBool())
            tipos.append(m_grade->item(row, 0)->text());
    }
    return tipos;
}

void TfrmIsencaoIr::salvar()
{
    const QStringList tipos = alterados();
    guarded(m_ui, [&] {
        for (int row = 0; row < m_grade->rowCount(); ++row)
            if (tipos.contains(m_grade->item(row, 0)->text()))
                calculo::gravaIsencaoIr(m_dm, m_grade->item(row, 0)->text(),
                                        m_grade->item(row, 1)->checkState() == Qt::Checked);
    });
    carregar();
}

void TfrmIsencaoIr::reject()
{
    if (!alterados().isEmpty() &&
        !m_ui.confirm(QStringLiteral("Há alterações não salvas. Deseja fechar a janela sem salvá-las?")))
        return;
    QDialog::reject();
}

void abrirIsencaoIr(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
{
    if (!calculo::podeAlterarIsencaoIr(dm)) {
        ui.error(calculo::recusaIsencaoIr());
        return;
    }
    TfrmIsencaoIr janela(dm, ui, parent);
    janela.exec();
}

} // namespace kelm
