#include "imports/leitorxlsx.h"

#include "imports/arquivozip.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace kelm
{

namespace
{

// The longest text kept of a shared string; the imports cut their cells far shorter.
constexpr int TamanhoMaximoTexto = 4096;
constexpr int MaximoColunas = 16384;

QString pastaDe(const QString &parte)
{
    const qsizetype barra = parte.lastIndexOf(u'/');
    return barra < 0 ? QString() : parte.left(barra);
}

// A relationship target as a part name: absolute ("/xl/...") or relative to the source's folder.
QString resolver(const QString &pasta, const QString &alvo)
{
    QStringList partes = alvo.startsWith(u'/') ? QStringList() : pasta.split(u'/', Qt::SkipEmptyParts);
    for (const QString &parte : alvo.split(u'/', Qt::SkipEmptyParts)) {
        if (parte == QLatin1String(".."))
            partes.isEmpty() ? void() : partes.removeLast();
        else if (parte != QLatin1String("."))
            partes.append(parte);
    }
    return partes.join(u'/');
}

QStringView atributo(const QXmlStreamAttributes &atributos, QStringView nome)
{
    for (const QXmlStreamAttribute &a : atributos) {
        if (a.name() == nome)
            return a.value();
    }
    return {};
}

QStringView atributo(const QXmlStreamReader &xml, QStringView nome)
{
    // Through a const copy: iterating the reader's list itself would detach it, a deep copy of
    // every attribute at every element.
    const QXmlStreamAttributes atributos = xml.attributes();
    for (const QXmlStreamAttribute &a : atributos) {
        if (a.name() == nome)
            return a.value();
    }
    return {};
}

// "B12" -> 1; -1 when there is no column.
int colunaDe(QStringView referencia)
{
    int coluna = 0;
    int letras = 0;
    for (const QChar c : referencia) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            coluna = coluna * 26 + (u - u'A' + 1);
        else if (u >= u'a' && u <= u'z')
            coluna = coluna * 26 + (u - u'a' + 1);
        else
            break;
        if (++letras > 3)
            return -1;
    }
    return letras == 0 ? -1 : coluna - 1;
}

int linhaDe(QStringView referencia)
{
    qsizetype i = 0;
    while (i < referencia.size() && !referencia.at(i).isDigit())
        ++i;
    bool ok = false;
    const int linha = referencia.mid(i).toInt(&ok);
    return ok && linha > 0 ? linha - 1 : -1;
}

// Built-in number formats that show dates or times.
bool formatoEmbutidoDeData(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

bool formatoEmbutidoSoHora(int id)
{
    return (id >= 18 && id <= 21) || (id >= 45 && id <= 47);
}

// What a format code shows, once its quoted text, escapes and [colour]/[$currency] parts are
// left out: day, month or year letters make a date; hour or second letters alone a time.
QString letrasDoFormato(const QString &codigo)
{
    static const QRegularExpression literais(QStringLiteral(R"("[^"]*"|\\.|\[[^\]]*\]|_.|\*.)"));
    QString resto = codigo;
    resto.remove(literais);
    return resto.toLower();
}

[[noreturn]] void danificado(const QString &caminho)
{
    throw PlanilhaErro(mensagemNaoEPlanilha(caminho));
}

} // namespace

LeitorXlsx::LeitorXlsx(const QString &caminho, std::unique_ptr<ArquivoZip> zip)
    : m_caminho(caminho)
    , m_zip(std::move(zip))
{
    QHash<QString, QString> raiz;
    lerRelacoes(QStringLiteral("_rels/.rels"), raiz, nullptr, nullptr);
    QString livro = raiz.value(QStringLiteral("officeDocument"));
    if (livro.isEmpty())
        livro = QStringLiteral("xl/workbook.xml");
    if (!m_zip->contem(livro))
        danificado(caminho);
    lerLivro(livro);
}

LeitorXlsx::~LeitorXlsx() = default;

// The relationships of a part: sheets by id into `alvos`, and the shared strings and styles.
void LeitorXlsx::lerRelacoes(const QString &arquivo, QHash<QString, QString> &alvos, QString *textos,
                             QString *estilos) const
{
    const QString pastaFonte = pastaDe(pastaDe(arquivo)); // "xl/_rels/x.rels" -> "xl"
    QXmlStreamReader xml(m_zip->ler(arquivo));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"Relationship")
            continue;
        const QString tipo = atributo(xml, u"Type").toString();
        const QString alvo = resolver(pastaFonte, atributo(xml, u"Target").toString());
        const QString ultimo = tipo.section(u'/', -1);
        if (textos && ultimo == QLatin1String("sharedStrings"))
            *textos = alvo;
        else if (estilos && ultimo == QLatin1String("styles"))
            *estilos = alvo;
        else if (ultimo == QLatin1String("officeDocument"))
            alvos.insert(ultimo, alvo);
        else
            alvos.insert(atributo(xml, u"Id").toString(), alvo);
    }
}

