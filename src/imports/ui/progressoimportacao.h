#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace kelm
{

class ImportacaoPlanilha;

// The progress of an import run inside its window: a bar, "Linha N de M" and "Cancelar".
// Between rows it lets the window's events through (a few times a second), so the bar moves
// and the cancel button answers while the run goes on.
class ProgressoImportacao : public QWidget
{
    Q_OBJECT

public:
    ProgressoImportacao(ImportacaoPlanilha &dados, QWidget *parent = nullptr);

    void iniciar(int totalLinhas);
    // After row `linha` (from 0).
    void linhaTerminada(int linha);
    void terminar();
    bool emAndamento() const { return m_emAndamento; }

private:
    ImportacaoPlanilha &m_dados;
    QProgressBar *m_barra = nullptr;
    QLabel *m_texto = nullptr;
    QPushButton *m_cancelar = nullptr;
    QElapsedTimer m_relogio;
    int m_total = 0;
    bool m_emAndamento = false;
};

} // namespace kelm
