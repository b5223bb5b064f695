#pragma once

// "Isenção de IR por tipo de cadastro" (Ferramentas, administrators): one row per register type
// with its "Isento de IR" box; "Salvar" stores the boxes changed, each with its audit event.
#include <QDialog>
#include <QStringList>

class QTableWidget;

namespace kelm
{

class Interaction;
class TdmPrincipal;

class TfrmIsencaoIr : public QDialog
{
    Q_OBJECT

public:
    TfrmIsencaoIr(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

    QTableWidget *grade() const { return m_grade; }
    void salvar();
    // The types whose box differs from what is stored.
    QStringList alterados() const;
    void reject() override;

private:
    void carregar();

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QTableWidget *m_grade = nullptr;
};

// Administrators only: shows the refusal otherwise.
void abrirIsencaoIr(TdmPrincipal &dm, Interaction &ui, QWidget *parent);

} // namespace kelm
