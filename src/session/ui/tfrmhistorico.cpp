#include "session/ui/tfrmhistorico.h"

#include "common/interaction.h"
#include "session/tdmprincipal.h"
#include "widgets/fieldsupport.h"
#include "widgets/guarded.h"
#include "widgets/listsetup.h"
#include "widgets/mdichild.h"
#include "widgets/windowkeys.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelm
{

namespace
{

const QString FormatoDataHora = QStringLiteral("dd/MM/yyyy HH:mm:ss");

enum Coluna { ColunaData, ColunaEvento, ColunaUsuario };

QLabel *buddyLabel(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(field);
    field->setAccessibleName(caption);
    return label;
}

} // namespace

TfrmHistorico::TfrmHistorico(TdmPrincipal &dm, Interaction &ui, QWidget *parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_ui(ui)
    , m_trail(dm)
{
    setWindowTitle(QStringLiteral("HISTÓRICO DE OPERAÇÕES"));

    m_model = new QStandardItemModel(0, 3, this);
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("Data"), QStringLiteral("Evento"), QStringLiteral("Usuário")});
    m_grade = new QTableView(this);
    m_grade->setAccessibleName(QStringLiteral("Grade de Eventos"));
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->verticalHeader()->hide();
    m_gradeConfigurada = ListSetup::install(m_grade, m_model, QStringLiteral("historico"),
                                            {{SortAs::Date, SortAs::Text, SortAs::Text}, ColunaEvento});
    connect(m_gradeConfigurada, &ListSetup::currentDataRowChanged, this, &TfrmHistorico::mostrarDetalhe);

    auto *detalhe = new QGroupBox(this);
    m_data = new QLineEdit(detalhe);
    m_usuario = new QLineEdit(detalhe);
    m_evento = new QPlainTextEdit(detalhe);
    m_data->setReadOnly(true);
    m_usuario->setReadOnly(true);
    m_evento->setReadOnly(true);
    // Long events wrap; the box is for reading them whole.
    m_evento->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_evento->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_evento->setMaximumHeight(m_evento->fontMetrics().lineSpacing() * 5);
    auto *detalheForm = new QFormLayout(detalhe);
    addCaptionedRow(detalheForm, QStringLiteral("Data"), m_data);
    addCaptionedRow(detalheForm, QStringLiteral("Usuário"), m_usuario);
    addCaptionedRow(detalheForm, QStringLiteral("Evento"), m_evento);

    m_habilitarFiltro = new QCheckBox(QStringLiteral("Habilitar o filtro"), this);
    m_dataInicial = new QDateEdit(this);
    m_dataFinal = new QDateEdit(this);
    m_hojeInicial = addTodayButton(m_dataInicial, QStringLiteral("Data inicial"));
    m_hojeFinal = addTodayButton(m_dataFinal, QStringLiteral("Data final"));
    m_filtrar = new QPushButton(QStringLiteral("Filtrar"), this);
    connect(m_habilitarFiltro, &QCheckBox::toggled, this, [this](bool ativo) {
        habilitarFiltro(ativo);
        // Clearing the box brings the whole history back; ticking it waits for "Filtrar".
        if (!ativo)
            filtrar();
    });
    connect(m_filtrar, &QPushButton::clicked, this, &TfrmHistorico::filtrar);

    auto *imprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    connect(imprimir, &QPushButton::clicked, this, [this] {
        if (m_habilitarFiltro->isChecked())
            Q_EMIT printRequested(m_dataInicial->date(), m_dataFinal->date());
        else
            Q_EMIT printRequested(std::nullopt, std::nullopt);
    });
    auto *fechar = new QPushButton(QStringLiteral("Fechar"), this);
    connect(fechar, &QPushButton::clicked, this, [this] { closeMdiChild(this); });

    auto *filtro = new QHBoxLayout;
    filtro->addWidget(m_habilitarFiltro);
    filtro->addSpacing(12);
    filtro->addWidget(buddyLabel(QStringLiteral("Data inicial"), m_dataInicial, this));
    filtro->addWidget(m_dataInicial);
    filtro->addWidget(m_hojeInicial);
    filtro->addWidget(buddyLabel(QStringLiteral("Data final"), m_dataFinal, this));
    filtro->addWidget(m_dataFinal);
    filtro->addWidget(m_hojeFinal);
    filtro->addWidget(m_filtrar);
    filtro->addStretch();
    filtro->addWidget(imprimir);
    filtro->addWidget(fechar);

    QLineEdit *caixaFiltro = m_gradeConfigurada->filterBox(this);
    addFindShortcut(this, caixaFiltro);
    addPrintShortcut(this, imprimir);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caixaFiltro);
    layout->addWidget(m_grade, 1);
    layout->addWidget(detalhe);
    layout->addLayout(filtro);

    const QDate today = hoje();
    m_dataInicial->setDate(today);
    m_dataFinal->setDate(today);
    habilitarFiltro(false);
    guarded(m_ui, [&] { mostrar(m_trail.all()); });
}

QToolButton *TfrmHistorico::addTodayButton(QDateEdit *edit, const QString &caption)
{
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    auto *button = new QToolButton(this);
    button->setText(QStringLiteral("Hoje"));
    button->setAccessibleName(QStringLiteral("Hoje (%1)").arg(caption));
    setHint(button, QStringLiteral("Data de hoje"));
    connect(button, &QToolButton::clicked, edit, [this, edit] { edit->setDate(hoje()); });
    return button;
}

QDate TfrmHistorico::hoje() const
{
    // Events are stamped by the database clock, so "today" is that clock's day.
    return m_dm.AgoraBanco().date();
}

void TfrmHistorico::habilitarFiltro(bool ativo)
{
    const std::initializer_list<QWidget *> campos{m_dataInicial, m_dataFinal, m_hojeInicial, m_hojeFinal,
                                                  m_filtrar};
    for (QWidget *w : campos)
        w->setEnabled(ativo);
}

void TfrmHistorico::filtrar()
{
    guarded(m_ui, [&] {
        if (m_habilitarFiltro->isChecked())
            mostrar(m_trail.between(m_dataInicial->date(), m_dataFinal->date()));
        else
            mostrar(m_trail.all());
    });
}

void TfrmHistorico::mostrar(const QList<AuditEvent> &events)
{
    m_model->removeRows(0, m_model->rowCount());
    for (const AuditEvent &event : events) {
        QList<QStandardItem *> row{new QStandardItem(event.data.toString(FormatoDataHora)),
                                   new QStandardItem(event.evento), new QStandardItem(event.usuario)};
        for (QStandardItem *item : row)
            item->setEditable(false);
        m_model->appendRow(row);
    }
    m_gradeConfigurada->rowsFilled();
    // The first event as the grid shows them.
    m_gradeConfigurada->selectDataRow(m_gradeConfigurada->dataRow(0));
}

void TfrmHistorico::mostrarDetalhe(int row)
{
    const bool valid = row >= 0 && row < m_model->rowCount();
    m_data->setText(valid ? m_model->item(row, ColunaData)->text() : QString());
    m_usuario->setText(valid ? m_model->item(row, ColunaUsuario)->text() : QString());
    m_evento->setPlainText(valid ? m_model->item(row, ColunaEvento)->text() : QString());
}

} // namespace kelm
