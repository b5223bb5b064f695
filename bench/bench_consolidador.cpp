// Time of the consolidator export of one sheet of 100 000 items, from the query to the
// files on disk, divided into ten files.
#include "common/interaction.h"
#include "db/sqlquery.h"
#include "files/consolidador.h"
#include "files/consolidadordados.h"
#include "fixtures.h"
#include "util/money.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{

constexpr int Itens = 100000;

// Answers the save dialog with a fixed name and stays silent otherwise.
class Saida : public kelm::SilentInteraction
{
public:
    explicit Saida(QString nome)
        : m_nome(std::move(nome))
    {
    }
    QString chooseSaveFile(kelm::FileKind, const QString &, const QString &, const QString &) override
    {
        return m_nome;
    }
    void error(const QString &text) override { qFatal("%s", qPrintable(text)); }

private:
    QString m_nome;
};

int populate(kelm::TdmPrincipal &dm)
{
    const QSqlDatabase db = dm.connection();
    kelm::Transaction transaction(db);
    kelm::execSql(db,
                  QStringLiteral("INSERT INTO tbl_pagador (cod_pagador, codbanco_pagador, agencia_pagador, "
                                 "conta_pagador, dac_pagador) VALUES (1, '001', '0123', '12345678', 'X')"));
    kelm::execSql(
        db, QStringLiteral("INSERT INTO tbl_projeto (cod_projeto, nome_projeto) VALUES (11, 'PROJETO')"));
    kelm::execSql(
        db, QStringLiteral("INSERT INTO tbl_folha (cod_folha, cod_pagador, processo_folha, dtini_folha) "
                           "VALUES (1, 1, '00012345672024', '2024-03-01 00:00:00')"));
    kelm::execSql(db, QStringLiteral("INSERT INTO tbl_folhaprojeto (cod_folha, cod_projeto) VALUES (1, 11)"));
    kelm::SqlQuery pessoa(
        db, QStringLiteral("INSERT INTO tbl_cadpessoal (cpf_cadpessoal, nome_cadpessoal, cod_tipocadastro, "
                           "matric_cadpessoal, numdocinss_cadpessoal, end_cadpessoal, numend_cadpessoal, "
                           "bairroend_cadpessoal, cidadeend_cadpessoal, uf_estado, cepend_cadpessoal, "
                           "ddd_cadpessoal, tel1_cadpessoal, rg_cadpessoal, orgaorg_cadpessoal, "
                           "numdepend_cadpessoal) VALUES (:pCpf, :pNome, 'AUTÔNOMO', '1234', "
                           "'12056789015', 'RUA JOSÉ DE ALENCAR', '123', 'CENTRO', 'CURITIBA', 'PR', "
                           "'80010000', '041', '33334444', '1234567', 'SSP/PR', 1)"));
    kelm::SqlQuery item(
        db, QStringLiteral("INSERT INTO tbl_itemfolha (cod_folha, cpf_cadpessoal, cod_tipocadastro, "
                           "salbruto_itemfolha, nome_funcao, cod_formapgto, numbanco_itemfolha, "
                           "agencia_itemfolha, conta_itemfolha, dacconta_itemfolha) VALUES (1, "
                           ":pCpf, 'AUTÔNOMO', :pBruto, 'PLANTÃO', '03', '341', '01234', "
                           "'000000056789', '7 ')"));
    kelm::SqlQuery recebimento(
        db, QStringLiteral("INSERT INTO tbl_recebextinss (cpf_cadpessoal, dt_recebextinss, "
                           "valorreceb_recebeextinss, descInssExt) VALUES (:pCpf, "
                           "'2024-03-10 00:00:00', 1000000, 110000)"));
    for (int i = 0; i < Itens; ++i) {
        const QString cpf = QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0'));
        pessoa
            .bind({{QStringLiteral("pCpf"), cpf},
                   {QStringLiteral("pNome"), QStringLiteral("Pessoa Nº %1").arg(i)}})
            .exec();
        item.bind({{QStringLiteral("pCpf"), cpf},
                   {QStringLiteral("pBruto"), kelm::Money::fromCents(100000 + i).toSql()}})
            .exec();
        if (i % 10 == 0)
            recebimento.bind(QStringLiteral("pCpf"), cpf).exec();
    }
    transaction.commit();
    return 1;
}

void BM_ConsolidadorCemMilItens(benchmark::State &state)
{
    kelm::test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    const int folha = populate(*dm);
    const kelm::consolidador::FolhaProjeto escolhida{folha, {}, {}, 11, QStringLiteral("PROJETO")};
    QTemporaryDir out;
    Saida ui(out.filePath(QStringLiteral("KELM-FOLHA_1")));
    for (auto _ : state) {
        kelm::GeradorConsolidador gerador(*dm, ui);
        const auto gravados = gerador.gerar(escolhida, 10);
        if (!gravados || gravados->size() != 10)
            state.SkipWithError("export stopped");
        benchmark::DoNotOptimize(gravados);
    }
    state.SetItemsProcessed(state.iterations() * Itens);
}
BENCHMARK(BM_ConsolidadorCemMilItens)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
