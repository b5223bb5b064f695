// The program the crash-safety run (scripts/crash-safety) kills: each operation works on a
// data folder and prints a line after every commit, so the run knows what must survive.
//
//   kelm_faultworker prepare DIR    a database with 300 people, sheet 1 with their items,
//                                   sheet 2 empty, and itens.xls (NOME, CPF, VALOR) for sheet 2
//   kelm_faultworker import DIR     imports itens.xls into sheet 2, a row per transaction
//   kelm_faultworker duplicate DIR  duplicates sheet 1 again and again
//   kelm_faultworker backup DIR     writes the day's backup archive again and again
//   kelm_faultworker old DIR        a database of the first releases' shape (for "upgrade")
//   kelm_faultworker mdb FILE       an Access file of the previous system (for "migrate"), big
//                                   enough that its migration takes a few seconds
//   kelm_faultworker migrated DIR   the database "migrate" made from that file holds all of it
//   kelm_faultworker check DIR N    opens the database as a start would and checks it; N is
//                                   the number of imported rows reported committed (-1: not
//                                   a database made by "prepare")
#include "backup/backup.h"
#include "db/database.h"
#include "db/sqlquery.h"
#include "fixtures.h"
#include "kelmaccessfixture.h"
#include "imports/importaitensfolha.h"
#include "payroll/tdmfolha.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <zip.h>

using namespace kelm;

namespace
{

constexpr int People = 300;

// The Access file "migrate" is killed on: one call of mdbFixture() writes and checks it.
test::KelmAccessFixture mdbFixture()
{
    test::KelmFixtureSize size;
    size.persons = 300;
    size.sheets = 4;
    size.items = 1200;
    size.others = 20;
    return test::kelmAccessFixture(true, size);
}

void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << Qt::endl;
}

QString cpfNumber(int n)
{
    QString digits = QStringLiteral("%1").arg(100000000 + n * 7, 9, 10, QLatin1Char('0')).right(9);
    for (int length : {9, 10}) {
        int sum = 0;
        for (int i = 0; i < length; ++i)
            sum += digits.at(i).digitValue() * (length + 1 - i);
        const int rest = (sum * 10) % 11;
        digits.append(QString::number(rest == 10 ? 0 : rest));
    }
    return digits;
}

QString databaseOf(const QString &dir)
{
    return Database::pathInDataFolder(dir);
}

int prepare(const QString &dir)
{
    TdmPrincipal dm(Database::create(databaseOf(dir)));
    const QSqlDatabase db = dm.connection();
    Transaction tx(db);
    SqlQuery folha(db, QStringLiteral("INSERT INTO tbl_folha (cod_folha, nome_folha, cod_pagador, processo_folha, "
                                      "dtcria_folha, dtprevpag_folha, dtliquid_folha, dtini_folha, dtfim_folha, "
                                      "periodo_folha, fechada_folha, cod_projeto) VALUES (:c, 'FOLHA', 1, "
                                      "'00000000000123', '2024-03-01 00:00:00', '2024-03-01 00:00:00', "
                                      "'2024-03-01 00:00:00', '2024-03-01 00:00:00', '2024-03-31 00:00:00', "
                                      "'Março', 0, 0)"));
    for (int codigo : {1, 2})
        folha.bind(QStringLiteral("c"), codigo).exec();
    SqlQuery pessoa(db, QStringLiteral("INSERT INTO tbl_cadpessoal (cpf_cadpessoal, nome_cadpessoal, "
                                       "nomereduz_cadpessoal, cod_tipocadastro, cod_formapgto, numbanco_cadpessoal, "
                                       "agencia_cadpessoal, conta_cadpessoal, dacconta_cadpessoal) VALUES "
                                       "(:cpf, :nome, :nome, 'AUTÔNOMO', '01', '237', '01234', '000000056789', '7 ')"));
    SqlQuery item(db, QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                                     "salbruto_itemfolha, salliq_itemfolha, cod_formapgto, numbanco_itemfolha, "
                                     "agencia_itemfolha, conta_itemfolha, dacconta_itemfolha) VALUES (1, :cpf, "
                                     "'AUTÔNOMO', 1000000, 1000000, '01', '237', '01234', '000000056789', '7 ')"));
    QStringList rows{QStringLiteral("NOME;CPF;VALOR")};
    for (int n = 1; n <= People; ++n) {
        const QString cpf = cpfNumber(n);
        const QString nome = QStringLiteral("PESSOA %1").arg(n);
        pessoa.bind({{QStringLiteral("cpf"), cpf}, {QStringLiteral("nome"), nome}}).exec();
        item.bind(QStringLiteral("cpf"), cpf).exec();
        rows.append(QStringLiteral("%1;%2;%3").arg(nome, cpf).arg(100 + n));
    }
    tx.commit();

    // The workbook is written by the system python3 with its xlwt, as the import tests do.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, xlwt\n"
                                 "b = xlwt.Workbook(); s = b.add_sheet('MERQ')\n"
                                 "for r, line in enumerate(sys.stdin.read().splitlines()):\n"
                                 "    for c, v in enumerate(line.split(';')):\n"
                                 "        s.write(r, c, float(v) if r and c == 2 else v)\n"
                                 "b.save(sys.argv[1])\n"),
                  QDir(dir).filePath(QStringLiteral("itens.xls"))});
    python.write(rows.join(u'\n').toUtf8());
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        say(QStringLiteral("python3 xlwt falhou: ") + QString::fromUtf8(python.readAllStandardError()));
        return 1;
    }
    say(QStringLiteral("pronto"));
    return 0;
}

