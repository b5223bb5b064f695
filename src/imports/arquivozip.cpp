#include "imports/arquivozip.h"

#include "imports/leitorplanilha.h"

#include <QFile>
#include <zip.h>

namespace kelm
{

namespace
{

// One entry of the archive as a sequential device; libzip inflates as it is read.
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
        return lidos;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    zip_file_t *m_arquivo;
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
    zip_file_t *arquivo = zip_fopen(m_zip, nome.toUtf8().constData(), 0);
    if (!arquivo) {
        if (contem(nome)) // there, but compressed in a way libzip cannot read, or encrypted
            throw PlanilhaErro(mensagemNaoEPlanilha(m_caminho));
        return nullptr;
    }
    return std::make_unique<EntradaZip>(arquivo);
}

} // namespace kelm
