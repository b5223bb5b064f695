#pragma once

// "Tabelas de INSS e IR" (Ferramentas, administrators): the rows of INSS, IR, FaixaIR and
// the IR parameters by validity date. Each page lists its rows in a grid that is typed into
// directly; "Salvar" stores every row typed or changed since the tables were read, on every
// page (on the brackets page, all the brackets of a changed row's date), after the core's
// checks; "Excluir" removes the current row. Closing with rows not stored asks first.
#include <QDialog>
#include <QList>
#include <QStringList>

class QTableWidget;
class QTabWidget;

namespace kelm::calculo
{
class TabelasImposto;
}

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
    void reject() override;

    // The rows typed or changed and not stored yet, as "INSS: linha 4".
    QStringList linhasPendentes() const;

private:
    Pagina paginaAtual() const;
    void carregar();
    void carregarPagina(Pagina pagina);
    // Stores the changed rows of `pagina`; `linhaErro` follows the row being stored, so that
    // a refusal can point at it. False when nothing on the page needed storing.
    bool gravarPagina(calculo::TabelasImposto &tabelas, Pagina pagina, int &linhaErro);

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    QTabWidget *m_abas = nullptr;
    QList<QTableWidget *> m_grades;
    QList<ListSetup *> m_listas;
};

// Administrators only: shows the refusal otherwise.
void abrirTabelasImposto(TdmPrincipal &dm, Interaction &ui, QWidget *parent);

} // namespace kelm
