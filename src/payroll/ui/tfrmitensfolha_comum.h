#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kelm
{

struct CabecalhoFolha;
class ListSetup;

// What both item pages show of the sheet above their grids: name, creation date, payment
// date and number, read-only.
QWidget *criarCabecalhoFolha(const CabecalhoFolha &folha, QWidget *parent);

// A read-only grid with whole-row selection, named for assistive tools and tests.
QTableWidget *criarGrade(const QString &nome, const QStringList &colunas, QWidget *parent);
// Fills one row of `grade` with `celulas`.
void preencherLinha(QTableWidget *grade, int linha, const QStringList &celulas);
// Makes the row whose first column is `cpf` current; false when there is none. A row the
// filter of `lista` hides is shown by emptying the filter.
bool selecionarCpf(QTableWidget *grade, const QString &cpf, ListSetup *lista = nullptr);
// The first column of the current row (when shown), or empty.
QString cpfAtual(const QTableWidget *grade);

// An amount field of the item windows: digits and a comma with decimals, nothing else, so
// that lerValorDigitado always reads what it holds.
void aceitarSomenteValores(QLineEdit *campo);

// The search box of the item pages: a label that toggles between "Nome:" and "CPF:" when
// clicked, and a box that takes a name or a CPF in the mask 999.999.999-99. Enter asks for
// the search; leaving the box clears it.
class CaixaBuscaItens : public QWidget
{
    Q_OBJECT

public:
    enum class Modo { Nome, Cpf };

    CaixaBuscaItens(const QString &nomeAcessivel, const QString &dicaCpf, QWidget *parent = nullptr);

    Modo modo() const { return m_modo; }
    QLineEdit *caixa() const { return m_caixa; }

Q_SIGNALS:
    void buscar(kelm::CaixaBuscaItens::Modo modo, const QString &texto);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void alternar();

    Modo m_modo = Modo::Nome;
    QString m_dicaCpf;
    QPushButton *m_rotulo = nullptr;
    QLineEdit *m_caixa = nullptr;
};

} // namespace kelm
