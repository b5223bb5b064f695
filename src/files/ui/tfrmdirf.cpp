#include "files/ui/tfrmdirf.h"

#include "common/interaction.h"
#include "files/dirfgeracao.h"
#include "session/tdmprincipal.h"
#include "widgets/fieldsupport.h"
#include "widgets/windowkeys.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

namespace
{
constexpr int PrimeiroAno = 2002;
}

TfrmDirf::TfrmDirf(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ui(ui)
{
    setWindowTitle(DirfTextos::TituloJanela);
    setGuidePage(this, QStringLiteral("arquivos"));
    setModal(true);

    auto *box = new QGroupBox(QStringLiteral("Informações para a base do cálculo:"), this);
    auto *form = new QFormLayout(box);
    m_ano = new QComboBox(this);
    // Typing stays possible: the text of the box is the year used.
    m_ano->setEditable(true);
    m_ano->setInsertPolicy(QComboBox::NoInsert);
    m_ano->addItems(anosOferecidos(m_dm.AgoraBanco().date().year()));
    // The declaration is made for the year that has just ended.
    m_ano->setCurrentIndex(std::max(0, m_ano->count() - 2));
    addCaptionedRow(form, QStringLiteral("Ano de referência:"), m_ano);

    m_gerar = new QPushButton(QStringLiteral("Gerar Arquivo"), this);
    m_gerar->setDefault(true);
    connect(m_gerar, &QPushButton::clicked, this, &TfrmDirf::gerarArquivo);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_gerar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QStringList TfrmDirf::anosOferecidos(int anoAtual)
{
    QStringList anos;
    for (int ano = PrimeiroAno; ano <= std::max(anoAtual, PrimeiroAno); ++ano)
        anos.append(QString::number(ano));
    return anos;
}

void TfrmDirf::gerarArquivo()
{
    m_gerar->setEnabled(false);
    const GeracaoDirf::Resultado resultado = GeracaoDirf(m_dm, m_ui).gerar(m_ano->currentText());
    m_gerar->setEnabled(true);
    // A cancelled save closes the window; otherwise it stays open for another year.
    if (resultado == GeracaoDirf::Resultado::Cancelado)
        reject();
}

} // namespace kelm
