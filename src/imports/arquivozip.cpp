#include "imports/arquivozip.h"

#include "imports/leitorplanilha.h"

#include <QFile>
#include <algorithm>
#include <zip.h>

namespace kelm
{

namespace
{

// No worksheet this system imports comes near this once unpacked (a million rows of a few
// columns take some hundred megabytes); a small archive that unpacks past it is a bomb, refused
// before a byte is inflated. libzip stops an entry at the size its directory declares.
constexpr zip_uint64_t MaximoDescompactado = zip_uint64_t(512) * 1024 * 1024;

// Elements nested deeper than this are no spreadsheet (a workbook's parts nest about ten deep);
// millions of nested elements would make an XML reader keep millions of open names.
constexpr int MaximoAninhamento = 1000;

// Follows how deep the elements of an XML text nest as its bytes pass, without parsing it:
// start and end tags are told apart from comments, CDATA, declarations and quoted attribute
// values. A text that is no XML only moves the count about; the readers reject it themselves.
class AninhamentoXml
{
public:
    // False once the elements nest deeper than the limit.
    bool passar(const char *dados, qint64 tamanho)
    {
        for (qint64 i = 0; i < tamanho; ++i)
            passar(dados[i]);
        return m_profundidade <= MaximoAninhamento;
    }

private:
    enum class Estado { Texto, Menor, Abertura, Aspas, Fechamento, Comentario, Cdata, Declaracao, Instrucao };

    void passar(char c)
    {
        switch (m_estado) {
        case Estado::Texto:
            if (c == '<')
                m_estado = Estado::Menor;
            break;
        case Estado::Menor:
            if (c == '/') {
                m_estado = Estado::Fechamento;
            } else if (c == '?') {
                m_estado = Estado::Instrucao;
            } else if (c == '!') {
                m_estado = Estado::Declaracao; // a comment or CDATA shows at its next character
                m_depoisDoSinal = 0;
            } else {
                m_estado = Estado::Abertura;
                ++m_profundidade;
            }
            break;
        case Estado::Abertura:
            if (c == '"' || c == '\'') {
                m_aspas = c;
                m_estado = Estado::Aspas;
            } else if (c == '>') {
                if (m_anterior == '/')
                    descer();
                m_estado = Estado::Texto;
            }
            break;
        case Estado::Aspas:
            if (c == m_aspas)
                m_estado = Estado::Abertura;
            break;
        case Estado::Fechamento:
            if (c == '>') {
                descer();
                m_estado = Estado::Texto;
            }
            break;
        case Estado::Declaracao:
            if (m_depoisDoSinal++ == 0 && c == '-')
                m_estado = Estado::Comentario;
            else if (m_depoisDoSinal == 1 && c == '[')
                m_estado = Estado::Cdata;
            else if (c == '>')
                m_estado = Estado::Texto;
            break;
        case Estado::Comentario:
            if (c == '>' && m_anterior == '-' && m_antesDoAnterior == '-')
                m_estado = Estado::Texto;
            break;
        case Estado::Cdata:
            if (c == '>' && m_anterior == ']' && m_antesDoAnterior == ']')
                m_estado = Estado::Texto;
            break;
        case Estado::Instrucao:
            if (c == '>' && m_anterior == '?')
                m_estado = Estado::Texto;
            break;
        }
        m_antesDoAnterior = m_anterior;
        m_anterior = c;
    }
    void descer() { m_profundidade = std::max(0, m_profundidade - 1); }

    Estado m_estado = Estado::Texto;
    int m_profundidade = 0;
    int m_depoisDoSinal = 0;
    char m_aspas = 0;
    char m_anterior = 0;
    char m_antesDoAnterior = 0;
};

// One entry of the archive as a sequential device; libzip inflates as it is read. An entry
// whose elements nest too deep ends in a read error.
class EntradaZip : public QIODevice
{
public:
    explicit EntradaZip(zip_file_t *arquivo)
        : m_arquivo(arquivo)
    {
        // The readers ask for blocks: a second buffer would only copy them again.
        QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~EntradaZip() override { zip_fclose(m_arquivo); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *dados, qint64 tamanho) override
    {
        const zip_int64_t lidos = zip_fread(m_arquivo, dados, zip_uint64_t(tamanho));
        if (lidos < 0) {
            setErrorString(QString::fromUtf8(zip_file_strerror(m_arquivo)));
            return -1;
        }
        if (!m_aninhamento.passar(dados, lidos)) {
            setErrorString(QStringLiteral("elementos aninhados demais"));
            return -1;
        }
        return lidos;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_arquivo;
    AninhamentoXml m_aninhamento;
};

} // namespace

ArquivoZip::ArquivoZip(const QString &caminho)
    : m_caminho(caminho)
{
    int erro = 0;
    m_zip = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &erro);
    if (!m_zip)
        throw PlanilhaErro(mensagemNaoEPlanilha(caminho));
}

ArquivoZip::~ArquivoZip()
{
    zip_discard(m_zip);
}

bool ArquivoZip::contem(const QString &nome) const
{
    return zip_name_locate(m_zip, nome.toUtf8().constData(), 0) >= 0;
}

QByteArray ArquivoZip::ler(const QString &nome, qint64 limite) const
{
    const std::unique_ptr<QIODevice> entrada = abrir(nome);
    if (!entrada)
        return {};
    QByteArray dados;
    char bloco[65536];
    for (;;) {
        const qint64 lidos = entrada->read(bloco, sizeof bloco);
        if (lidos < 0)
            throw PlanilhaErro(mensagemNaoEPlanilha(m_caminho));
        if (lidos == 0)
            break;
        if (dados.size() + lidos > limite)
            throw PlanilhaErro(
                QStringLiteral("O arquivo \"%1\" é grande demais para ser lido.").arg(m_caminho));
        dados.append(bloco, lidos);
    }
    return dados;
}

std::unique_ptr<QIODevice> ArquivoZip::abrir(const QString &nome) const
{
    zip_stat_t estado{};
    if (zip_stat(m_zip, nome.toUtf8().constData(), 0, &estado) == 0 && (estado.valid & ZIP_STAT_SIZE) &&
        estado.size > MaximoDescompactado)
        throw PlanilhaErro(QStringLiteral("O arquivo \"%1\" é grande demais para ser lido: descompactado, "
                                          "passa de 512 MB.")
                               .arg(m_caminho));
    zip_file_t *arquivo = zip_fopen(m_zip, nome.toUtf8().constData(), 0);
    if (!arquivo) {
        if (contem(nome)) // there, but compressed in a way libzip cannot read, or encrypted
            throw PlanilhaErro(mensagemNaoEPlanilha(m_caminho));
        return nullptr;
    }
    return std::make_unique<EntradaZip>(arquivo);
}

} // namespace kelm
