// Pins the floors of src/: which folder may include which. Every include between two folders
// must be allowed by the table below; the table itself must have no cycle, so neither can the
// code. Adding a folder means adding one line here.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace
{

using Floors = QMap<QString, QStringList>;

// What a folder may include besides itself. The core, bottom to top; then the windows.
const QStringList kCore = {QStringLiteral("common"),    QStringLiteral("util"),    QStringLiteral("db"),
                           QStringLiteral("session"),   QStringLiteral("backup"),  QStringLiteral("migration"),
                           QStringLiteral("hr"),
                           QStringLiteral("registers"), QStringLiteral("payroll"), QStringLiteral("calculo"),
                           QStringLiteral("esocial"),   QStringLiteral("imports"),
                           QStringLiteral("files"),     QStringLiteral("shell"),   QStringLiteral("reports")};

// The data library (kelm_data): every core folder but the reports, which paint with Qt Gui.
QStringList dataFolders()
{
    QStringList folders = kCore;
    folders.removeAll(QStringLiteral("reports"));
    return folders;
}

QStringList coreUpTo(const QString &folder)
{
    return kCore.mid(0, kCore.indexOf(folder));
}

QStringList windowsOver(const QStringList &extra)
{
    QStringList allowed = kCore;
    allowed.removeAll(QStringLiteral("shell"));
    allowed << QStringLiteral("widgets") << extra;
    return allowed;
}

Floors projectFloors()
{
    Floors floors;
    floors[QStringLiteral("common")] = {};
    floors[QStringLiteral("util")] = coreUpTo(QStringLiteral("util"));
    floors[QStringLiteral("db")] = coreUpTo(QStringLiteral("db"));
    floors[QStringLiteral("session")] = coreUpTo(QStringLiteral("session"));
    floors[QStringLiteral("backup")] = coreUpTo(QStringLiteral("backup"));
    floors[QStringLiteral("migration")] = coreUpTo(QStringLiteral("migration"));
    floors[QStringLiteral("hr")] = {QStringLiteral("common"), QStringLiteral("util"), QStringLiteral("db"),
                                    QStringLiteral("session")};
    floors[QStringLiteral("registers")] = floors[QStringLiteral("hr")] + QStringList{QStringLiteral("hr")};
    floors[QStringLiteral("payroll")] =
        floors[QStringLiteral("registers")] + QStringList{QStringLiteral("registers")};
    floors[QStringLiteral("imports")] =
        floors[QStringLiteral("payroll")] + QStringList{QStringLiteral("payroll")};
    // The .xls reader process: FreeXL alone, nothing of the system.
    floors[QStringLiteral("imports/xls")] = {};
    floors[QStringLiteral("calculo")] =
        floors[QStringLiteral("payroll")] + QStringList{QStringLiteral("payroll")};
    // eSocial events: above the closed sheets they declare, below the report engine.
    floors[QStringLiteral("esocial")] = floors[QStringLiteral("calculo")] + QStringList{QStringLiteral("calculo")};
    floors[QStringLiteral("files")] =
        floors[QStringLiteral("calculo")] + QStringList{QStringLiteral("calculo")};
    floors[QStringLiteral("reports")] =
        floors[QStringLiteral("files")] + QStringList{QStringLiteral("files")};
    floors[QStringLiteral("shell")] = coreUpTo(QStringLiteral("shell"));
    // kelm-cli stands on the data library alone; the commands that print are kelm-relatorios'.
    floors[QStringLiteral("cli")] = dataFolders();
    floors[QStringLiteral("cli/relatorios")] = kCore + QStringList{QStringLiteral("cli")};
    floors[QStringLiteral("widgets")] = windowsOver({});
    floors[QStringLiteral("widgets")].removeAll(QStringLiteral("widgets"));
    floors[QStringLiteral("session/ui")] = windowsOver({});
    floors[QStringLiteral("backup/ui")] = windowsOver({});
    floors[QStringLiteral("imports/ui")] = windowsOver({});
    floors[QStringLiteral("registers/ui")] = windowsOver({QStringLiteral("imports/ui")});
    floors[QStringLiteral("payroll/ui")] =
        windowsOver({QStringLiteral("imports/ui"), QStringLiteral("registers/ui")});
    floors[QStringLiteral("files/ui")] = windowsOver({});
    floors[QStringLiteral("reports/ui")] = windowsOver({});
    floors[QStringLiteral("calculo/ui")] = windowsOver({});
    floors[QStringLiteral("shell/ui")] =
        windowsOver({QStringLiteral("shell"), QStringLiteral("session/ui"), QStringLiteral("backup/ui"),
                     QStringLiteral("imports/ui"), QStringLiteral("registers/ui"),
                     QStringLiteral("payroll/ui"), QStringLiteral("files/ui"), QStringLiteral("reports/ui"),
                     QStringLiteral("calculo/ui")});
    return floors;
}

// The folder of a file or include path: "registers/ui" for "registers/ui/x.h".
QString folderOf(const QString &relativePath)
{
    const int slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relativePath.left(slash);
}

// One line per include that the floors do not allow, naming the file and the include.
QStringList violations(const QString &srcRoot, const Floors &floors)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    const QDir root(srcRoot);
    QDirIterator it(srcRoot, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        const QString from = folderOf(relative);
        if (from.isEmpty())
            continue;
        if (!floors.contains(from)) {
            found << QStringLiteral("%1: folder \"%2\" has no line in the floors table").arg(relative, from);
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found << QStringLiteral("%1: cannot be read").arg(relative);
            continue;
        }
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = include.globalMatch(text);
        while (matches.hasNext()) {
            const QString target = matches.next().captured(1);
            const QString to = folderOf(target);
            // Generated files (".moc", "ui_*.h") and same-folder names carry no folder.
            if (to.isEmpty() || to == from || !root.exists(target))
                continue;
            if (!floors.value(from).contains(to))
                found << QStringLiteral("%1 includes \"%2\": %3 may not include %4")
                             .arg(relative, target, from, to);
        }
    }
    found.sort();
    return found;
}

