#include "shell/ui/tfrmsobre.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

namespace kelm
{

QString sobre::linhaPastaDados(const QString &dataFolder)
{
    return QStringLiteral("Pasta de dados: %1").arg(QDir::toNativeSeparators(dataFolder));
}

TfrmSobre::TfrmSobre(QWidget *parent, const QString &dataFolder)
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
    if (!dataFolder.isEmpty()) {
        auto *pasta = new QLabel(sobre::linhaPastaDados(dataFolder), this);
        pasta->setObjectName(QStringLiteral("pastaDados"));
        pasta->setAlignment(Qt::AlignCenter);
        pasta->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(pasta);
    }
}

} // namespace kelm