void LeitorXlsx::lerLivro(const QString &parte)
{
    const QString pasta = pastaDe(parte);
    QHash<QString, QString> alvos;
    QString textos;
    QString estilos;
    const QString relacoes = (pasta.isEmpty() ? QString() : pasta + u'/') + QStringLiteral("_rels/") +
                             parte.section(u'/', -1) + QStringLiteral(".rels");
    lerRelacoes(relacoes, alvos, &textos, &estilos);

    QXmlStreamReader xml(m_zip->ler(parte));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbookPr") {
            const QStringView base = atributo(xml, u"date1904");
            m_base1904 = base == u"1" || base == u"true";
        } else if (xml.name() == u"sheet") {
            QString alvo;
            for (const QXmlStreamAttribute &a : xml.attributes()) {
                if (a.name() == u"id")
                    alvo = alvos.value(a.value().toString());
            }
            if (alvo.isEmpty())
                alvo = QStringLiteral("%1/worksheets/sheet%2.xml").arg(pasta).arg(m_nomes.size() + 1);
            m_nomes.append(atributo(xml, u"name").toString());
            m_partes.append(alvo);
        }
    }
    if (xml.hasError())
        danificado(m_caminho);
    if (textos.isEmpty() && m_zip->contem(pasta + QStringLiteral("/sharedStrings.xml")))
        textos = pasta + QStringLiteral("/sharedStrings.xml");
    if (estilos.isEmpty() && m_zip->contem(pasta + QStringLiteral("/styles.xml")))
        estilos = pasta + QStringLiteral("/styles.xml");
    if (!textos.isEmpty())
        lerTextos(textos);
    if (!estilos.isEmpty())
        lerEstilos(estilos);
}

void LeitorXlsx::lerTextos(const QString &parte)
{
    const std::unique_ptr<QIODevice> entrada = m_zip->abrir(parte);
    if (!entrada)
        return;
    QXmlStreamReader xml(entrada.get());
    QString texto;
    int foneticos = 0; // inside <rPh>, the reading aid of East Asian text, not shown
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"si")
                texto.clear();
            else if (xml.name() == u"rPh")
                ++foneticos;
            else if (xml.name() == u"t" && foneticos == 0) {
                const QString parteTexto = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                texto.append(QStringView(parteTexto).left(TamanhoMaximoTexto - texto.size()));
            }
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == u"si")
                m_textos.append(texto);
            else if (xml.name() == u"rPh")
                --foneticos;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        danificado(m_caminho);
}

void LeitorXlsx::lerEstilos(const QString &parte)
{
    QXmlStreamReader xml(m_zip->ler(parte));
    QHash<int, Formato> proprios;
    bool emXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            emXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"numFmt") {
            const QString letras = letrasDoFormato(atributo(xml, u"formatCode").toString());
            const int id = atributo(xml, u"numFmtId").toInt();
            if (letras.contains(u'd') || letras.contains(u'y') || letras.contains(u'a'))
                proprios.insert(id, Formato::Data);
            else if (letras.contains(u'h') || letras.contains(u's'))
                proprios.insert(id, Formato::Hora);
            else if (letras.contains(u'm') && !letras.contains(u'0') && !letras.contains(u'#'))
                proprios.insert(id, Formato::Data);
            else
                proprios.insert(id, Formato::Numero);
        } else if (xml.name() == u"cellXfs") {
            emXfs = true;
        } else if (emXfs && xml.name() == u"xf") {
            const int id = atributo(xml, u"numFmtId").toInt();
            Formato formato = Formato::Numero;
            if (proprios.contains(id))
                formato = proprios.value(id);
            else if (formatoEmbutidoSoHora(id))
                formato = Formato::Hora;
            else if (formatoEmbutidoDeData(id))
                formato = Formato::Data;
            m_formatos.append(formato);
        }
    }
    if (xml.hasError())
        danificado(m_caminho);
}

QStringList LeitorXlsx::planilhas() const
{
    return m_nomes;
}

