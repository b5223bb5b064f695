#include "common/editsession.h"

#include <QTest>

using namespace kelm;

namespace
{

// Runs `steps` ("stored", "new", "blank", "change", "finish", "leave") on a fresh session and
// returns what the last step answered: markChanged() for "change", false for any other.
bool run(EditSession &session, const QStringList &steps)
{
    bool started = false;
    for (const QString &step : steps) {
        started = false;
        if (step == QLatin1String("stored"))
            session.begin(EditSession::Opening::Stored);
        else if (step == QLatin1String("new"))
            session.begin(EditSession::Opening::New);
        else if (step == QLatin1String("blank"))
            session.begin(EditSession::Opening::BlankNew);
        else if (step == QLatin1String("change"))
            started = session.markChanged();
        else if (step == QLatin1String("finish"))
            session.finish();
        else if (step == QLatin1String("leave"))
            session.leave();
        else
            qFatal("unknown step %s", qPrintable(step));
    }
    return started;
}

QString stateName(EditSession::State state)
{
    switch (state) {
    case EditSession::State::Browse:
        return QStringLiteral("Browse");
    case EditSession::State::Edit:
        return QStringLiteral("Edit");
    case EditSession::State::Insert:
        return QStringLiteral("Insert");
    }
    return {};
}

} // namespace

class TstEditSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitions_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("started");

        // A row per run of steps: its name, the steps, then the state, whether a row is open
        // and whether the last step was a change that started an edit.
        auto row = [](const char *name, const char *steps, const char *state, bool open, bool started) {
            QTest::newRow(name) << QString::fromLatin1(steps) << QString::fromLatin1(state) << open
                                << started;
        };

        row("nothing open", "", "Browse", false, false);
        row("a change with no row open is ignored", "change", "Browse", false, false);

        row("stored row opens unchanged", "stored", "Browse", true, false);
        row("first change edits a stored row", "stored change", "Edit", true, true);
        row("second change starts nothing", "stored change change", "Edit", true, false);

        row("new row is an insertion at once", "new", "Insert", true, false);
        row("a change of a new row starts nothing", "new change", "Insert", true, false);

        row("blank new row opens unchanged", "blank", "Browse", true, false);
        row("first change inserts a blank row", "blank change", "Insert", true, true);

        row("edit written or given up", "stored change finish", "Browse", true, false);
        row("new row written", "new finish", "Browse", true, false);
        row("a written new row is edited next", "new finish change", "Edit", true, true);
        row("a written blank row is edited next", "blank change finish change", "Edit", true, true);

        row("leaving lets an edit go", "stored change leave", "Browse", false, false);
        row("leaving lets a new row go", "new leave", "Browse", false, false);
        row("no change after leaving", "stored leave change", "Browse", false, false);

        row("begin replaces a changed row", "stored change blank", "Browse", true, false);
        row("a stored row after a blank edits", "blank stored change", "Edit", true, true);
        row("a blank row after a left one inserts", "stored leave blank change", "Insert", true, true);
    }

    void transitions()
    {
        QFETCH(QString, steps);
        QFETCH(QString, state);
        QFETCH(bool, open);
        QFETCH(bool, started);

        EditSession session;
        QCOMPARE(run(session, steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)), started);
        QCOMPARE(stateName(session.state()), state);
        QCOMPARE(session.isOpen(), open);

        // What the windows ask follows from the state and whether a row is open.
        const bool changes = state != QLatin1String("Browse");
        QCOMPARE(session.hasChanges(), changes);
        QCOMPARE(session.isNew(), state == QLatin1String("Insert"));
        QCOMPARE(session.maySave(), changes);
        QCOMPARE(session.mayCancel(), changes);
        QCOMPARE(session.mayLeave(), !changes);
        QCOMPARE(session.mayClose(), !open);
    }
};

QTEST_GUILESS_MAIN(TstEditSession)
#include "tst_editsession.moc"
