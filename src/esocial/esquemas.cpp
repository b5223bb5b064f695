#include "esocial/esquemas.h"

#include "esocial/libxmlowners.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <memory>

namespace kelm::esocial
{

namespace
{

struct SchemaFree {
    void operator()(xmlSchemaPtr p) const { xmlSchemaFree(p); }
};
struct ParserCtxtFree {
    void operator()(xmlSchemaParserCtxtPtr p) const { xmlSchemaFreeParserCtxt(p); }
};
struct ValidCtxtFree {
    void operator()(xmlSchemaValidCtxtPtr p) const { xmlSchemaFreeValidCtxt(p); }
};

using Schema = std::unique_ptr<xmlSchema, SchemaFree>;

const char *DsNamespace = "http://www.w3.org/2000/09/xmldsig#";

// A signature that satisfies the schema's shape, added to a copy of an unsigned event.
const char *AssinaturaProvisoria =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
    "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
    "<SignatureMethod Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/>"
    "<Reference URI=\"\"><Transforms>"
    "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
    "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
    "<DigestMethod Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><DigestValue>AA==</DigestValue>"
    "</Reference></SignedInfo><SignatureValue>AA==</SignatureValue><KeyInfo><X509Data>"
    "<X509Certificate>AA==</X509Certificate></X509Data></KeyInfo></Signature>";

// The field's path from below the root: "evtRemun/ideTrabalhador/cpfTrab".
QString caminho(xmlNodePtr node)
{
    QStringList partes;
    for (xmlNodePtr n = node;
         n && n->type == XML_ELEMENT_NODE && n->parent && n->parent->type == XML_ELEMENT_NODE; n = n->parent)
        partes.prepend(QString::fromUtf8(reinterpret_cast<const char *>(n->name)));
    return partes.join(u'/');
}

QString semNamespaces(QString texto)
{
    static const QRegularExpression ns(QStringLiteral("\\{[^}]*\\}"));
    return texto.remove(ns);
}

// libxml2's message in Portuguese for the cases an event meets; others keep its text.
QString motivo(const QString &mensagem)
{
    // The field is named by the caller: libxml2's own "Element 'x': " goes.
    static const QRegularExpression elemento(QStringLiteral("^Element '[^']*'(?: \\[[^\\]]*\\])?: "));
    const QString m = semNamespaces(mensagem).trimmed().remove(elemento);
    static const QRegularExpression padrao(
        QStringLiteral("\\[facet 'pattern'\\] The value '([^']*)' is not accepted by the pattern"));
    static const QRegularExpression lista(QStringLiteral(
        "\\[facet 'enumeration'\\] The value '([^']*)' is not an element of the set \\{(.*)\\}"));
    static const QRegularExpression tamanho(QStringLiteral(
        "\\[facet '(?:maxLength|minLength|length)'\\] The value (?:'[^']*' )?has a length of '(\\d+)'; this "
        "(exceeds|underruns|differs from) the allowed (?:maximum |minimum )?length of '(\\d+)'"));
    static const QRegularExpression faltam(
        QStringLiteral("Missing child element\\(s\\)\\. Expected is \\( (.*) \\)"));
    static const QRegularExpression inesperado(
        QStringLiteral("This element is not expected\\.(?: Expected is (?:one of )?\\( (.*) \\))?"));
    static const QRegularExpression tipo(
        QStringLiteral("'([^']*)' is not a valid value of the (?:atomic|local atomic) type"));
    static const QRegularExpression limite(QStringLiteral(
        "\\[facet '(minInclusive|maxInclusive|totalDigits|fractionDigits)'\\] The value '([^']*)'"));
    if (const auto x = padrao.match(m); x.hasMatch())
        return QStringLiteral("o valor \"%1\" não tem o formato exigido").arg(x.captured(1));
    if (const auto x = lista.match(m); x.hasMatch())
        return QStringLiteral("o valor \"%1\" não está entre os permitidos (%2)")
            .arg(x.captured(1), x.captured(2));
    if (const auto x = tamanho.match(m); x.hasMatch()) {
        const QString limite = x.captured(2) == QStringLiteral("exceeds")     ? QStringLiteral("o máximo é")
                               : x.captured(2) == QStringLiteral("underruns") ? QStringLiteral("o mínimo é")
                                                                              : QStringLiteral("o exigido é");
        return QStringLiteral("o valor tem %1 caracteres; %2 %3").arg(x.captured(1), limite, x.captured(3));
    }
    if (const auto x = faltam.match(m); x.hasMatch())
        return QStringLiteral("falta o campo %1").arg(x.captured(1));
    if (const auto x = inesperado.match(m); x.hasMatch())
        return x.captured(1).isEmpty()
                   ? QStringLiteral("campo não esperado nesta posição")
                   : QStringLiteral("campo não esperado nesta posição (esperado: %1)").arg(x.captured(1));
    if (const auto x = limite.match(m); x.hasMatch())
        return QStringLiteral("o valor \"%1\" está fora dos limites permitidos").arg(x.captured(2));
    if (const auto x = tipo.match(m); x.hasMatch())
        return QStringLiteral("o valor \"%1\" não é válido para este campo").arg(x.captured(1));
    return m;
}

struct Coleta {
    QStringList problemas;
};

void aoErro(void *dados, const xmlError *erro)
{
    auto *coleta = static_cast<Coleta *>(dados);
    const QString texto = QString::fromUtf8(erro->message ? erro->message : "");
    auto *node = static_cast<xmlNodePtr>(erro->node);
    const QString campo = node ? caminho(node) : QString();
    // The placeholder signature's values are not checked: only the event's own content.
    if (campo.contains(QStringLiteral("Signature")))
        return;
    coleta->problemas << (campo.isEmpty() ? motivo(texto)
                                          : QStringLiteral("campo %1: %2").arg(campo, motivo(texto)));
}

void ignorar(void *, const char *, ...) {}

xmlSchemaPtr esquemaCompilado(const QString &nome)
{
    static QMutex guarda;
    static QHash<QString, std::shared_ptr<xmlSchema>> compilados;
    const QMutexLocker lock(&guarda);
    if (const auto found = compilados.find(nome); found != compilados.end())
        return found->get();
    const QString arquivo = QDir(pastaEsquemas()).filePath(QStringLiteral("eventos/") + nome);
    if (!QFileInfo::exists(arquivo))
        throw EsquemaErro(QStringLiteral("O esquema %1 do eSocial não foi encontrado em %2.")
                              .arg(nome, QDir::toNativeSeparators(pastaEsquemas())));
    const std::unique_ptr<xmlSchemaParserCtxt, ParserCtxtFree> parser(
        xmlSchemaNewParserCtxt(QFile::encodeName(arquivo).constData()));
    xmlSchemaSetParserErrors(parser.get(), ignorar, ignorar, nullptr);
    std::shared_ptr<xmlSchema> schema(xmlSchemaParse(parser.get()), SchemaFree());
    if (!schema)
        throw EsquemaErro(QStringLiteral("O esquema %1 do eSocial não pôde ser lido.").arg(nome));
    compilados.insert(nome, schema);
    return schema.get();
}

} // namespace

QString pastaEsquemas()
{
    QStringList candidatos;
    if (const QString env = qEnvironmentVariable("KELM_ESOCIAL_ESQUEMAS"); !env.isEmpty())
        candidatos << env;
    const QDir programas(QCoreApplication::applicationDirPath());
    candidatos << programas.filePath(QStringLiteral("../share/kelm/esocial"));
#ifdef KELM_ESOCIAL_SCHEMA_SOURCE_DIR
    candidatos << QStringLiteral(KELM_ESOCIAL_SCHEMA_SOURCE_DIR);
#endif
    for (const QString &c : candidatos)
        if (QFileInfo::exists(QDir(c).filePath(QStringLiteral("eventos/tipos.xsd"))))
            return QDir::cleanPath(QFileInfo(c).absoluteFilePath());
    throw EsquemaErro(QStringLiteral("Os esquemas do eSocial não foram encontrados nesta instalação "
                                     "(procurados em %1).")
                          .arg(candidatos.join(QStringLiteral(", "))));
}

QStringList validarEvento(const QByteArray &xml, const QString &esquema)
{
    xmlSchemaPtr schema = esquemaCompilado(esquema);
    const XmlDoc doc(xmlReadMemory(xml.constData(), int(xml.size()), "evento.xml", "UTF-8",
                                   XML_PARSE_NONET | XML_PARSE_NOBLANKS));
    if (!doc)
        return {QStringLiteral("o evento não é um XML bem formado")};
    xmlNodePtr raiz = xmlDocGetRootElement(doc.get());
    bool assinado = false;
    for (xmlNodePtr n = raiz ? raiz->children : nullptr; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && n->ns && xmlStrEqual(n->ns->href, BAD_CAST DsNamespace))
            assinado = true;
    if (raiz && !assinado) {
        const XmlDoc provisoria(xmlReadMemory(AssinaturaProvisoria, int(qstrlen(AssinaturaProvisoria)),
                                              "assinatura.xml", "UTF-8", 0));
        xmlAddChild(raiz, xmlDocCopyNode(xmlDocGetRootElement(provisoria.get()), doc.get(), 1));
    }
    Coleta coleta;
    const std::unique_ptr<xmlSchemaValidCtxt, ValidCtxtFree> ctxt(xmlSchemaNewValidCtxt(schema));
    xmlSchemaSetValidStructuredErrors(ctxt.get(), reinterpret_cast<xmlStructuredErrorFunc>(aoErro), &coleta);
    const int resultado = xmlSchemaValidateDoc(ctxt.get(), doc.get());
    if (resultado != 0 && coleta.problemas.isEmpty())
        coleta.problemas << QStringLiteral("o evento não atende ao esquema %1").arg(esquema);
    return coleta.problemas;
}

} // namespace kelm::esocial
