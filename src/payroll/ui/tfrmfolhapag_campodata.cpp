#include "payroll/ui/tfrmfolhapag_campodata.h"

#include "util/dates.h"
#include "widgets/typingguard.h"

#include <algorithm>

namespace kelm
{

namespace
{

bool semDigitos(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

} // namespace

CampoData::CampoData(std::function<QDate()> hoje, QWidget *parent)
    : QLineEdit(parent)
    , m_hoje(std::move(hoje))
{
    setEntryMask(this, QStringLiteral("99/99/9999;_"));
    connect(this, &QLineEdit::editingFinished, this, &CampoData::normalizar);
}

QDate CampoData::date() const
{
    if (semDigitos(text()))
        return {};
    const std::optional<QDate> typed = dates::parseDisplayDate(text());
    if (typed)
        return *typed;
    return m_hoje ? m_hoje() : QDate();
}

void CampoData::setDate(const QDate &date)
{
    if (date.isValid())
        setText(dates::toDisplay(date));
    else
        clear();
}

void CampoData::normalizar()
{
    if (semDigitos(text()) || !m_hoje)
        return;
    // Typing already marked the change; this only shows the date that will be kept.
    const QString shown = dates::toDisplay(date());
    if (shown != text())
        setText(shown);
}

} // namespace kelm
