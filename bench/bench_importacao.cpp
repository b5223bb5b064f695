// Reading and validating a 100 000-row personnel spreadsheet, .xlsx and .csv, with the HR
// validation switched off. Beside each, its floor measured in the same run: the file's bytes
// alone (the worksheet's XML inflated, the CSV decoded), so the report reads as a ratio to what
// no reader can avoid; and the import's two passes alone (the count for the progress bar, then
// the rows as the checks get them), so that what is left of the whole is the checks' own cost. "pico_MB" is
// how far the peak resident memory rose during the run: it must not follow the row count (compare the 10
// 000-row runs).
#include "../tests/imports/xlsfixture.h"
#include "../tests/registers/tst_cadpessoal_dados.h"
#include "common/registertypes.h"
#include "fixtures.h"
#include "hr/hrdirectory.h"
#include "imports/arquivozip.h"
#include "imports/importacadastropessoal.h"
#include "imports/tabelaplanilha.h"
#include "scriptedinteraction.h"
#include "session/tdmprincipal.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>
#include <benchmark/benchmark.h>
#include <map>

using namespace kelm;

namespace
{

QTemporaryDir &pasta()
{
    static QTemporaryDir dir;
    return dir;
}

QVariantList linha(int i)
{
    const QString cpf = test::cpfValido(QString::number(100000000 + i));
    return {QStringLiteral("Pessoa Número %1").arg(i),
            cpf,
            QStringLiteral("MG-%1").arg(i),
            QStringLiteral("SSP"),
            31,
            QStringLiteral("3333-4444"),
            31,
            QStringLiteral("99999-8888"),
            QStringLiteral("pessoa%1@exemplo.com").arg(i),
            756,
            1234,
            56789,
            7,
            QVariant(),
            QStringLiteral("Rua das Flores"),
            10,
            QVariant(),
            QStringLiteral("Centro"),
            QStringLiteral("Belo Horizonte"),
            QStringLiteral("MG"),
            QStringLiteral("30130-000")};
}

// The generated workbook of `linhas` rows in `formato` ("xlsx" or "csv"), made once.
QString arquivo(const QString &formato, int linhas)
{
    static std::map<QString, QString> feitos;
    const QString chave = formato + QString::number(linhas);
    if (const auto achado = feitos.find(chave); achado != feitos.end())
        return achado->second;
    const QString caminho =
        QDir(pasta().path()).filePath(QStringLiteral("pessoas%1.%2").arg(linhas).arg(formato));
    const QStringList titulos = titulosCadastroPessoal();
    if (formato == QLatin1String("csv")) {
        QFile saida(caminho);
        if (!saida.open(QIODevice::WriteOnly))
            return {};
        QByteArray texto = titulos.join(u';').toUtf8() + "\r\n";
        for (int i = 0; i < linhas; ++i) {
            QStringList campos;
            for (const QVariant &v : linha(i))
                campos.append(v.toString());
            texto += campos.join(u';').toUtf8() + "\r\n";
            if (texto.size() > (1 << 20)) {
                saida.write(texto);
                texto.clear();
            }
        }
        saida.write(texto);
    } else {
        test::FolhaXls folha{QStringLiteral("Respostas"), {QVariantList(titulos.cbegin(), titulos.cend())}};
        for (int i = 0; i < linhas; ++i)
            folha.linhas.append(linha(i));
        if (!test::escreverXlsx(caminho, {folha}))
            return {};
    }
    feitos[chave] = caminho;
    return caminho;
}

// The peak resident memory is reset, so the value read after a run is that run's own peak.
void zerarPico()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

qint64 kbDe(const char *campo)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &l : status.readAll().split('\n')) {
        if (l.startsWith(campo))
            return l.mid(qsizetype(strlen(campo))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

void BM_Validacao(benchmark::State &state, const QString &formato)
{
    const int linhas = int(state.range(0));
    const QString caminho = arquivo(formato, linhas);
    if (caminho.isEmpty()) {
        state.SkipWithError("arquivo não gerado");
        return;
    }
    test::TempDataFolder folder;
    auto dm = folder.createDatabase();
    dm->iniciarSessao(QStringLiteral("maria"), QStringLiteral("USUÁRIO"));
    test::impedirValidacaoRh(*dm, true);
    LocalHrDirectory rh(dm->connection());
    test::ScriptedInteraction ui;
    double pico = 0;
    for (auto _ : state) {
        TdmImportarCadastroPessoal importacao(*dm, rh, ui);
        importacao.selecionarTipo(TipoCadastro::BolsistaAmplaCap);
        const qint64 antes = kbDe("VmRSS:");
        zerarPico();
        importacao.abrirPlanilha(caminho);
        ui.confirmAnswers.enqueue(true);
        const auto resultado = importacao.executar(false);
        pico = std::max(pico, double(kbDe("VmHWM:") - antes) / 1024.0);
        if (!resultado.erros.isEmpty() || importacao.totalLinhas() != linhas)
            state.SkipWithError("a planilha gerada deveria passar sem erros");
        ui.clear();
    }
    state.counters["pico_MB"] = pico;
    state.SetItemsProcessed(state.iterations() * linhas);
}

// One pass of the import's reading: every row below the titles as the checks get it.
void BM_Leitura(benchmark::State &state, const QString &formato)
{
    const int linhas = int(state.range(0));
    const QString caminho = arquivo(formato, linhas);
    for (auto _ : state) {
        const PlanilhaImportacao planilha(caminho, colunasCadastroPessoal());
        qint64 lidas = 0;
        planilha.percorrer([&lidas](const QStringList &) {
            ++lidas;
            return true;
        });
        if (lidas != linhas)
            state.SkipWithError("linhas perdidas");
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}

// The import's other pass: the rows counted for the progress bar.
void BM_Contagem(benchmark::State &state, const QString &formato)
{
    const int linhas = int(state.range(0));
    const QString caminho = arquivo(formato, linhas);
    for (auto _ : state) {
        const PlanilhaImportacao planilha(caminho, colunasCadastroPessoal());
        if (planilha.contarLinhas() != linhas)
            state.SkipWithError("linhas perdidas");
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}

// The floor: the worksheet's XML inflated, nothing parsed.
void BM_PisoXlsx(benchmark::State &state)
{
    const int linhas = int(state.range(0));
    const QString caminho = arquivo(QStringLiteral("xlsx"), linhas);
    for (auto _ : state) {
        ArquivoZip zip(caminho);
        const auto entrada = zip.abrir(QStringLiteral("xl/worksheets/sheet1.xml"));
        char bloco[65536];
        qint64 bytes = 0;
        for (qint64 lidos = 0; (lidos = entrada->read(bloco, sizeof bloco)) > 0;)
            bytes += lidos;
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}

// The floor: the CSV's bytes decoded, nothing kept.
void BM_PisoCsv(benchmark::State &state)
{
    const int linhas = int(state.range(0));
    const QString caminho = arquivo(QStringLiteral("csv"), linhas);
    for (auto _ : state) {
        QFile entrada(caminho);
        entrada.open(QIODevice::ReadOnly);
        QStringDecoder utf8(QStringDecoder::Utf8);
        qint64 caracteres = 0;
        while (!entrada.atEnd())
            caracteres += QString(utf8.decode(entrada.read(1 << 16))).size();
        benchmark::DoNotOptimize(caracteres);
    }
    state.SetItemsProcessed(state.iterations() * linhas);
}

BENCHMARK_CAPTURE(BM_Validacao, xlsx, QStringLiteral("xlsx"))
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Leitura, xlsx, QStringLiteral("xlsx"))
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Contagem, xlsx, QStringLiteral("xlsx"))
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PisoXlsx)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Validacao, csv, QStringLiteral("csv"))
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Leitura, csv, QStringLiteral("csv"))
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Contagem, csv, QStringLiteral("csv"))
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PisoCsv)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
