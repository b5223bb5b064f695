#include "imports/leitorxlsx.h"

#include "imports/arquivozip.h"
#include "imports/varreduraxml.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <charconv>
#include <cmath>
#include <optional>

namespace kelm
{

namespace
{

// The longest text kept of a shared string; the imports cut their cells far shorter.
constexpr int TamanhoMaximoTexto = 4096;
constexpr int MaximoColunas = 16384;
constexpr qint64 MaximoLinhas = 1048576;
// The shared strings are kept while the sheet is read: bounded in number and in characters
// (a few tens of megabytes), far above what a worksheet of people or payments holds.
constexpr qsizetype MaximoTextos = 1000000;
constexpr qint64 MaximoCaracteresTextos = qint64(16) * 1024 * 1024;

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
int colunaDe(std::string_view referencia)
{
    int coluna = 0;
    int letras = 0;
    for (const char c : referencia) {
        if (c >= 'A' && c <= 'Z')
            coluna = coluna * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            coluna = coluna * 26 + (c - 'a' + 1);
        else
            break;
        if (++letras > 3)
            return -1;
    }
    return letras == 0 ? -1 : coluna - 1;
}

std::string_view semBrancos(std::string_view texto)
{
    const auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!texto.empty() && branco(texto.front()))
        texto.remove_prefix(1);
    while (!texto.empty() && branco(texto.back()))
        texto.remove_suffix(1);
    return texto;
}

// A whole number written in the part (blanks around it allowed), as QString::toLongLong reads one.
std::optional<qint64> inteiro(std::string_view texto)
{
    texto = semBrancos(texto);
    if (!texto.empty() && texto.front() == '+')
        texto.remove_prefix(1);
    qint64 valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size())
        return std::nullopt;
    return valor;
}

// A number written in the part ("1234", "-0.5", "1.5E+10"), as QString::toDouble reads one.
std::optional<double> real(std::string_view texto)
{
    texto = semBrancos(texto);
    if (!texto.empty() && texto.front() == '+')
        texto.remove_prefix(1);
    double valor = 0;
    const auto [fim, erro] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (texto.empty() || erro != std::errc() || fim != texto.data() + texto.size())
        return std::nullopt;
    return valor;
}