int import(const QString &dir)
{
    TdmPrincipal dm(Database::open(databaseOf(dir)));
    dm.iniciarSessao(QStringLiteral("administrador"), QStringLiteral("ADMINISTRADOR"));
    test::ScriptedInteraction ui;
    TdmImportarPessoaFolhaPagamento importacao(dm, ui, 2);
    if (!importacao.abrirPlanilha(QDir(dir).filePath(QStringLiteral("itens.xls")))) {
        say(ui.texts().join(u' '));
        return 1;
    }
    importacao.executar(true, [](int linha, const QStringList &, int) { say(QStringLiteral("linha %1").arg(linha + 1)); });
    say(QStringLiteral("fim"));
    return 0;
}

int duplicate(const QString &dir)
{
    TdmPrincipal dm(Database::open(databaseOf(dir)));
    dm.iniciarSessao(QStringLiteral("administrador"), QStringLiteral("ADMINISTRADOR"));
    test::ScriptedInteraction ui;
    TdmFolha folhas(dm, ui);
    for (int round = 0; round < 1000; ++round) {
        const auto nova = folhas.duplicar(1, [](int) { return true; });
        if (!nova) {
            say(ui.texts().join(u' '));
            return 1;
        }
        say(QStringLiteral("copia %1").arg(*nova));
    }
    return 0;
}

int backup(const QString &dir)
{
    auto database = Database::open(databaseOf(dir));
    test::ScriptedInteraction ui;
    for (int round = 0; round < 1000; ++round) {
        writeBackupArchive(*database, ui);
        say(QStringLiteral("backup"));
    }
    return 0;
}

int old(const QString &dir)
{
    test::writeOldShapeDatabase(databaseOf(dir));
    say(QStringLiteral("pronto"));
    return 0;
}

int mdb(const QString &file)
{
    mdbFixture().write(file);
    say(QStringLiteral("pronto"));
    return 0;
}

// A migrated database is whole: every person, sheet and item of the old file is there (the
// item without a person is the one row left out).
int migrated(const QString &dir)
{
    const test::KelmAccessFixture fixture = mdbFixture();
    TdmPrincipal dm(Database::open(databaseOf(dir)));
    const QSqlDatabase db = dm.connection();
    QStringList problems;
    for (const QString &table :
         {QStringLiteral("tbl_cadpessoal"), QStringLiteral("tbl_folha"), QStringLiteral("tbl_itemfolha")}) {
        // The table names are this program's own, never input.
        const int found = SqlQuery(db, QStringLiteral("SELECT COUNT(*) FROM ") + table).scalar().toInt();
        const auto expected = fixture.expectedStored.value(table).size();
        if (found != expected)
            problems << QStringLiteral("%1: %2 linhas, esperadas %3").arg(table).arg(found).arg(expected);
    }
    if (!problems.isEmpty()) {
        say(problems.join(QStringLiteral("; ")));
        return 1;
    }
    say(QStringLiteral("ok"));
    return 0;
}

