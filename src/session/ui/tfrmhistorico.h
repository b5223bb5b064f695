#pragma once

#include "session/audittrail.h"

#include <QDate>
#include <QWidget>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace kelm
{

class ListSetup;

class Interaction;
class TdmPrincipal;

// Workspace window "HISTÓRICO DE OPERAÇÕES": reads and filters the audit trail. The purge
// offer and the access check belong to whoever opens it.
class TfrmHistorico : public QWidget
{
    Q_OBJECT

public:
    TfrmHistorico(TdmPrincipal &dm, Interaction &ui, QWidget *parent = nullptr);

Q_SIGNALS:
    // "Imprimir": the dates of the ticked filter, or none for the whole history.
    void printRequested(std::optional<QDate> from, std::optional<QDate> to);

private:
    QToolButton *addTodayButton(QDateEdit *edit, const QString &caption);
    void filtrar();
    void habilitarFiltro(bool ativo);
    void mostrar(const QList<AuditEvent> &events);
    void mostrarDetalhe(int row);
    QDate hoje() const;

    TdmPrincipal &m_dm;
    Interaction &m_ui;
    AuditTrail m_trail;
    QStandardItemModel *m_model = nullptr;
    ListSetup *m_gradeConfigurada = nullptr;
    QTableView *m_grade = nullptr;
    QLineEdit *m_data = nullptr;
    QLineEdit *m_usuario = nullptr;
    QPlainTextEdit *m_evento = nullptr;
    QCheckBox *m_habilitarFiltro = nullptr;
    QDateEdit *m_dataInicial = nullptr;
    QDateEdit *m_dataFinal = nullptr;
    QToolButton *m_hojeInicial = nullptr;
    QToolButton *m_hojeFinal = nullptr;
    QPushButton *m_filtrar = nullptr;
};

} // namespace kelm
