// Generation of the GFIP file over 100 000 sheet items: 25 000 people paid in four closed
// sheets liquidated in March 2010, every item with an INSS discount.
#include "common/interaction.h"
#include "db/sqlquery.h"
#include "files/gfip.h"
#include "fixtures.h"
#include "reports/gfipgeracao.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kelm;

namespace
{

constexpr int Pessoas = 25000;
constexpr int Folhas = 4;
const GfipCompetencia Marco2010{3, 2010};

void preencher(TdmPrincipal &dm)
{
    const QSqlDatabase db = dm.connection();
    Transaction transaction(db);
    SqlQuery pessoa(db, QStringLiteral("INSERT INTO tbl_cadpessoal (cpf_cadpessoal, nome_cadpessoal, "
                                       "numdocinss_cadpessoal) VALUES (:pCpf, :pNome, :pNit)"));
    SqlQuery folha(db,
                   QStringLiteral("INSERT INTO tbl_folha (cod_folha, nome_folha, fechada_folha, dtLiquidDef) "
                                  "VALUES (:pFolha, 'FOLHA', 1, :pLiquid)"));
    SqlQuery item(db,
                  QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, salbruto_itemfolha, "
                                 "descinss_itemfolha, recebextinss_itemfolha, salliq_itemfolha) "
                                 "VALUES (:pFolha, :pCpf, :pBruto, 1650000, :pExt, 13350000)"));
    for (int f = 1; f <= Folhas; ++f)
        folha
            .bind({{QStringLiteral("pFolha"), f},
                   {QStringLiteral("pLiquid"),
                    QStringLiteral("2010-03-%1 10:00:00").arg(f * 7, 2, 10, QLatin1Char('0'))}})
            .exec();
    for (int p = 0; p < Pessoas; ++p) {
        const QString cpf = QStringLiteral("%1").arg(p, 11, 10, QLatin1Char('0'));
        pessoa
            .bind({{QStringLiteral("pCpf"), cpf},
                   {QStringLiteral("pNome"), QStringLiteral("José D'Ávila-Conceição nº %1").arg(p)},
                   {QStringLiteral("pNit"),
                    QStringLiteral("%1").arg(99999999999LL - p, 11, 10, QLatin1Char('0'))}})
            .exec();
        for (int f = 1; f <= Folhas; ++f)
            item.bind({{QStringLiteral("pFolha"), f},
                       {QStringLiteral("pCpf"), cpf},
                       {QStringLiteral("pBruto"), qint64(15000000) + p},
                       {QStringLiteral("pExt"), p % 3 == 0 ? 10000000 : 0}})
                .exec();
    }
    transaction.commit();
}

// The save dialog answered with a fixed path; the preview is not shown.
class ArquivoFixo : public SilentInteraction
{
public:
    explicit ArquivoFixo(QString path)
        : m_path(std::move(path))
    {
    }
    QString chooseSaveFile(FileKind, const QString &, const QString &, const QString &) override
    {
        return m_path;
    }

private:
    QString m_path;
};

void BM_GfipGeracao(benchmark::State &state)
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    preencher(*dm);
    QTemporaryDir out;
    ArquivoFixo ui(QDir(out.path()).filePath(Marco2010.nomeArquivo()));
    for (auto _ : state) {
        if (gerarGfip(*dm, ui, Marco2010) != GfipResultado::Gravado)
            state.SkipWithError("GFIP não gerada");
    }
    state.counters["itens"] = Pessoas * Folhas;
    state.SetItemsProcessed(state.iterations() * Pessoas * Folhas);
}
BENCHMARK(BM_GfipGeracao)->Unit(benchmark::kMillisecond)->UseRealTime();

// The per-person query alone, to tell the database's share from the writer's.
void BM_GfipConsulta(benchmark::State &state)
{
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    preencher(*dm);
    for (auto _ : state)
        benchmark::DoNotOptimize(consultaGfip(dm->connection(), Marco2010).size());
}
BENCHMARK(BM_GfipConsulta)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
