#pragma once

#include "pdftext.h"
#include "reports/reportrenderer.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A report rendered to a real PDF and read back, as the report tests check it.
namespace kelm::test
{

struct PrintedReport {
    int pages = 0;
    QStringList pageTexts; // each page's text, blanks collapsed
    QString text;          // the pages joined
};

inline PrintedReport printReport(const Report &report)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("relatorio.pdf"));
    PrintedReport printed;
    printed.pages = renderToPdf(report, file);
    for (const QString &page : pdfPages(file))
        printed.pageTexts.append(squeezed(page));
    printed.text = printed.pageTexts.join(QString());
    return printed;
}

// Each part is found after the one before it.
inline void verifyInOrder(const QString &text, const QStringList &expected)
{
    qsizetype from = 0;
    for (const QString &part : expected) {
        const qsizetype at = text.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("missing or out of order: ") + part + u'\n' + text));
        from = at + part.size();
    }
}

} // namespace kelm::test
