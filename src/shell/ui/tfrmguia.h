#pragma once

// "Guia do usuário": the user guide read inside the program, so that it opens on any desktop,
// with or without a web browser. It renders the installed HTML guide (or, in a source tree,
// its Markdown pages); links between pages stay inside, links to the web go to the browser.
#include <QDialog>

class QTextBrowser;

namespace kelm
{

class TfrmGuia : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmGuia(QWidget *parent = nullptr);

    // Shows the page (a file of the guide) and brings the window to the front.
    void mostrar(const QString &pagina);

private:
    QTextBrowser *m_texto = nullptr;
};

} // namespace kelm
