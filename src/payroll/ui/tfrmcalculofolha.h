#pragma once

// "Calcular retenções": the memória de cálculo of an open sheet, printable, and the
// confirmation that writes it.
#include <QDialog>

class QPlainTextEdit;

namespace kelm
{

class Interaction;
class TdmPrincipal;

namespace calculo
{
struct MemoriaCalculo;
}

class TfrmCalculoFolha : public QDialog
{
    Q_OBJECT

public:
    TfrmCalculoFolha(TdmPrincipal &dm, Interaction &ui, const calculo::MemoriaCalculo &memoria,
                     QWidget *parent = nullptr);

private:
    void imprimir();

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    const calculo::MemoriaCalculo &m_memoria;
};

// Computes the sheet, shows the preview and, when confirmed, writes it. True when written.
bool calcularRetencoes(TdmPrincipal &dm, Interaction &ui, int codFolha, QWidget *parent);

} // namespace kelm
