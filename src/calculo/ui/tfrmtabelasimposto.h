#pragma once

// "Tabelas de INSS e IR" (Ferramentas, administrators): the rows of INSS, IR, FaixaIR and
// the IR parameters by validity date. Each page lists its rows in a grid that is typed into
// directly; "Salvar" stores the current row (the brackets of its date, on the brackets page)
// after the core's checks, "Excluir" removes it.
#include <QDialog>
#include <QList>

class QTableWidget;
class QTabWidget;

namespace kelm
{

class ListSetup;

class Interaction;
class TdmPrincipal;

class TfrmTabelasImposto : public QDialog
{
    Q_OBJECT

public:
    TfrmTabelasImposto(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

    enum Pagina { Inss, Ir, Faixas, Parametros };
    QTableWidget *grade(Pagina pagina) const { return m_grades.at(pagina); }
    void selecionarPagina(Pagina pagina);

    void adicionar();
    void salvar();
    void excluir();

private:
    Pagina paginaAtual() const;
    void carregar();
    void carregarPagina(Pagina pagina);

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QTabWidget *m_abas = nullptr;
    QList<QTableWidget *> m_grades;
    QList<ListSetup *> m_listas;
};

// Administrators only: shows the refusal otherwise.
void abrirTabelasImposto(TdmPrincipal &dm, Interaction &ui, QWidget *parent);

} // namespace kelm
