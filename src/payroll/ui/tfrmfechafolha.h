#pragma once

// "Registrar pagamento / Fechar folha": the definitive payment and liquidation dates of a
// sheet (its planned dates offered, typed as every date), confirmed by name, for administrators.
#include <QDate>
#include <QDialog>
#include <optional>

namespace kelm
{

class CampoData;
class Interaction;
class TdmPrincipal;

class TfrmFechaFolha : public QDialog
{
    Q_OBJECT

public:
    TfrmFechaFolha(TdmPrincipal &dm, Interaction &ui, int codFolha, QWidget *parent = nullptr);

    void accept() override;

private:
    // The date of the field, or a message naming it and the focus there.
    std::optional<QDate> dataDigitada(CampoData *campo, const QString &nome);

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    int m_codFolha;
    QString m_nomeFolha;
    CampoData *m_pagamento = nullptr;
    CampoData *m_liquidacao = nullptr;
};

// Asks the dates and closes the sheet. True when closed.
bool fecharFolha(TdmPrincipal &dm, Interaction &ui, int codFolha, QWidget *parent);

} // namespace kelm
