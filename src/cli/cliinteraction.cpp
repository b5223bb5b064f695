#include "cli/cliinteraction.h"

#include <QTextStream>

namespace kelm
{

namespace
{

void writeErr(const QString &prefix, const QString &text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    QTextStream err(stderr);
    err << prefix << shown << Qt::endl;
}

} // namespace

CliInteraction::CliInteraction(bool assumeYes)
    : m_assumeYes(assumeYes)
{
}

void CliInteraction::error(const QString &text)
{
    writeErr(QStringLiteral("Erro: "), text);
}

void CliInteraction::information(const QString &text)
{
    writeErr(QString(), text);
}

void CliInteraction::warning(const QString &text)
{
    writeErr(QStringLiteral("Aviso: "), text);
}

void CliInteraction::plain(const QString &text)
{
    writeErr(QString(), text);
}

bool CliInteraction::confirm(const QString &text)
{
    writeErr(QString(), text + (m_assumeYes ? QStringLiteral(" Sim (--yes)")
                                            : QStringLiteral(" Não (use --yes para confirmar)")));
    return m_assumeYes;
}

QString CliInteraction::chooseSaveFile(FileKind, const QString &, const QString &proposedName,
                                       const QString &)
{
    return proposedName;
}

QString CliInteraction::chooseOpenFile(FileKind, const QString &, const QString &)
{
    return {};
}

void CliInteraction::preview(const Report &)
{
    writeErr(QStringLiteral("Aviso: "),
             QStringLiteral("a visualização de relatórios não existe na linha de comando; use --pdf."));
}

} // namespace kelm
