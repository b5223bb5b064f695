#pragma once

#include <QDialog>

class QComboBox;
class QHBoxLayout;
class QLineEdit;

namespace kelm
{

class Interaction;
class TdmPrincipal;

// "Forneça os parâmetros" with a CPF and a base year: the income statement of one CPF or
// its yearly payments. "OK" checks the fields (the dialog stays open on a refusal, with the
// focus on the field), closes and prints.
class TfrmParametrosCpfAno : public QDialog
{
    Q_OBJECT

public:
    enum class Relatorio { RendimentosCpf, PagamentosCpf };

    TfrmParametrosCpfAno(TdmPrincipal &dm, Interaction &ui, Relatorio relatorio, QWidget *parent = nullptr);

    // The CPF's digits, without the mask's dots and dash.
    QString cpf() const;
    QString ano() const;

public Q_SLOTS:
    void ok();

private:
    TdmPrincipal &m_dm;
    Interaction &m_ui;
    Relatorio m_relatorio;
    QLineEdit *m_cpf = nullptr;
    QLineEdit *m_ano = nullptr;
};

// "Comprovante para Imposto de Renda": the statements of everybody paid in a base year.
// "OK" prints and leaves the dialog open for another year; "Cancelar" closes it.
class TfrmComprovanteIr : public QDialog
{
    Q_OBJECT

public:
    TfrmComprovanteIr(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

public Q_SLOTS:
    void ok();

private:
    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QComboBox *m_ano = nullptr;
};

// "Folhas por Projeto": the closed sheets of one project in a year.
class TfrmFolhasProjeto : public QDialog
{
    Q_OBJECT

public:
    TfrmFolhasProjeto(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

public Q_SLOTS:
    void ok();

private:
    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QComboBox *m_projeto = nullptr;
    QLineEdit *m_codigo = nullptr;
    QLineEdit *m_ano = nullptr;
};

// "Forneça os parâmetros" with only the reference year: every closed sheet of the year.
class TfrmParametrosAno : public QDialog
{
    Q_OBJECT

public:
    TfrmParametrosAno(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

public Q_SLOTS:
    void ok();

private:
    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QLineEdit *m_ano = nullptr;
};

} // namespace kelm
