#include "payroll/ui/tfrmcalculofolha.h"

#include "calculo/calculofolha.h"
#include "common/interaction.h"
#include "reports/memoriacalculoreport.h"
#include "widgets/guarded.h"
#include "widgets/windowkeys.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

TfrmCalculoFolha::TfrmCalculoFolha(TdmPrincipal &dm, Interaction &ui, const calculo::MemoriaCalculo &memoria,
                                   QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ui(ui)
    , m_memoria(memoria)
{
    setObjectName(QStringLiteral("frmCalculoFolha"));
    setWindowTitle(QStringLiteral("Calcular retenções - Folha %1").arg(memoria.codFolha));
    auto *aviso = new QLabel(
        QStringLiteral("Confira a memória de cálculo. \"Gravar\" grava os valores dos %1 item(ns) calculado(s); "
                       "os valores informados manualmente são mantidos.")
            .arg(memoria.calculados()),
        this);
    aviso->setWordWrap(true);
    auto *texto = new QPlainTextEdit(this);
    texto->setObjectName(QStringLiteral("memoria"));
    texto->setReadOnly(true);
    texto->setLineWrapMode(QPlainTextEdit::NoWrap);
    texto->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    texto->setPlainText(memoria.texto().join(u'\n'));

    auto *botoes = new QDialogButtonBox(this);
    QPushButton *gravar = botoes->addButton(QStringLiteral("&Gravar"), QDialogButtonBox::AcceptRole);
    QPushButton *imprimir = botoes->addButton(QStringLiteral("Im&primir"), QDialogButtonBox::ActionRole);
    botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    gravar->setEnabled(memoria.calculados() > 0);
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(imprimir, &QPushButton::clicked, this, &TfrmCalculoFolha::imprimir);
    addPrintShortcut(this, imprimir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(aviso);
    layout->addWidget(texto);
    layout->addWidget(botoes);
    resize(1000, 600);
    setGuidePage(this, QStringLiteral("fechamento"));
}

void TfrmCalculoFolha::imprimir()
{
    guarded(m_ui, [&] { m_ui.preview(buildMemoriaCalculoReport(m_dm, m_memoria)); });
}

bool calcularRetencoes(TdmPrincipal &dm, Interaction &ui, int codFolha, QWidget *parent)
{
    calculo::CalculoFolha calculo(dm);
    calculo::MemoriaCalculo memoria;
    if (!guarded(ui, [&] { memoria = calculo.preparar(codFolha); }))
        return false;
    TfrmCalculoFolha janela(dm, ui, memoria, parent);
    if (janela.exec() != QDialog::Accepted)
        return false;
    if (!guarded(ui, [&] { calculo.gravar(memoria); }))
        return false;
    ui.information(QStringLiteral("Retenções gravadas: %1 item(ns) calculado(s).").arg(memoria.calculados()));
    return true;
}

} // namespace kelm
