#include "shell/ui/tfrmprimeirouso.h"

#include "common/interaction.h"
#include "db/database.h"
#include "migration/accessmigration.h"
#include "widgets/guarded.h"
#include "widgets/taborder.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelm
{

// Messages go on to the person; progress goes to the dialog's own bar, one table at a time.
class PrimeiroUsoProgress : public ForwardingInteraction
{
public:
    PrimeiroUsoProgress(TfrmPrimeiroUso &dialog, Interaction &ui)
        : ForwardingInteraction(ui)
        , m_dialog(dialog)
    {
    }
    void progressBegin(const QString &caption, int maximum) override
    {
        m_dialog.showProgress(caption, maximum);
    }
    void progressStep(int value) override { m_dialog.stepProgress(value); }
    void progressEnd() override {}

private:
    TfrmPrimeiroUso &m_dialog;
};

TfrmPrimeiroUso::TfrmPrimeiroUso(QString dataFolder, Interaction &ui, QWidget *parent)
    : QDialog(parent)
    , m_dataFolder(std::move(dataFolder))
    , m_ui(ui)
{
    setObjectName(QStringLiteral("frmPrimeiroUso"));
    setWindowTitle(QStringLiteral("KELM - Sistema de Pagamento"));
    auto *layout = new QVBoxLayout(this);

    auto *intro = new QLabel(QStringLiteral("Não há banco de dados na pasta de dados:"), this);
    auto *folder = new QLabel(QDir::toNativeSeparators(m_dataFolder), this);
    folder->setObjectName(QStringLiteral("pastaDados"));
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = folder->font();
    bold.setBold(true);
    folder->setFont(bold);
    layout->addWidget(intro);
    layout->addWidget(folder);

    m_create = new QPushButton(QStringLiteral("Criar um banco de dados novo"), this);
    m_bring = new QPushButton(QStringLiteral("Trazer o banco do sistema anterior (.mdb)…"), this);
    m_leave = new QPushButton(QStringLiteral("Sair"), this);
    m_continue = new QPushButton(QStringLiteral("Continuar"), this);
    m_continue->hide();

    auto *passwordLabel =
        new QLabel(QStringLiteral("Senha do banco do sistema anterior (em branco: a de sempre):"), this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(QStringLiteral("Senha do banco do sistema anterior"));
    passwordLabel->setBuddy(m_password);

    m_stage = new QLabel(this);
    m_stage->setObjectName(QStringLiteral("etapa"));
    m_progress = new QProgressBar(this);
    m_stage->hide();
    m_progress->hide();
    m_reportView = new QPlainTextEdit(this);
    m_reportView->setObjectName(QStringLiteral("relatorioMigracao"));
    m_reportView->setReadOnly(true);
    m_reportView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_reportView->setMinimumSize(640, 320);
    m_reportView->hide();

    layout->addWidget(m_create);
    layout->addSpacing(8);
    layout->addWidget(m_bring);
    layout->addWidget(passwordLabel);
    layout->addWidget(m_password);
    layout->addWidget(m_stage);
    layout->addWidget(m_progress);
    layout->addWidget(m_reportView);
    layout->addSpacing(8);
    layout->addWidget(m_continue);
    layout->addWidget(m_leave);
    orderTabsAsLaidOut(this);

    connect(m_create, &QPushButton::clicked, this, &TfrmPrimeiroUso::createNew);
    connect(m_bring, &QPushButton::clicked, this, &TfrmPrimeiroUso::bringOld);
    connect(m_leave, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_continue, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmPrimeiroUso::createNew()
{
    if (guarded(m_ui, [&] { Database::create(Database::pathInDataFolder(m_dataFolder)); })) {
        m_ui.information(QStringLiteral("Banco de dados criado. Entre como \"administrador\" com a senha em "
                                        "branco; uma senha nova será pedida."));
        accept();
    }
}

void TfrmPrimeiroUso::bringOld()
{
    const QString file =
        m_ui.chooseOpenFile(FileKind::MigracaoAccess, QStringLiteral("Banco de dados do sistema anterior"),
                            QStringLiteral("Banco de dados do Access (*.mdb *.accdb)"));
    if (file.isEmpty())
        return;
    const QString password = m_password->text().isEmpty() ? defaultAccessPassword() : m_password->text();
    m_create->setEnabled(false);
    m_bring->setEnabled(false);
    m_leave->setEnabled(false);
    PrimeiroUsoProgress progress(*this, m_ui);
    MigrationReport report;
    m_busy = true;
    const bool done = guarded(m_ui, [&] {
        report = migrateAccessDatabase(file, Database::pathInDataFolder(m_dataFolder), password, progress);
    });
    m_busy = false;
    m_leave->setEnabled(true);
    m_stage->hide();
    m_progress->hide();
    if (!done) {
        m_create->setEnabled(true);
        m_bring->setEnabled(true);
        return;
    }
    m_report = report.toText();
    m_reportView->setPlainText(m_report);
    m_reportView->show();
    m_create->hide();
    m_bring->hide();
    m_leave->hide();
    m_continue->show();
    m_continue->setDefault(true);
    m_continue->setFocus();
}

void TfrmPrimeiroUso::reject()
{
    if (!m_busy)
        QDialog::reject();
}

void TfrmPrimeiroUso::showProgress(const QString &caption, int maximum)
{
    m_stage->setText(caption);
    m_stage->show();
    m_progress->setRange(0, qMax(1, maximum));
    m_progress->setValue(0);
    m_progress->show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmPrimeiroUso::stepProgress(int value)
{
    m_progress->setValue(qMin(value, m_progress->maximum()));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace kelm
