#include "files/ui/tfrmgfip.h"

#include "common/interaction.h"
#include "reports/gfipgeracao.h"
#include "reports/report.h"
#include "reports/reportformats.h"
#include "widgets/guarded.h"
#include "widgets/windowkeys.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

const QString GerarCaption = QStringLiteral("Gerar Arquivo");
constexpr int PrimeiroAno = 2002;

} // namespace

TfrmGfip::TfrmGfip(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_ui(ui)
{
    setWindowTitle(QStringLiteral("Informe a competência para a GFIP"));
    setGuidePage(this, QStringLiteral("arquivos"));
    setModal(true);

    const QDate hoje = QDate::currentDate();
    auto *box = new QGroupBox(QStringLiteral("Competência da GFIP"), this);
    auto *form = new QFormLayout(box);
    m_mes = new QComboBox(box);
    m_mes->setObjectName(QStringLiteral("cmbMes"));
    m_mes->setAccessibleName(QStringLiteral("Mês"));
    for (int mes = 1; mes <= 12; ++mes)
        m_mes->addItem(formats::monthName(mes), mes);
    m_mes->setCurrentIndex(hoje.month() - 1);
    m_ano = new QComboBox(box);
    m_ano->setObjectName(QStringLiteral("cmbAno"));
    m_ano->setAccessibleName(QStringLiteral("Ano"));
    // Typing is allowed: a year after the list's last one is still accepted.
    m_ano->setEditable(true);
    for (int ano = PrimeiroAno; ano <= std::max(hoje.year(), PrimeiroAno); ++ano)
        m_ano->addItem(QString::number(ano));
    m_ano->setCurrentIndex(m_ano->count() - 1);
    form->addRow(QStringLiteral("Mês"), m_mes);
    form->addRow(QStringLiteral("Ano"), m_ano);

    auto *texto = new QPlainTextEdit(this);
    texto->setReadOnly(true);
    texto->setPlainText(
        QStringLiteral("Este assistente irá criar um arquivo texto no \n"
                       "leiaute GFIP para entrega na XGP.\n"
                       "\n"
                       "Digite o mês e o ano da competência e clique em \"%1\" para prosseguir.")
            .arg(GerarCaption));

    auto *gerar = new QPushButton(GerarCaption, this);
    gerar->setDefault(true);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    connect(gerar, &QPushButton::clicked, this, &TfrmGfip::gerarArquivo);
    connect(cancelar, &QPushButton::clicked, this, &TfrmGfip::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(gerar);
    buttons->addWidget(cancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addWidget(texto);
    layout->addLayout(buttons);
}

std::optional<GfipCompetencia> TfrmGfip::competencia() const
{
    bool ok = false;
    const int ano = m_ano->currentText().trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return GfipCompetencia::from(m_mes->currentData().toInt(), ano);
}

void TfrmGfip::gerarArquivo()
{
    const auto escolhida = competencia();
    if (!escolhida) {
        m_ui.error(MsgGfipCompetenciaInvalida);
        return;
    }
    accept();
    guarded(m_ui, [&] { gerarGfip(m_dm, m_ui, *escolhida); });
}

void TfrmGfip::reject()
{
    QDialog::reject();
    m_ui.error(MsgGfipCanceladaUsuario);
}

} // namespace kelm