CelulaPlanilha LeitorXlsx::celula(int coluna, QStringView tipo, int estilo, const QString &valor) const
{
    CelulaPlanilha c{coluna, {}, std::nullopt};
    if (tipo == u"s") {
        bool ok = false;
        const int indice = valor.toInt(&ok);
        if (ok && indice >= 0 && indice < m_textos.size())
            c.texto = m_textos.at(indice);
    } else if (tipo == u"b") {
        c.texto = valor.trimmed() == u"1" ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
    } else if (tipo == u"d") {
        const QDateTime momento = QDateTime::fromString(valor, Qt::ISODate);
        c.texto = momento.isValid() ? momento.date().toString(QStringLiteral("dd/MM/yyyy")) : valor;
    } else if (tipo.isEmpty() || tipo == u"n") {
        bool ok = false;
        const double numero = valor.toDouble(&ok);
        if (!ok) {
            c.texto = valor;
            return c;
        }
        const Formato formato =
            (estilo >= 0 && estilo < m_formatos.size()) ? m_formatos.at(estilo) : Formato::Numero;
        if (formato == Formato::Data) {
            c.texto = textoDaDataSerial(numero, m_base1904);
        } else if (formato == Formato::Hora && numero >= 0 && numero < 1) {
            c.texto = QTime(0, 0).addSecs(int(std::llround(numero * 86400.0)) % 86400).toString(u"HH:mm:ss");
        } else {
            c.texto = textoDoNumero(numero);
            c.numero = numero;
        }
    } else {
        c.texto = valor; // a formula's text ("str"), an inline string read apart, an error ("e")
    }
    return c;
}

void LeitorXlsx::ler(int indice, const AoLerLinha &aoLer) const
{
    if (indice < 0 || indice >= m_partes.size())
        return;
    const std::unique_ptr<QIODevice> entrada = m_zip->abrir(m_partes.at(indice));
    if (!entrada)
        danificado(m_caminho);
    QXmlStreamReader xml(entrada.get());

    LinhaPlanilha linha;
    int numeroLinha = -1;
    int coluna = -1;
    QString tipo;
    int estilo = 0;
    QString valor;
    bool emCelula = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView nome = xml.name();
            if (nome == u"row") {
                const QStringView r = atributo(xml, u"r");
                bool ok = false;
                const int lida = r.toInt(&ok);
                numeroLinha = ok && lida > 0 ? lida - 1 : numeroLinha + 1;
                linha.clear();
                coluna = -1;
            } else if (nome == u"c") {
                const QXmlStreamAttributes atributos = xml.attributes();
                const QStringView referencia = atributo(atributos, u"r");
                const int referida = colunaDe(referencia);
                coluna = referida >= 0 ? referida : coluna + 1;
                if (const int l = linhaDe(referencia); l >= 0 && numeroLinha < 0)
                    numeroLinha = l;
                tipo = atributo(atributos, u"t").toString();
                estilo = atributo(atributos, u"s").toInt();
                valor.clear();
                emCelula = true;
            } else if (emCelula && nome == u"v") {
                valor = xml.readElementText(QXmlStreamReader::SkipChildElements);
            } else if (emCelula && nome == u"is") {
                // An inline string: its runs' text, without the phonetic reading aid.
                int profundidade = 1;
                bool fonetico = false;
                while (profundidade > 0 && !xml.atEnd()) {
                    const auto t = xml.readNext();
                    if (t == QXmlStreamReader::StartElement) {
                        ++profundidade;
                        if (xml.name() == u"rPh")
                            fonetico = true;
                        else if (xml.name() == u"t" && !fonetico) {
                            valor += xml.readElementText(QXmlStreamReader::IncludeChildElements);
                            --profundidade;
                        }
                    } else if (t == QXmlStreamReader::EndElement) {
                        --profundidade;
                        if (xml.name() == u"rPh")
                            fonetico = false;
                    }
                }
                valor.truncate(TamanhoMaximoTexto);
                tipo = QStringLiteral("inlineStr");
            } else if (emCelula && nome == u"f") {
                xml.skipCurrentElement();
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QStringView nome = xml.name();
            if (nome == u"c" && emCelula) {
                emCelula = false;
                if (coluna < MaximoColunas && !valor.isEmpty()) {
                    CelulaPlanilha c = celula(coluna, tipo, estilo, valor);
                    if (!c.texto.isEmpty())
                        linha.append(std::move(c));
                }
            } else if (nome == u"row") {
                if (!linha.isEmpty() && numeroLinha >= 0 && !aoLer(numeroLinha, linha))
                    return;
                linha.clear();
            }
            break;
        }
        default:
            break;
        }
    }
    if (xml.hasError())
        danificado(m_caminho);
}

} // namespace kelm