int countOf(const QSqlDatabase &db, const QString &sql, int codigo)
{
    return SqlQuery(db, sql).bind(QStringLiteral("c"), codigo).scalar().toInt();
}

// The archive is a zip that opens and holds one database entry.
QString checkArchive(const QString &dir)
{
    const QDir folder(QFileInfo(databaseOf(dir)).absolutePath());
    const QStringList archives = folder.entryList({QStringLiteral("KELM_BACKUP_*.zip")}, QDir::Files);
    for (const QString &name : archives) {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(folder.filePath(name)).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        if (!archive)
            return QStringLiteral("arquivo de backup ilegível: ") + name;
        const bool one = zip_get_num_entries(archive, 0) == 1 && zip_name_locate(archive, "kelm.db", 0) == 0;
        zip_discard(archive);
        if (!one)
            return QStringLiteral("arquivo de backup sem a entrada kelm.db: ") + name;
    }
    return {};
}

// Opens as a start does, then: sheet 1 whole, every copy of it whole (all or nothing),
// sheet 2's imported items each a whole row, and at least `committed` of them.
int check(const QString &dir, int committedImport)
{
    try {
        TdmPrincipal dm(Database::open(databaseOf(dir)));
        const QSqlDatabase db = dm.connection();
        if (SqlQuery(db, QStringLiteral("PRAGMA integrity_check")).scalar().toString() != QStringLiteral("ok")) {
            say(QStringLiteral("integrity_check falhou"));
            return 1;
        }
        QStringList problems;
        // -1: a database not made by "prepare" (the upgrade runs): its sheets are not ours.
        const bool payroll = committedImport >= 0;
        if (payroll) {
            const int source = countOf(db, QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha WHERE cod_folha = :c"), 1);
            if (source != People)
                problems << QStringLiteral("folha 1 com %1 itens").arg(source);
            SqlQuery copies(db, QStringLiteral("SELECT f.cod_folha, (SELECT COUNT(*) FROM tbl_itemfolha i WHERE "
                                               "i.cod_folha = f.cod_folha) FROM tbl_folha f WHERE f.cod_folha > 2"));
            copies.exec();
            while (copies.next()) {
                if (copies.value(1).toInt() != People)
                    problems << QStringLiteral("cópia %1 com %2 itens").arg(copies.value(0).toInt()).arg(copies.value(1).toInt());
            }
            const int imported = countOf(db, QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha WHERE cod_folha = :c "
                                                            "AND salbruto_itemfolha > 0"), 2);
            const int all = countOf(db, QStringLiteral("SELECT COUNT(*) FROM tbl_itemfolha WHERE cod_folha = :c"), 2);
            if (imported != all)
                problems << QStringLiteral("folha 2: %1 itens sem valor").arg(all - imported);
            if (imported < committedImport)
                problems << QStringLiteral("folha 2: %1 itens, %2 confirmados").arg(imported).arg(committedImport);
        }
        const QString archive = checkArchive(dir);
        if (!archive.isEmpty())
            problems << archive;
        if (!problems.isEmpty()) {
            say(problems.join(QStringLiteral("; ")));
            return 1;
        }
    } catch (const KelmError &error) {
        say(error.message());
        return 1;
    }
    say(QStringLiteral("ok"));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        say(QStringLiteral("uso: kelm_faultworker prepare|import|duplicate|backup|old|mdb|migrated|check DIR [N]"));
        return 2;
    }
    const QString operation = arguments.at(1);
    const QString dir = arguments.at(2);
    try {
        if (operation == QStringLiteral("prepare"))
            return prepare(dir);
        if (operation == QStringLiteral("import"))
            return import(dir);
        if (operation == QStringLiteral("duplicate"))
            return duplicate(dir);
        if (operation == QStringLiteral("backup"))
            return backup(dir);
        if (operation == QStringLiteral("old"))
            return old(dir);
        if (operation == QStringLiteral("mdb"))
            return mdb(dir);
        if (operation == QStringLiteral("migrated"))
            return migrated(dir);
        if (operation == QStringLiteral("check"))
            return check(dir, arguments.size() > 3 ? arguments.at(3).toInt() : 0);
    } catch (const KelmError &error) {
        say(error.message());
        return 1;
    }
    say(QStringLiteral("operação desconhecida: ") + operation);
    return 2;
}