// A cycle among the allowed dependencies, as "a -> b -> a", or empty.
QString cycleIn(const Floors &floors)
{
    enum Mark { Unseen, Open, Done };
    QMap<QString, Mark> mark;
    QStringList path;
    std::function<QString(const QString &)> visit = [&](const QString &folder) -> QString {
        mark[folder] = Open;
        path << folder;
        for (const QString &next : floors.value(folder)) {
            if (mark.value(next) == Open)
                return (path.mid(path.indexOf(next)) << next).join(QStringLiteral(" -> "));
            if (mark.value(next) == Unseen) {
                const QString cycle = visit(next);
                if (!cycle.isEmpty())
                    return cycle;
            }
        }
        path.removeLast();
        mark[folder] = Done;
        return {};
    };
    for (auto it = floors.cbegin(); it != floors.cend(); ++it) {
        if (mark.value(it.key()) == Unseen) {
            const QString cycle = visit(it.key());
            if (!cycle.isEmpty())
                return cycle;
        }
    }
    return {};
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(folderOf(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TstFloors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sourceTreeKeepsTheFloors()
    {
        const QStringList found = violations(QStringLiteral(KELM_SOURCE_DIR), projectFloors());
        QVERIFY2(found.isEmpty(), qPrintable(QLatin1Char('\n') + found.join(QLatin1Char('\n'))));
    }

    void tableHasNoCycle()
    {
        const QString cycle = cycleIn(projectFloors());
        QVERIFY2(cycle.isEmpty(), qPrintable(cycle));
    }

    void windowFoldersStayAboveTheCore()
    {
        const Floors floors = projectFloors();
        for (auto it = floors.cbegin(); it != floors.cend(); ++it) {
            if (it.key().endsWith(QLatin1String("/ui")) || it.key() == QLatin1String("widgets"))
                continue;
            for (const QString &allowed : it.value())
                QVERIFY2(
                    !allowed.endsWith(QLatin1String("/ui")) && allowed != QLatin1String("widgets"),
                    qPrintable(QStringLiteral("%1 may include the windows of %2").arg(it.key(), allowed)));
        }
    }

    // The checker itself: a tree with one upward include and one core-to-window include.
    void upwardIncludeIsNamed_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("util includes session")
            << "util/text.cpp" << QByteArray("#include \"session/login.h\"\n")
            << "util/text.cpp includes \"session/login.h\": util may not include session";
        QTest::newRow("core includes a window")
            << "registers/tdmfuncao.cpp" << QByteArray("  #  include \"widgets/fieldsupport.h\"\n")
            << "registers/tdmfuncao.cpp includes \"widgets/fieldsupport.h\": registers may not include "
               "widgets";
        QTest::newRow("unknown folder")
            << "newthing/a.cpp" << QByteArray("#include \"util/text.h\"\n")
            << "newthing/a.cpp: folder \"newthing\" has no line in the floors table";
    }

    void upwardIncludeIsNamed()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        writeFile(dir.filePath(QStringLiteral("session/login.h")), "#pragma once\n");
        writeFile(dir.filePath(QStringLiteral("widgets/fieldsupport.h")), "#pragma once\n");
        writeFile(dir.filePath(QStringLiteral("util/text.h")), "#pragma once\n");
        writeFile(dir.filePath(file), content);
        QCOMPARE(violations(dir.path(), projectFloors()), QStringList{expected});
    }

    void cycleIsFound()
    {
        Floors floors = projectFloors();
        floors[QStringLiteral("db")] << QStringLiteral("registers");
        QVERIFY(cycleIn(floors).contains(QLatin1String("db -> ")));
    }
};

QTEST_GUILESS_MAIN(TstFloors)
#include "tst_floors.moc"
