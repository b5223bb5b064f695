#pragma once

// "Registrar pagamento / Fechar folha": the definitive payment and liquidation dates of a
// sheet (its planned dates offered), for administrators.
#include <QDialog>

class QDateEdit;

namespace kelm
{

class Interaction;
class TdmPrincipal;

class TfrmFechaFolha : public QDialog
{
    Q_OBJECT

public:
    TfrmFechaFolha(TdmPrincipal &dm, Interaction &ui, int codFolha, QWidget *parent = nullptr);

    void accept() override;

private:
    TdmPrincipal &m_dm;
    Interaction &m_ui;
    int m_codFolha;
    QDateEdit *m_pagamento = nullptr;
    QDateEdit *m_liquidacao = nullptr;
};

// Asks the dates and closes the sheet. True when closed.
bool fecharFolha(TdmPrincipal &dm, Interaction &ui, int codFolha, QWidget *parent);

} // namespace kelm
