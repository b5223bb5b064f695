#include "imports/ui/progressoimportacao.h"

#include "imports/importacaoplanilha.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kelm
{

namespace
{

// Often enough for the bar to move, rarely enough to cost nothing next to the rows.
constexpr qint64 IntervaloMs = 100;

} // namespace

ProgressoImportacao::ProgressoImportacao(ImportacaoPlanilha &dados, QWidget *parent)
    : QWidget(parent)
    , m_dados(dados)
{
    m_barra = new QProgressBar(this);
    m_barra->setAccessibleName(QStringLiteral("Progresso"));
    m_texto = new QLabel(this);
    m_texto->setAccessibleName(QStringLiteral("Linha"));
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancelar->setAutoDefault(false);
    connect(m_cancelar, &QPushButton::clicked, this, [this] {
        m_cancelar->setEnabled(false);
        m_dados.cancelar();
    });
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_barra, 1);
    layout->addWidget(m_texto);
    layout->addWidget(m_cancelar);
    hide();
}

void ProgressoImportacao::iniciar(int totalLinhas)
{
    m_total = totalLinhas;
    m_emAndamento = true;
    m_barra->setRange(0, std::max(totalLinhas, 1));
    m_barra->setValue(0);
    m_texto->setText(QStringLiteral("Linha 0 de %1").arg(totalLinhas));
    m_cancelar->setEnabled(true);
    show();
    m_relogio.start();
}

void ProgressoImportacao::linhaTerminada(int linha)
{
    // The last row always shows: the run's final message is read over a full bar.
    const bool ultima = linha + 1 >= m_total;
    if (linha > 0 && !ultima && m_relogio.elapsed() < IntervaloMs)
        return;
    m_relogio.restart();
    m_barra->setValue(std::min(linha + 1, m_barra->maximum()));
    m_texto->setText(QStringLiteral("Linha %1 de %2").arg(linha + 1).arg(m_total));
    QCoreApplication::processEvents();
}

void ProgressoImportacao::terminar()
{
    m_emAndamento = false;
    hide();
}

} // namespace kelm
