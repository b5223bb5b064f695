#pragma once

#include "imports/importaitensfolha.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStandardItemModel;

namespace kelm
{

class ProgressoImportacao;

// "IMPORTAR PARA FOLHA DE PAGAMENTO": fills one payroll sheet from a spreadsheet of names, CPFs
// and amounts. The rules are the data module's; the window shows the target sheet, the
// spreadsheet and the error list. Opened modally, for the sheet current in the sheet list.
class TfrmImportarPessoaFolhaPagamento : public QDialog
{
    Q_OBJECT

public:
    TfrmImportarPessoaFolhaPagamento(TdmPrincipal &dm, Interaction &ui, int codFolha,
                                     QWidget *parent = nullptr);
    ~TfrmImportarPessoaFolhaPagamento() override;

private:
    void escolherExcel();
    void fecharPlanilha();
    void validarImportar();
    void reject() override;

    Interaction &m_ui;
    std::unique_ptr<TdmImportarPessoaFolhaPagamento> m_dados;

    QLineEdit *m_caminho = nullptr;
    QStandardItemModel *m_modelo = nullptr;
    QListWidget *m_erros = nullptr;
    QLabel *m_total = nullptr;
    QCheckBox *m_confirmar = nullptr;
    ProgressoImportacao *m_progresso = nullptr;
    QList<QPushButton *> m_botoes; // disabled while a run goes on
};

} // namespace kelm
