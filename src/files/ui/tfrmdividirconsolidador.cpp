#include "files/ui/tfrmdividirconsolidador.h"

#include "common/interaction.h"
#include "widgets/fieldsupport.h"
#include "widgets/windowkeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kelm
{

TfrmDividirConsolidador::TfrmDividirConsolidador(int totalRegistros, Interaction &ui, QWidget *parent)
    : QDialog(parent)
    , m_ui(ui)
{
    setWindowTitle(QStringLiteral("Dividir Arquivo Consolidador"));
    setGuidePage(this, QStringLiteral("arquivos"));

    auto *total = new QLineEdit(QString::number(totalRegistros), this);
    total->setReadOnly(true);
    m_dividirEm = new QLineEdit(QStringLiteral("0"), this);
    // Digits only; the entry can still be emptied, which counts as no number.
    m_dividirEm->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_dividirEm));
    auto *dividirLinha = new QHBoxLayout;
    dividirLinha->addWidget(m_dividirEm);
    dividirLinha->addWidget(new QLabel(QStringLiteral("Arquivos"), this));

    auto *form = new QFormLayout;
    addCaptionedRow(form, QStringLiteral("Total de Registros:"), total);
    auto *rotulo = new QLabel(QStringLiteral("Dividir em:"), this);
    rotulo->setBuddy(m_dividirEm);
    m_dividirEm->setAccessibleName(rotulo->text());
    form->addRow(rotulo, dividirLinha);

    auto *gerar = new QPushButton(QStringLiteral("Gerar Arquivos"), this);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    gerar->setDefault(true);
    connect(gerar, &QPushButton::clicked, this, &TfrmDividirConsolidador::gerar);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(gerar);
    botoes->addWidget(cancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(botoes);
    m_dividirEm->selectAll();
    m_dividirEm->setFocus();
}

void TfrmDividirConsolidador::gerar()
{
    const int numero = m_dividirEm->text().toInt();
    if (numero < 1) {
        m_ui.error(QStringLiteral("VALOR INVÁLIDO!"));
        m_dividirEm->setFocus();
        return;
    }
    m_arquivos = numero;
    accept();
}

std::optional<int> TfrmDividirConsolidador::perguntar(int totalRegistros, Interaction &ui, QWidget *parent)
{
    TfrmDividirConsolidador dialog(totalRegistros, ui, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.arquivos();
}

} // namespace kelm
