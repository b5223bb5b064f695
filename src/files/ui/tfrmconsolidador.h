#pragma once

#include "files/consolidadorregistros.h"

#include <QList>
#include <QWidget>
#include <optional>

class QProgressBar;
class QStandardItemModel;
class QTableView;

namespace kelm
{

class ListSetup;

class Interaction;
class TdmPrincipal;

// Workspace window "Gerar Arquivo para o Consolidador": the sheets with their projects,
// and the export of the selected one into one file or several.
class TfrmConsolidador : public QWidget
{
    Q_OBJECT

public:
    TfrmConsolidador(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

    // Reloads the sheet list and selects its last row, as when the window opens.
    void atualizar();
    // The sheet and project of the selected row.
    std::optional<consolidador::FolhaProjeto> selecionada() const;

    // "Gerar Arquivo" and "Dividir Arquivo" with the number of files already known.
    void gerar(int arquivos);

Q_SIGNALS:
    // "Fechar": whoever opened the window gives the main commands back.
    void fechado();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void dividir();

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QList<consolidador::FolhaProjeto> m_folhas;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grade = nullptr;
    ListSetup *m_gradeConfigurada = nullptr;
    QProgressBar *m_progresso = nullptr;
};

} // namespace kelm
