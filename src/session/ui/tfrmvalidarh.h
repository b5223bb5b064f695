#pragma once

#include <QDialog>

class QCheckBox;

namespace kelm
{

class Interaction;
class TdmPrincipal;

// Modal window "Validação da Pessoa no RH": turns the check against the HR database off
// and on. Open for every user.
class TfrmValidaRh : public QDialog
{
    Q_OBJECT

public:
    TfrmValidaRh(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

private:
    void salvar();

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QCheckBox *m_impedir = nullptr;
};

} // namespace kelm
