#include "widgets/widgetinteraction.h"

#include "widgets/reportpreviewdialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>

namespace kelm
{

namespace
{

// "\r" stands for a line break in the system's messages.
QString forDisplay(const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

QString title()
{
    return QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("KELM - Sistema de Pagamento")
                                                            : QApplication::applicationDisplayName();
}

} // namespace

WidgetInteraction::WidgetInteraction(QWidget *parent)
    : m_parent(parent)
{
}

WidgetInteraction::~WidgetInteraction()
{
    delete m_progress;
}

void WidgetInteraction::error(const QString &text)
{
    QMessageBox::critical(m_parent, title(), forDisplay(text));
}

void WidgetInteraction::information(const QString &text)
{
    QMessageBox::information(m_parent, title(), forDisplay(text));
}

void WidgetInteraction::warning(const QString &text)
{
    QMessageBox::warning(m_parent, title(), forDisplay(text));
}

void WidgetInteraction::plain(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, title(), forDisplay(text), QMessageBox::Ok, m_parent);
    box.exec();
}

bool WidgetInteraction::confirm(const QString &text)
{
    return QMessageBox::question(m_parent, title(), forDisplay(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

QString WidgetInteraction::chooseSaveFile(const QString &caption, const QString &proposedName,
                                          const QString &filter)
{
    return QFileDialog::getSaveFileName(m_parent, caption, proposedName, filter);
}

QString WidgetInteraction::chooseOpenFile(const QString &caption, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, QString(), filter);
}

void WidgetInteraction::preview(const Report &report)
{
    showReportPreview(report, m_parent);
}

void WidgetInteraction::progressBegin(const QString &caption, int maximum)
{
    delete m_progress;
    m_progress = new QProgressDialog(caption, QString(), 0, maximum, m_parent);
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(300);
}

void WidgetInteraction::progressStep(int value)
{
    if (m_progress)
        m_progress->setValue(value);
}

void WidgetInteraction::progressEnd()
{
    delete m_progress;
}

} // namespace kelm
