// Generation of a competence's eSocial events over the XL archive's size: 50 000 people paid
// in one closed sheet of March 2024 (one S-1200 and one S-1210 each, every event validated
// against the official schema), beside its floor: xmllint validating the same S-1200 files.
#include "db/sqlquery.h"
#include "esocial/configuracao.h"
#include "esocial/geracao.h"
#include "esocial/mapeamento.h"
#include "fixtures.h"
#include "util/identifiers.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kelm;

namespace
{

// KELM_BENCH_PESSOAS overrides the size (a quick run on a busy machine).
const int Pessoas = qEnvironmentVariableIntValue("KELM_BENCH_PESSOAS") > 0
                        ? qEnvironmentVariableIntValue("KELM_BENCH_PESSOAS")
                        : 50000;

void preencher(TdmPrincipal &dm)
{
    const QSqlDatabase db = dm.connection();
    esocial::ConfiguracaoStore(db).gravar({QStringLiteral("11222333000181"),
                                           QStringLiteral("103-1"),
                                           QStringLiteral("85"),
                                           2,
                                           {},
                                           QStringLiteral("LOT01"),
                                           QStringLiteral("KELM")});
    esocial::Mapeamento(db).garantirPadroes();
    Transaction transaction(db);
    execSql(db, QStringLiteral(
                    "INSERT INTO tbl_folha (cod_folha, nome_folha, fechada_folha, dtLiquidDef, dtPagDef) "
                    "VALUES (1, 'FOLHA', 1, '2024-03-06 00:00:00', '2024-03-08 00:00:00')"));
    SqlQuery pessoa(db,
                    QStringLiteral("INSERT INTO tbl_cadpessoal (cpf_cadpessoal, nome_cadpessoal, dtNascto) "
                                   "VALUES (:c, :n, '1990-05-17')"));
    // gross 1500,00 + p cents; INSS 165,00; IR 10,00; net the rest.
    SqlQuery item(
        db, QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                           "salbruto_itemfolha, descinss_itemfolha, descir_itemfolha, salliq_itemfolha) "
                           "VALUES (1, :c, 'AUTÔNOMO', :b, 1650000, 100000, :l)"));
    for (int p = 0; p < Pessoas; ++p) {
        const QString base = QStringLiteral("%1").arg(100000000 + p, 9, 10, QLatin1Char('0'));
        const QString cpf = base + DigitosCPF(base);
        pessoa.bind({{QStringLiteral("c"), cpf}, {QStringLiteral("n"), QStringLiteral("PESSOA %1").arg(p)}})
            .exec();
        const qint64 bruto = 15000000 + qint64(p) * 100;
        item.bind({{QStringLiteral("c"), cpf},
                   {QStringLiteral("b"), bruto},
                   {QStringLiteral("l"), bruto - 1750000}})
            .exec();
    }
    transaction.commit();
}

void BM_EsocialGeracao(benchmark::State &state)
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    preencher(*dm);
    for (auto _ : state) {
        state.PauseTiming();
        execSql(dm->connection(), QStringLiteral("DELETE FROM tbl_esocial_evento"));
        QTemporaryDir out;
        state.ResumeTiming();
        const auto r = esocial::gerarEventos(*dm, QStringLiteral("2024-03"), out.path(), nullptr);
        if (r.s1200 != Pessoas)
            state.SkipWithError("eventos faltando");
    }
    state.SetItemsProcessed(state.iterations() * Pessoas * 2);
}
BENCHMARK(BM_EsocialGeracao)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The floor: xmllint validating the same S-1200 files (generated once, signed with a placeholder
// so that the schema's required signature is present).
void BM_EsocialXmllintPiso(benchmark::State &state)
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    preencher(*dm);
    QTemporaryDir out;
    const auto r = esocial::gerarEventos(*dm, QStringLiteral("2024-03"), out.path(), nullptr);
    QStringList remun;
    for (const QString &arquivo : r.arquivos) {
        QFile f(arquivo);
        f.open(QIODevice::ReadWrite);
        QByteArray xml = f.readAll();
        if (!xml.contains("<evtRemun"))
            continue;
        xml.replace(
            "</eSocial>",
            "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
            "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
            "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/><Reference "
            "URI=\"\"><DigestMethod "
            "Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><DigestValue>AA==</DigestValue></"
            "Reference>"
            "</SignedInfo><SignatureValue>AA==</SignatureValue></Signature></eSocial>");
        f.seek(0);
        f.write(xml);
        f.close();
        remun << arquivo;
    }
    const QString esquema = QStringLiteral(KELM_ESOCIAL_EVENTOS "/evtRemun.xsd");
    for (auto _ : state) {
        // xmllint takes many files in one run, as the generation validates them in one process.
        for (qsizetype i = 0; i < remun.size(); i += 5000) {
            QProcess p;
            p.start(QStringLiteral("xmllint"),
                    QStringList{QStringLiteral("--noout"), QStringLiteral("--schema"), esquema} +
                        remun.mid(i, 5000));
            p.waitForFinished(-1);
        }
    }
    state.SetItemsProcessed(state.iterations() * remun.size());
}
BENCHMARK(BM_EsocialXmllintPiso)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
