// Bringing the previous system's Access file across, on a generated file with 100 000
// sheet items (10 000 people in ten sheets) of the newest old shape. Beside it, in the same
// run, the floor: reading every row of the same file with the Access reader alone.
#include "common/interaction.h"
#include "kelmaccessfixture.h"
#include "migration/accessfile.h"
#include "migration/accessmigration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kelm;

namespace
{

class Silent : public Interaction
{
public:
    void error(const QString &) override {}
    void information(const QString &) override {}
    void warning(const QString &) override {}
    void plain(const QString &) override {}
    bool confirm(const QString &) override { return false; }
    QString chooseSaveFile(FileKind, const QString &, const QString &, const QString &) override
    {
        return {};
    }
    QString chooseOpenFile(FileKind, const QString &, const QString &) override { return {}; }
    void preview(const Report &) override {}
};

constexpr int Pessoas = 10000;
constexpr int Folhas = 10;
constexpr int Itens = Pessoas * Folhas;

const QString &oldFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = QDir(dir.path()).filePath(QStringLiteral("kelm.mdb"));
        test::KelmFixtureSize size;
        size.persons = Pessoas;
        size.sheets = Folhas;
        size.items = Itens;
        size.orphan = false;
        test::kelmAccessFixture(true, size).write(file);
        return file;
    }();
    return path;
}

void BM_Migracao(benchmark::State &state)
{
    const QString old = oldFile();
    Silent ui;
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir out;
        const QString target = QDir(out.path()).filePath(QStringLiteral("database/kelm.db"));
        state.ResumeTiming();
        const MigrationReport report = migrateAccessDatabase(old, target, defaultAccessPassword(), ui);
        written = 0;
        for (const MigratedTable &table : report.tables)
            written += table.rowsWritten;
        benchmark::DoNotOptimize(written);
    }
    state.counters["itens"] = Itens;
    state.counters["linhas"] = static_cast<double>(written);
}
BENCHMARK(BM_Migracao)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The floor: every row of every table read and converted by the reader, nothing written.
void BM_LeituraAccess(benchmark::State &state)
{
    const QString old = oldFile();
    for (auto _ : state) {
        const auto file = AccessFile::open(old, defaultAccessPassword());
        qint64 rows = 0;
        for (const QString &table : file->tableNames()) {
            auto reader = file->readTable(table);
            QList<JetValue> row;
            while (reader->next(row))
                ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["itens"] = Itens;
}
BENCHMARK(BM_LeituraAccess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
