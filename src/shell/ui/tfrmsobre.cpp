#include "shell/ui/tfrmsobre.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelm
{

TfrmSobre::TfrmSobre(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("KELM - Sistema de Pagamento"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    for (const QString &text : {sobre::Orgao, sobre::DiretoriaFinancas, sobre::DiretoriaTi}) {
        auto *line = new QLabel(text, this);
        line->setAlignment(Qt::AlignCenter);
        layout->addWidget(line);
    }
    layout->addSpacing(12);
    auto *versao = new QLabel(sobre::LinhaVersao, this);
    versao->setAlignment(Qt::AlignCenter);
    versao->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(versao);
}

} // namespace kelm
