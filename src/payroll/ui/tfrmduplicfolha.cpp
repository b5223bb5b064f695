#include "payroll/ui/tfrmduplicfolha.h"

#include "widgets/fieldsupport.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

QLineEdit *numero(int codigo, QWidget *parent)
{
    auto *edit = new QLineEdit(QString::number(codigo), parent);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TfrmDuplicFolha::TfrmDuplicFolha(int origem, int nova, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Duplicando Folha"));
    setModal(true);

    auto *aviso =
        new QLabel(QStringLiteral("A folha será duplicada e com exceção de seu código\n"
                                  "todos os seus dados, incluindo itens e valores, serão os mesmos.\n"
                                  "Acesse a folha e seus itens para fazer modificações."),
                   this);

    auto *form = new QFormLayout;
    addCaptionedRow(form, QStringLiteral("Código da folha duplicada"), numero(origem, this));
    addCaptionedRow(form, QStringLiteral("Código da nova folha"), numero(nova, this));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(aviso);
    layout->addLayout(form);
    layout->addLayout(botoes);
}

} // namespace kelm
