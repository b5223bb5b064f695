#pragma once

#include "imports/importacadastropessoal.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStandardItemModel;
class QPushButton;
class QTableView;

namespace kelm
{

class ProgressoImportacao;

// Accessible names of the widgets that have no caption of their own.
inline const QString NomeCaminhoPlanilha = QStringLiteral("Local:");
inline const QString NomeGradePlanilha = QStringLiteral("Planilha");
inline const QString NomeListaTipos = QStringLiteral("Selecione o Tipo de Cadastro");
inline const QString NomeTipoSelecionado = QStringLiteral("Tipo de Cadastro Selecionado:");
inline const QString NomeListaErros = QStringLiteral("Erros");
inline const QString NomeTotalErros = QStringLiteral("Total:");
inline const QString NomeBotaoAjuda = QStringLiteral("Ajuda");

// "IMPORTAR CADASTRO PESSOAL": choose a workbook and one register type, then validate or
// import its rows. The rules are the data module's; the window shows the spreadsheet, the
// type list and the error list. Opened modally by the personnel window's "Importar".
class TfrmImportarCadastroPessoal : public QDialog
{
    Q_OBJECT

public:
    TfrmImportarCadastroPessoal(TdmPrincipal &dm, HrDirectory &hr, Interaction &ui,
                                QWidget *parent = nullptr);
    ~TfrmImportarCadastroPessoal() override;

private:
    void escolherExcel();
    void fecharPlanilha();
    void tipoClicado(QListWidgetItem *item);
    void validarImportar();
    void mostrarAjuda();
    void mostrarErros(const QStringList &erros, int total);
    void reject() override;
    void showEvent(QShowEvent *event) override;

    Interaction &m_ui;
    bool m_aberta = false;
    std::unique_ptr<TdmImportarCadastroPessoal> m_dados;

    QLineEdit *m_caminho = nullptr;
    QStandardItemModel *m_modelo = nullptr;
    QTableView *m_grade = nullptr;
    QListWidget *m_tipos = nullptr;
    QLineEdit *m_tipoSelecionado = nullptr;
    QListWidget *m_erros = nullptr;
    QLabel *m_total = nullptr;
    QCheckBox *m_confirmar = nullptr;
    ProgressoImportacao *m_progresso = nullptr;
    QList<QPushButton *> m_botoes; // disabled while a run goes on
    QPointer<QDialog> m_ajuda;
};

} // namespace kelm
