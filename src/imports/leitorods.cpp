#include "imports/leitorods.h"

#include "imports/arquivozip.h"

#include <QDateTime>
#include <QXmlStreamReader>

namespace kelm
{

namespace
{

const QString Conteudo = QStringLiteral("content.xml");
constexpr int TamanhoMaximoTexto = 4096;
constexpr int MaximoColunas = 16384;
// A row holding something repeated more often than this is taken this many times.
constexpr int MaximoRepeticoes = 65536;

QStringView atributo(const QXmlStreamReader &xml, QStringView nome)
{
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        if (a.name() == nome)
            return a.value();
    }
    return {};
}

int repeticoes(const QXmlStreamReader &xml, QStringView nome)
{
    bool ok = false;
    const int n = atributo(xml, nome).toInt(&ok);
    return ok && n > 1 ? n : 1;
}

// The cell the parser is on: its value from the attributes, its text from the paragraphs.
CelulaPlanilha lerCelula(QXmlStreamReader &xml, const QString &caminho)
{
    CelulaPlanilha c;
    const QStringView tipo = atributo(xml, u"value-type");
    if (tipo == u"float" || tipo == u"percentage" || tipo == u"currency") {
        bool ok = false;
        const double numero = atributo(xml, u"value").toDouble(&ok);
        if (ok) {
            c.texto = textoDoNumero(numero);
            c.numero = numero;
        }
    } else if (tipo == u"date") {
        const QString valor = atributo(xml, u"date-value").toString();
        const QDate data = QDate::fromString(valor.left(10), Qt::ISODate);
        if (data.isValid())
            c.texto = data.toString(QStringLiteral("dd/MM/yyyy"));
    } else if (tipo == u"boolean") {
        const QStringView valor = atributo(xml, u"boolean-value");
        c.texto = valor == u"true" || valor == u"1" ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
    }
    const bool temValor = !c.texto.isEmpty();
    // The paragraphs: the text of a text cell, and of any cell whose value was not understood.
    QString texto;
    int profundidade = 1;
    while (profundidade > 0 && !xml.atEnd()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::StartElement) {
            if (xml.name() == u"p") {
                const QString paragrafo = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (!temValor && texto.size() < TamanhoMaximoTexto) {
                    if (!texto.isEmpty())
                        texto += u'\n';
                    texto += QStringView(paragrafo).left(TamanhoMaximoTexto - texto.size());
                }
            } else {
                ++profundidade;
            }
        } else if (t == QXmlStreamReader::EndElement) {
            --profundidade;
        }
    }
    if (xml.hasError())
        throw PlanilhaErro(mensagemNaoEPlanilha(caminho));
    if (!temValor)
        c.texto = texto;
    return c;
}

} // namespace

LeitorOds::LeitorOds(const QString &caminho, std::unique_ptr<ArquivoZip> zip)
    : m_caminho(caminho)
    , m_zip(std::move(zip))
{
    const std::unique_ptr<QIODevice> entrada = m_zip->abrir(Conteudo);
    if (!entrada)
        throw PlanilhaErro(mensagemNaoEPlanilha(caminho));
    QXmlStreamReader xml(entrada.get());
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"table" &&
            xml.namespaceUri().contains(u"table")) {
            m_nomes.append(atributo(xml, u"name").toString());
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        throw PlanilhaErro(mensagemNaoEPlanilha(caminho));
}

LeitorOds::~LeitorOds() = default;

QStringList LeitorOds::planilhas() const
{
    return m_nomes;
}

void LeitorOds::ler(int indice, const AoLerLinha &aoLer, const ColunasLidas &colunas) const
{
    const std::unique_ptr<QIODevice> entrada = m_zip->abrir(Conteudo);
    if (!entrada)
        throw PlanilhaErro(mensagemNaoEPlanilha(m_caminho));
    QXmlStreamReader xml(entrada.get());
    int tabela = -1;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"table" ||
            !xml.namespaceUri().contains(u"table"))
            continue;
        if (++tabela < indice) {
            xml.skipCurrentElement();
            continue;
        }
        break;
    }
    if (tabela != indice) {
        if (xml.hasError())
            throw PlanilhaErro(mensagemNaoEPlanilha(m_caminho));
        return;
    }

    qint64 numeroLinha = 0;
    int profundidade = 1; // inside the table
    while (profundidade > 0 && !xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            --profundidade;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() != u"table-row") {
            ++profundidade; // header rows, row groups: their rows come inside
            continue;
        }
        const int vezes = repeticoes(xml, u"number-rows-repeated");
        LinhaPlanilha linha;
        qint64 coluna = 0;
        while (!xml.atEnd()) {
            const auto t = xml.readNext();
            if (t == QXmlStreamReader::EndElement)
                break; // the row's end
            if (t != QXmlStreamReader::StartElement)
                continue;
            const int repetidas = repeticoes(xml, u"number-columns-repeated");
            const bool celula = xml.name() == u"table-cell";
            // A covered cell under a merged one, or cells of columns not read.
            if (!celula || !colunas.algumaEntre(coluna, coluna + repetidas - 1)) {
                xml.skipCurrentElement();
                coluna += repetidas;
                continue;
            }
            CelulaPlanilha c = lerCelula(xml, m_caminho);
            if (!c.texto.isEmpty()) {
                for (int i = 0; i < repetidas && coluna + i < MaximoColunas; ++i) {
                    if (!colunas.contem(int(coluna + i)))
                        continue;
                    c.coluna = int(coluna + i);
                    linha.append(c);
                }
            }
            coluna += repetidas;
        }
        if (!linha.isEmpty()) {
            for (int i = 0; i < std::min(vezes, MaximoRepeticoes); ++i) {
                if (numeroLinha + i > std::numeric_limits<int>::max() || !aoLer(int(numeroLinha + i), linha))
                    return;
            }
        }
        numeroLinha += vezes;
    }
    if (xml.hasError())
        throw PlanilhaErro(mensagemNaoEPlanilha(m_caminho));
}

} // namespace kelm