int linhaDe(std::string_view referencia)
{
    std::size_t i = 0;
    while (i < referencia.size() && !(referencia[i] >= '0' && referencia[i] <= '9'))
        ++i;
    const std::optional<qint64> linha = inteiro(referencia.substr(i));
    return linha && *linha > 0 && *linha <= MaximoLinhas ? int(*linha - 1) : -1;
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
    qint64 caracteres = 0;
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
            if (xml.name() == u"si") {
                caracteres += texto.size();
                if (m_textos.size() >= MaximoTextos || caracteres > MaximoCaracteresTextos)
                    throw PlanilhaErro(
                        QStringLiteral("O arquivo \"%1\" tem textos demais para ser importado "
                                       "(mais de um milhão de textos diferentes ou 16 milhões "
                                       "de caracteres); divida a planilha em arquivos menores.")
                            .arg(m_caminho));
                m_textos.append(texto);
            } else if (xml.name() == u"rPh")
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

CelulaPlanilha LeitorXlsx::celula(int coluna, std::string_view tipo, int estilo, std::string_view valor) const
{
    CelulaPlanilha c{coluna, {}, std::nullopt};
    if (tipo == "s") {
        const std::optional<qint64> indice = inteiro(valor);
        if (indice && *indice >= 0 && *indice < m_textos.size())
            c.texto = m_textos.at(qsizetype(*indice));
    } else if (tipo == "b") {
        c.texto = semBrancos(valor) == "1" ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
    } else if (tipo == "d") {
        const QString texto = QString::fromUtf8(valor.data(), qsizetype(valor.size()));
        const QDateTime momento = QDateTime::fromString(texto, Qt::ISODate);
        c.texto = momento.isValid() ? momento.date().toString(QStringLiteral("dd/MM/yyyy")) : texto;
    } else if (tipo.empty() || tipo == "n") {
        const std::optional<double> numero = real(valor);
        if (!numero) {
            c.texto = QString::fromUtf8(valor.data(), qsizetype(valor.size())).left(TamanhoMaximoTexto);
            return c;
        }
        const Formato formato =
            (estilo >= 0 && estilo < m_formatos.size()) ? m_formatos.at(estilo) : Formato::Numero;
        if (formato == Formato::Data) {
            c.texto = textoDaDataSerial(*numero, m_base1904);
        } else if (formato == Formato::Hora && *numero >= 0 && *numero < 1) {
            c.texto = QTime(0, 0).addSecs(int(std::llround(*numero * 86400.0)) % 86400).toString(u"HH:mm:ss");
        } else {
            c.texto = textoDoNumero(*numero);
            c.numero = *numero;
        }
    } else {
        // A formula's text ("str"), an inline string, an error ("e").
        c.texto = QString::fromUtf8(valor.data(), qsizetype(valor.size())).left(TamanhoMaximoTexto);
    }
    return c;
}

void LeitorXlsx::ler(int indice, const AoLerLinha &aoLer, const ColunasLidas &colunas) const
{
    varrer(indice, colunas, &aoLer, nullptr);
}

void LeitorXlsx::lerColunas(int indice, const AoLerColunas &aoLer, const ColunasLidas &colunas) const
{
    varrer(indice, colunas, nullptr, &aoLer);
}

bool LeitorXlsx::temTexto(std::string_view tipo, std::string_view valor) const
{
    if (tipo != "s")
        return !valor.empty();
    const std::optional<qint64> indice = inteiro(valor);
    return indice && *indice >= 0 && *indice < m_textos.size() && !m_textos.at(qsizetype(*indice)).isEmpty();
}

// The worksheet's rows to `aoLer`, or only their cells' columns to `aoLerColunas`.
void LeitorXlsx::varrer(int indice, const ColunasLidas &lidas, const AoLerLinha *aoLer,
                        const AoLerColunas *aoLerColunas) const
{
    if (indice < 0 || indice >= m_partes.size())
        return;
    const std::unique_ptr<QIODevice> entrada = m_zip->abrir(m_partes.at(indice));
    if (!entrada)
        danificado(m_caminho);
    // A worksheet is most of a workbook's bytes: read by the small scanner, not QXmlStreamReader.
    VarreduraXml xml(*entrada);

    LinhaPlanilha linha;
    QList<int> colunas;
    int numeroLinha = -1;
    int coluna = -1;
    std::string tipo;
    int estilo = 0;
    std::string valor;
    bool emCelula = false;
    bool emTextoEmLinha = false; // inside <is>, an inline string
    int foneticos = 0;           // inside <rPh>, the reading aid of East Asian text, not shown
    bool capturar = false;       // inside the <v> or <t> whose text is the cell's
    bool colunaLida = false;     // the cell's column is one asked for
    for (;;) {
        switch (xml.proximo()) {
        case VarreduraXml::Evento::FimDoDocumento:
            return;
        case VarreduraXml::Evento::Erro:
            danificado(m_caminho);
        case VarreduraXml::Evento::Texto:
            if (capturar && valor.size() < VarreduraXml::LimiteTexto)
                valor += xml.texto();
            break;
        case VarreduraXml::Evento::Inicio: {
            const std::string_view nome = xml.nome();
            if (nome == "c") {
                const std::string_view referencia = xml.atributo("r");
                const int referida = colunaDe(referencia);
                coluna = referida >= 0 ? referida : coluna + 1;
                if (const int l = linhaDe(referencia); l >= 0 && numeroLinha < 0)
                    numeroLinha = l;
                tipo = xml.atributo("t");
                estilo = int(inteiro(xml.atributo("s")).value_or(0));
                valor.clear();
                colunaLida = coluna < MaximoColunas && lidas.contem(coluna);
                emCelula = true;
                emTextoEmLinha = false;
                foneticos = 0;
            } else if (nome == "row") {
                const std::optional<qint64> lida = inteiro(xml.atributo("r"));
                numeroLinha = lida && *lida > 0 && *lida <= MaximoLinhas ? int(*lida - 1) : numeroLinha + 1;
                linha.clear();
                colunas.clear();
                coluna = -1;
            } else if (emCelula && nome == "v" && !emTextoEmLinha) {
                valor.clear();
                capturar = colunaLida;
            } else if (emCelula && nome == "is") {
                valor.clear();
                emTextoEmLinha = true;
                tipo = "inlineStr";
            } else if (emTextoEmLinha && nome == "rPh") {
                ++foneticos;
            } else if (emTextoEmLinha && nome == "t" && foneticos == 0) {
                capturar = colunaLida;
            }
            break;
        }
        case VarreduraXml::Evento::Fim: {
            const std::string_view nome = xml.nome();
            if (nome == "v" || nome == "t") {
                capturar = false;
            } else if (nome == "rPh") {
                foneticos = std::max(0, foneticos - 1);
            } else if (nome == "is") {
                emTextoEmLinha = false;
            } else if (nome == "c" && emCelula) {
                emCelula = false;
                capturar = false;
                if (!colunaLida || valor.empty()) {
                } else if (aoLerColunas) {
                    if (temTexto(tipo, valor))
                        colunas.append(coluna);
                } else if (CelulaPlanilha c = celula(coluna, tipo, estilo, valor); !c.texto.isEmpty()) {
                    linha.append(std::move(c));
                }
            } else if (nome == "row") {
                if (numeroLinha >= 0 && !linha.isEmpty() && !(*aoLer)(numeroLinha, linha))
                    return;
                if (numeroLinha >= 0 && !colunas.isEmpty() && !(*aoLerColunas)(numeroLinha, colunas))
                    return;
                linha.clear();
                colunas.clear();
            }
            break;
        }
        }
    }
}

} // namespace kelm
