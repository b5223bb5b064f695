// kelm-bench-data: writes a generated archive for benchmarks and for developers who want a
// database of a real archive's size. Same arguments, same rows.
#include "benchdata.h"
#include "db/database.h"
#include "db/dberror.h"
#include "db/sqlquery.h"
#include "util/passwordcipher.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace kelm;

// Builds a BenchDataShape from the command line, starting from a named size and then overriding
// only the counts and seed that were given. It creates the database in the data folder, sets the
// administrator's password and fills the database with generateBenchData. It then writes the
// returned summary to resumo.txt and prints the database path on stdout. Progress goes to stderr.
// Exit code 2 means bad arguments, 1 a database or file error.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Gera um banco de dados do KELM com dados inventados (CPF, PIS/NIT e contas com dígitos "
        "válidos), para medir o desempenho. O usuário \"administrador\" recebe a senha "
        "\"bench1\". Grava <pasta>/database/kelm.db e <pasta>/resumo.txt."));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("data-dir"), QStringLiteral("Pasta de dados a criar."), QStringLiteral("PASTA")},
        {QStringLiteral("size"),
         QStringLiteral("Tamanho pronto: S (2 000 pessoas, 20 000 itens), L (20 000, "
                        "400 000) ou XL (50 000, 1 000 000)."),
         QStringLiteral("S|L|XL"), QStringLiteral("S")},
        {QStringLiteral("pessoas"), QStringLiteral("Número de pessoas."), QStringLiteral("N")},
        {QStringLiteral("folhas"), QStringLiteral("Número de folhas."), QStringLiteral("M")},
        {QStringLiteral("itens"), QStringLiteral("Número de itens de folha."), QStringLiteral("K")},
        {QStringLiteral("seed"), QStringLiteral("Semente do sorteio."), QStringLiteral("S")},
    });
    parser.process(app);
    const QString folder = parser.value(QStringLiteral("data-dir"));
    if (folder.isEmpty()) {
        std::fputs("Informe a pasta com --data-dir PASTA.\n", stderr);
        return 2;
    }
    bench::BenchDataShape shape = bench::BenchDataShape::named(parser.value(QStringLiteral("size")));
    // Only options actually given replace the named size's value. QString::toInt yields 0 for
    // non-numeric text, so a bad --pessoas or --folhas is caught by the check below.
    const auto number = [&](const QString &name, auto &field) {
        if (parser.isSet(name))
            field = parser.value(name).toInt();
    };
    number(QStringLiteral("pessoas"), shape.pessoas);
    number(QStringLiteral("folhas"), shape.folhas);
    number(QStringLiteral("itens"), shape.itens);
    if (parser.isSet(QStringLiteral("seed")))
        shape.seed = parser.value(QStringLiteral("seed")).toUInt();
    // Zero items is accepted, but people and sheets need at least one each.
    if (shape.pessoas < 1 || shape.folhas < 1 || shape.itens < 0) {
        std::fputs("Números inválidos.\n", stderr);
        return 2;
    }
    try {
        const QString file = Database::pathInDataFolder(folder);
        auto database = Database::create(file);
        const QSqlDatabase db = database->connection();
        // The user is matched case-insensitively, and the stored value is the enciphered form of
        // "bench1", as the help text promises.
        SqlQuery(db,
                 QStringLiteral(
                     "UPDATE tbl_usuario SET senha_usuario = :s WHERE lower(id_usuario) = 'administrador'"))
            .bind(QStringLiteral("s"), encipherPassword(QStringLiteral("bench1")))
            .exec();
        // A line is printed only when the tens digit changes. Because -1/10 truncates to 0, 0% to
        // 9% print nothing, and the first line is 10%, then 20%, and so on.
        int shown = -1;
        const bench::BenchDataSummary resumo = bench::generateBenchData(db, shape, [&shown](double done) {
            const int percent = int(done * 100);
            if (percent / 10 != shown / 10) {
                shown = percent;
                std::fprintf(stderr, "%d%%\n", percent);
            }
        });
        // Truncating the write-ahead log moves every row into kelm.db itself, so the file can be
        // copied alone.
        execSql(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        QFile out(QDir(folder).filePath(QStringLiteral("resumo.txt")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DbError(QStringLiteral("Não foi possível gravar %1.").arg(out.fileName()));
        QTextStream text(&out);
        text << "pessoas=" << resumo.pessoas << "\nfolhas=" << resumo.folhas << "\nitens=" << resumo.itens
             << "\nmaior_folha=" << resumo.maiorFolha << "\nitens_maior_folha=" << resumo.itensMaiorFolha
             << "\nano=" << resumo.anoMaisItens << "\nmes_gfip=" << resumo.mesGfip << "\nseed=" << shape.seed
             << "\n";
        text.flush();
        // The path goes to stdout alone, in the file system's encoding, so a script can capture
        // it.
        std::fputs(QFile::encodeName(QDir::toNativeSeparators(file)).constData(), stdout);
        std::fputs("\n", stdout);
    } catch (const DbError &error) {
        std::fprintf(stderr, "%s\n", error.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
