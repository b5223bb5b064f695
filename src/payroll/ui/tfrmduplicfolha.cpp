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

const QStringList &TfrmDuplicFolha::oQueECopiado()
{
    // A duplicate starts next month's sheet: the amounts travel, the process, month, dates and
    // project are the new month's to fill, and the withholdings are calculated again.
    static const QStringList linhas{
        QStringLiteral("Copiados da folha: nome, descrição e fonte pagadora."),
        QStringLiteral("Começam de novo na nova folha: o processo (zeros, a digitar), o mês referência (a "
                       "escolher), as datas de criação, inicial, final, de pagamento e de liquidação (a data de "
                       "hoje) e o projeto (nenhum, a associar); a folha fica aberta, sem datas definitivas de "
                       "pagamento e de liquidação."),
        QStringLiteral("Copiados de cada item: a pessoa, o valor bruto, a função com quantidade e valor "
                       "unitário, as faltas e seu desconto, os descontos sindical, de previdência e outros, a "
                       "base e o desconto do IR, a base e o desconto da pensão, a dedução por dependentes, o "
                       "INSS da organização e o líquido."),
        QStringLiteral("Do cadastro atual de cada pessoa: tipo de cadastro, forma de pagamento, dados bancários "
                       "(zerados no pagamento por ordem), número de dependentes e auxílio-alimentação."),
        QStringLiteral("Em branco em cada item: o desconto de INSS, o INSS recebido de outras fontes, o INSS "
                       "devolvido, a data de liquidação e a marca do arquivo de pagamento; a data de pagamento "
                       "é a de hoje."),
        QStringLiteral("Não são copiados: os itens de pessoas que não estão mais no cadastro pessoal e os "
                       "projetos da folha. Calcule as retenções da nova folha antes de pagá-la."),
    };
    return linhas;
}

TfrmDuplicFolha::TfrmDuplicFolha(int origem, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Duplicando Folha"));
    setModal(true);

    auto *aviso = new QLabel(QStringLiteral("A folha será copiada numa folha nova, com código próprio.\n"
                                            "Acesse a nova folha e seus itens para fazer modificações."),
                             this);

    auto *form = new QFormLayout;
    auto *numero = new QLineEdit(QString::number(origem), this);
    numero->setReadOnly(true);
    addCaptionedRow(form, QStringLiteral("Código da folha duplicada"), numero);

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
    for (const QString &linha : oQueECopiado()) {
        auto *texto = new QLabel(linha, this);
        texto->setWordWrap(true);
        layout->addWidget(texto);
    }
    layout->addLayout(botoes);
    // Wide enough for the account to read in a few lines.
    setMinimumWidth(560);
}

} // namespace kelm
