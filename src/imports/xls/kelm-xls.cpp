// kelm-xls FILE: writes every worksheet of an Excel 97-2003 workbook to stdout as lines of text.
//
// FreeXL reads past its buffers on damaged files; it runs here, in a process of its own with
// limits on memory and time, so that a damaged workbook that arrived by e-mail can only end
// this process, never the program that asked for it. The program reads the lines back
// (imports/planilhaxls.cpp); the format is private to the two:
//
//   KELM-XLS 1
//   S <tab> name                          one per worksheet, in workbook order
//   W <tab> index                         the cells of that worksheet follow
//   C <tab> row <tab> col <tab> kind <tab> text
//                                         kind: N number (%.17g), T text, D date (yyyy-mm-dd),
//                                         H date and time, M time of day
//   E                                     the end; without it the output is incomplete
//
// Tabs, line breaks and backslashes in text come as \t, \n, \r and \\.
// Exit status: 0 read, 2 no such file, 3 not a workbook, 4 password-protected, 5 a text cell
// longer than the reader takes, 6 out of memory.
#include <cstdio>
#include <cstring>
#include <freexl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{

enum Saida { Lido = 0, NaoEncontrado = 2, NaoEPlanilha = 3, ComSenha = 4, CelulaLonga = 5, SemMemoria = 6 };

void limitar(int recurso, rlim_t valor)
{
    const rlimit limite{valor, valor};
    setrlimit(recurso, &limite);
}

void escrever(const char *texto)
{
    std::string saida;
    for (const char *p = texto; p && *p; ++p) {
        switch (*p) {
        case '\\':
            saida += "\\\\";
            break;
        case '\t':
            saida += "\\t";
            break;
        case '\n':
            saida += "\\n";
            break;
        case '\r':
            saida += "\\r";
            break;
        default:
            saida += *p;
        }
    }
    std::fputs(saida.c_str(), stdout);
}

struct Livro {
    const void *handle = nullptr;
    ~Livro()
    {
        if (handle)
            freexl_close(handle);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("uso: kelm-xls ARQUIVO\n", stderr);
        return NaoEPlanilha;
    }
    limitar(RLIMIT_CORE, 0);
    limitar(RLIMIT_CPU, 20);
    limitar(RLIMIT_FSIZE, 0);
#if !defined(__SANITIZE_ADDRESS__) && !defined(KELM_XLS_SEM_LIMITE_MEMORIA)
    // The sanitizers reserve far more address space than this; their builds go without.
    limitar(RLIMIT_AS, rlim_t(1024) * 1024 * 1024);
#endif

    Livro livro;
    const int aberto = freexl_open(argv[1], &livro.handle);
    if (aberto == FREEXL_FILE_NOT_FOUND)
        return NaoEncontrado;
    if (aberto == FREEXL_INSUFFICIENT_MEMORY)
        return SemMemoria;
    if (aberto != FREEXL_OK)
        return NaoEPlanilha;
    // FreeXL 1.0.6 says OK but gives no workbook when a shared string runs over more than two
    // continuation records: a text cell of about 16 000 characters or more. It says the same of
    // many damaged files; a file too small to hold such a text (a character takes at least one
    // byte) is damaged.
    if (!livro.handle) {
        constexpr off_t MenorTextoLongo = 16000;
        struct stat estado {
        };
        return stat(argv[1], &estado) == 0 && estado.st_size >= MenorTextoLongo ? CelulaLonga : NaoEPlanilha;
    }
    unsigned int senha = 0;
    if (freexl_get_info(livro.handle, FREEXL_BIFF_PASSWORD, &senha) == FREEXL_OK &&
        senha == FREEXL_BIFF_OBFUSCATED)
        return ComSenha;
    unsigned int planilhas = 0;
    if (freexl_get_info(livro.handle, FREEXL_BIFF_SHEET_COUNT, &planilhas) != FREEXL_OK)
        return NaoEPlanilha;

    std::fputs("KELM-XLS 1\n", stdout);
    for (unsigned int i = 0; i < planilhas && i < 65536; ++i) {
        const char *nome = nullptr;
        if (freexl_get_worksheet_name(livro.handle, static_cast<unsigned short>(i), &nome) != FREEXL_OK)
            nome = "";
        std::fputs("S\t", stdout);
        escrever(nome);
        std::fputs("\n", stdout);
    }
    for (unsigned int i = 0; i < planilhas && i < 65536; ++i) {
        unsigned int linhas = 0;
        unsigned short colunas = 0;
        if (freexl_select_active_worksheet(livro.handle, static_cast<unsigned short>(i)) != FREEXL_OK ||
            freexl_worksheet_dimensions(livro.handle, &linhas, &colunas) != FREEXL_OK)
            return NaoEPlanilha;
        std::printf("W\t%u\n", i);
        for (unsigned int l = 0; l < linhas; ++l) {
            for (unsigned short c = 0; c < colunas; ++c) {
                FreeXL_CellValue valor;
                if (freexl_get_cell_value(livro.handle, l, c, &valor) != FREEXL_OK)
                    continue;
                switch (valor.type) {
                case FREEXL_CELL_INT:
                    std::printf("C\t%u\t%u\tN\t%d\n", l, c, valor.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    std::printf("C\t%u\t%u\tN\t%.17g\n", l, c, valor.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    const char tipo = valor.type == FREEXL_CELL_DATE       ? 'D'
                                      : valor.type == FREEXL_CELL_DATETIME ? 'H'
                                      : valor.type == FREEXL_CELL_TIME     ? 'M'
                                                                           : 'T';
                    std::printf("C\t%u\t%u\t%c\t", l, c, tipo);
                    escrever(valor.value.text_value);
                    std::fputs("\n", stdout);
                    break;
                }
                default:
                    break;
                }
            }
        }
    }
    std::fputs("E\n", stdout);
    return std::fflush(stdout) == 0 ? Lido : SemMemoria;
}
