#include "imports/leitorcsv.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <array>

namespace kelm
{

namespace
{

constexpr qint64 Bloco = 1 << 16;

// Windows-1252 is Latin-1 except for 0x80-0x9F, where it has letters and signs.
constexpr std::array<char16_t, 32> Cp1252Alto{0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                              0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

QString deCp1252(const QByteArray &bytes)
{
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar *saida = texto.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *saida++ = (b >= 0x80 && b < 0xA0) ? QChar(Cp1252Alto[b - 0x80]) : QChar(b);
    }
    return texto;
}

// The file's text a block at a time, in the encoding found.
class Texto
{
public:
    Texto(QFile &arquivo, bool utf8)
        : m_arquivo(arquivo)
        , m_utf8(utf8)
        , m_decodificador(QStringDecoder::Utf8)
    {
    }
    // The next block; empty at the end.
    QString proximo()
    {
        const QByteArray bytes = m_arquivo.read(Bloco);
        if (bytes.isEmpty())
            return {};
        QString texto = m_utf8 ? m_decodificador.decode(bytes) : deCp1252(bytes);
        if (m_primeiro) {
            m_primeiro = false;
            if (texto.startsWith(QChar(0xFEFF)))
                texto.remove(0, 1);
        }
        return texto;
    }

private:
    QFile &m_arquivo;
    bool m_utf8;
    bool m_primeiro = true;
    QStringDecoder m_decodificador;
};

void abrirArquivo(QFile &arquivo, const QString &caminho)
{
    if (!arquivo.open(QIODevice::ReadOnly))
        throw PlanilhaErro(
            QStringLiteral("O arquivo \"%1\" não foi encontrado ou não pode ser lido.").arg(caminho));
}

} // namespace

LeitorCsv::LeitorCsv(const QString &caminho)
    : m_caminho(caminho)
{
    QFile arquivo(caminho);
    abrirArquivo(arquivo, caminho);
    // UTF-8 when every byte fits it; a spreadsheet program saving "CSV" on Windows writes
    // Windows-1252 instead.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QByteArray inicio;
    while (!arquivo.atEnd()) {
        const QByteArray bytes = arquivo.read(Bloco);
        if (bytes.isEmpty())
            break;
        if (inicio.isEmpty())
            inicio = bytes;
        if (bytes.contains('\0'))
            throw PlanilhaErro(mensagemNaoEPlanilha(caminho));
        const QString decodificado = utf8.decode(bytes); // decoding happens on conversion
        if (utf8.hasError()) {
            m_utf8 = false;
            break;
        }
    }
    // The separator the title row uses, outside quotes.
    const QString titulos = m_utf8 ? QString::fromUtf8(inicio) : deCp1252(inicio);
    int pontoEVirgula = 0;
    int virgula = 0;
    bool citado = false;
    for (const QChar c : titulos) {
        if (c == u'"')
            citado = !citado;
        else if (!citado && (c == u'\n' || c == u'\r'))
            break;
        else if (!citado && c == u';')
            ++pontoEVirgula;
        else if (!citado && c == u',')
            ++virgula;
    }
    m_separador = (virgula > pontoEVirgula) ? u',' : u';';
}

QStringList LeitorCsv::planilhas() const
{
    return {QFileInfo(m_caminho).completeBaseName()};
}

void LeitorCsv::ler(int indice, const AoLerLinha &aoLer, const ColunasLidas &colunas) const
{
    if (indice != 0)
        return;
    QFile arquivo(m_caminho);
    abrirArquivo(arquivo, m_caminho);
    Texto texto(arquivo, m_utf8);

    enum class Estado { InicioCampo, Simples, Citado, AspaNoCitado };
    Estado estado = Estado::InicioCampo;
    LinhaPlanilha linha;
    QString campo;
    int coluna = 0;
    bool lida = colunas.contem(0); // the field's column is read
    int numeroLinha = 0;
    bool temCampo = false; // the record has begun (a blank line has none)
    bool depoisDeCr = false;

    // The field is gathered in one buffer that keeps its room from field to field; each cell
    // gets a copy of its own size.
    campo.reserve(TamanhoMaximoCampo);
    const auto fecharCampo = [&] {
        if (lida && coluna < MaximoColunas && !campo.isEmpty())
            linha.append({coluna, QString(campo.constData(), campo.size()), std::nullopt});
        campo.resize(0);
        ++coluna;
        lida = colunas.contem(coluna);
        estado = Estado::InicioCampo;
    };
    const auto acrescentar = [&](QChar c) {
        if (lida && campo.size() < TamanhoMaximoCampo)
            campo.append(c);
    };
    // False when the caller asked to stop.
    const auto fecharLinha = [&]() -> bool {
        if (temCampo)
            fecharCampo();
        bool continuar = true;
        if (!linha.isEmpty())
            continuar = aoLer(numeroLinha, linha);
        linha.clear();
        coluna = 0;
        lida = colunas.contem(0);
        temCampo = false;
        ++numeroLinha;
        return continuar;
    };

    for (QString bloco = texto.proximo(); !bloco.isEmpty(); bloco = texto.proximo()) {
        for (const QChar c : std::as_const(bloco)) {
            if (depoisDeCr) {
                depoisDeCr = false;
                if (c == u'\n' && estado != Estado::Citado)
                    continue;
            }
            switch (estado) {
            case Estado::Citado:
                if (c == u'"')
                    estado = Estado::AspaNoCitado;
                else
                    acrescentar(c);
                continue;
            case Estado::AspaNoCitado:
                if (c == u'"') {
                    acrescentar(c);
                    estado = Estado::Citado;
                    continue;
                }
                // The quoted part ended; what follows up to the separator is kept as typed.
                estado = Estado::Simples;
                break;
            case Estado::InicioCampo:
                if (c == u'"') {
                    temCampo = true;
                    estado = Estado::Citado;
                    continue;
                }
                break;
            case Estado::Simples:
                break;
            }
            if (c == m_separador) {
                temCampo = true;
                fecharCampo();
            } else if (c == u'\n' || c == u'\r') {
                depoisDeCr = (c == u'\r');
                if (!fecharLinha())
                    return;
            } else {
                temCampo = true;
                estado = Estado::Simples;
                acrescentar(c);
            }
        }
    }
    if (temCampo || !linha.isEmpty())
        fecharLinha();
}

} // namespace kelm
