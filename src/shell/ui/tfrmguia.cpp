#include "shell/ui/tfrmguia.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace kelm
{

TfrmGuia::TfrmGuia(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGuia"));
    setWindowTitle(QStringLiteral("Guia do usuário"));
    // Beside the window it explains, not in its way.
    setModal(false);
    m_texto = new QTextBrowser(this);
    m_texto->setObjectName(QStringLiteral("guia"));
    m_texto->setAccessibleName(QStringLiteral("Guia do usuário"));
    m_texto->setOpenExternalLinks(true);

    auto *voltar = new QPushButton(QStringLiteral("&Voltar"), this);
    auto *avancar = new QPushButton(QStringLiteral("&Avançar"), this);
    auto *inicio = new QPushButton(QStringLiteral("&Início"), this);
    auto *fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    for (QPushButton *botao : {voltar, avancar, inicio, fechar})
        botao->setAutoDefault(false);
    voltar->setEnabled(false);
    avancar->setEnabled(false);
    connect(voltar, &QPushButton::clicked, m_texto, &QTextBrowser::backward);
    connect(avancar, &QPushButton::clicked, m_texto, &QTextBrowser::forward);
    connect(m_texto, &QTextBrowser::backwardAvailable, voltar, &QPushButton::setEnabled);
    connect(m_texto, &QTextBrowser::forwardAvailable, avancar, &QPushButton::setEnabled);
    connect(inicio, &QPushButton::clicked, this, [this] {
        const QUrl atual = m_texto->source();
        m_texto->setSource(atual.resolved(QUrl(atual.fileName().endsWith(QStringLiteral(".md"))
                                                   ? QStringLiteral("index.md")
                                                   : QStringLiteral("index.html"))));
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::close);

    auto *botoes = new QHBoxLayout;
    for (QPushButton *botao : {voltar, avancar, inicio})
        botoes->addWidget(botao);
    botoes->addStretch();
    botoes->addWidget(fechar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_texto, 1);
    layout->addLayout(botoes);
    resize(760, 560);
}

void TfrmGuia::mostrar(const QString &pagina)
{
    m_texto->setSource(QUrl::fromLocalFile(pagina));
    show();
    raise();
    activateWindow();
}

} // namespace kelm
