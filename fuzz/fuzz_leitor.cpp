// libFuzzer target: one spreadsheet reader fed arbitrary bytes as a file, the way an import
// opens what arrived by e-mail. Built once per format (KELM_FUZZ_SUFIXO: the file's suffix).
// A reader may refuse the bytes (PlanilhaErro); it must never crash, hang or leak.
#include "imports/leitorplanilha.h"
#include "imports/tabelaplanilha.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace
{

QTemporaryDir &pasta()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QString caminho =
        QDir(pasta().path()).filePath(QStringLiteral("entrada.") + QStringLiteral(KELM_FUZZ_SUFIXO));
    {
        QFile arquivo(caminho);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        arquivo.write(reinterpret_cast<const char *>(dados), qint64(tamanho));
    }
    try {
        // The whole way an import goes: every worksheet read up to the rows a worksheet holds,
        // then the import's choice of worksheet and titles, its count of rows and its reading.
        const auto leitor = kelm::abrirLeitorPlanilha(caminho);
        const QStringList nomes = leitor->planilhas();
        for (int i = 0; i < nomes.size() && i < 8; ++i)
            leitor->ler(i, [](int linha, const kelm::LinhaPlanilha &) {
                return linha < kelm::PlanilhaImportacao::MaximoLinhas;
            });
        const kelm::PlanilhaImportacao planilha(caminho,
                                                {{QStringLiteral("CPF"), 11}, {QStringLiteral("NOME"), 0}});
        planilha.contarLinhas();
        planilha.percorrer([](const QStringList &) { return true; });
    } catch (const kelm::PlanilhaErro &) {
    }
    return 0;
}
