#pragma once

#include "reports/report.h"
#include "session/accesspolicy.h"

#include <QCommandLineOption>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The reports the command line can produce, by name. A report joins by adding one entry
// to the list in reportregistry.cpp: its name, a line of description, its own options and
// the builder that turns those options into a Report.
namespace kelm
{

class TdmPrincipal;

// An option value the report cannot use (the command line leaves with "bad input").
class ReportInputError : public ReportError
{
public:
    using ReportError::ReportError;
};

// The values of a report's own options, by option name (without dashes).
class ReportArguments
{
public:
    explicit ReportArguments(QHash<QString, QString> values = {});

    bool isSet(const QString &option) const { return m_values.contains(option); }
    QString value(const QString &option) const { return m_values.value(option); }
    // A date typed "dd/mm/aaaa"; nothing when the option is absent. Throws
    // ReportInputError for a date that does not exist.
    std::optional<QDate> date(const QString &option) const;

private:
    QHash<QString, QString> m_values;
};

struct ReportDefinition {
    QString name;
    QString description;
    QList<QCommandLineOption> options;
    // Checked against the access level of whoever asks, as the desktop command does.
    std::optional<GuardedOperation> access;
    // Reads the database and lays out the report; throws ReportInputError for bad option
    // values and ReportError when there is nothing to print.
    std::function<Report(TdmPrincipal &, const ReportArguments &)> build;
};

const QList<ReportDefinition> &reportDefinitions();
// nullptr for an unknown name.
const ReportDefinition *findReportDefinition(const QString &name);

} // namespace kelm
