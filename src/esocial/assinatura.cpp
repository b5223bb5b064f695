#include "esocial/assinatura.h"

#include "esocial/libxmlowners.h"

#include <QFile>
#include <QMutex>
#include <QTimeZone>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <xmlsec/crypto.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace kelm::esocial
{

namespace
{

struct DsigFree {
    void operator()(xmlSecDSigCtxPtr p) const { xmlSecDSigCtxDestroy(p); }
};
struct Pkcs12Free {
    void operator()(PKCS12 *p) const { PKCS12_free(p); }
};
struct BioFree {
    void operator()(BIO *p) const { BIO_free(p); }
};
struct X509Free {
    void operator()(X509 *p) const { X509_free(p); }
};
struct PkeyFree {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct CaFree {
    void operator()(STACK_OF(X509) * p) const { sk_X509_pop_free(p, X509_free); }
};

// xmlsec and its OpenSSL back end are started once for the process and left running.
void iniciarXmlsec()
{
    static QMutex guarda;
    static bool iniciado = false;
    const QMutexLocker lock(&guarda);
    if (iniciado)
        return;
    xmlInitParser();
    if (xmlSecInit() < 0 || xmlSecCheckVersion() != 1 || xmlSecCryptoAppInit(nullptr) < 0 ||
        xmlSecCryptoInit() < 0)
        throw AssinaturaErro(
            QStringLiteral("A biblioteca de assinatura XML (xmlsec1) não pôde ser iniciada."));
    iniciado = true;
}

QDateTime instante(const ASN1_TIME *t)
{
    struct tm tm {
    };
    if (!t || ASN1_TIME_to_tm(t, &tm) != 1)
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), QTimeZone::utc());
}

} // namespace

struct Certificado::Chave {
    QByteArray pkcs12;
    QByteArray senha; // kept only while this object lives, to hand the key to xmlsec
};

Certificado::Certificado(const QString &arquivo, const QByteArray &senha, const QDateTime &agora)
    : m_chave(std::make_unique<Chave>())
{
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        throw AssinaturaErro(
            QStringLiteral("O certificado \"%1\" não pôde ser aberto: %2.").arg(arquivo, file.errorString()));
    m_chave->pkcs12 = file.readAll();
    m_chave->senha = senha;

    const std::unique_ptr<BIO, BioFree> bio(
        BIO_new_mem_buf(m_chave->pkcs12.constData(), int(m_chave->pkcs12.size())));
    const std::unique_ptr<PKCS12, Pkcs12Free> p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12)
        throw AssinaturaErro(
            QStringLiteral("O arquivo \"%1\" não é um certificado A1 (PKCS#12, .pfx ou .p12).").arg(arquivo));
    if (PKCS12_verify_mac(p12.get(), senha.constData(), int(senha.size())) != 1) {
        ERR_clear_error();
        throw AssinaturaErro(QStringLiteral("A senha do certificado \"%1\" está incorreta.").arg(arquivo));
    }
    EVP_PKEY *chave = nullptr;
    X509 *cert = nullptr;
    STACK_OF(X509) *ca = nullptr;
    const int ok = PKCS12_parse(p12.get(), senha.constData(), &chave, &cert, &ca);
    const std::unique_ptr<EVP_PKEY, PkeyFree> chaveDono(chave);
    const std::unique_ptr<X509, X509Free> certDono(cert);
    const std::unique_ptr<STACK_OF(X509), CaFree> caDono(ca);
    ERR_clear_error();
    if (ok != 1)
        throw AssinaturaErro(
            QStringLiteral("O certificado \"%1\" não pôde ser lido com esta senha.").arg(arquivo));
    if (!chave)
        throw AssinaturaErro(
            QStringLiteral("O arquivo \"%1\" não contém a chave privada do certificado: exporte-o de novo "
                           "incluindo a chave privada.")
                .arg(arquivo));
    // Without the key OpenSSL hands any certificate back among the others: the key is said first.
    if (!cert)
        throw AssinaturaErro(QStringLiteral("O arquivo \"%1\" não contém um certificado.").arg(arquivo));
    if (EVP_PKEY_base_id(chave) != EVP_PKEY_RSA)
        throw AssinaturaErro(
            QStringLiteral("A chave do certificado \"%1\" não é RSA, como o eSocial exige.").arg(arquivo));
    if (X509_check_private_key(cert, chave) != 1) {
        ERR_clear_error();
        throw AssinaturaErro(
            QStringLiteral("A chave privada do arquivo \"%1\" não corresponde ao certificado.").arg(arquivo));
    }
    char nome[512] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, nome, sizeof nome - 1);
    m_titular = QString::fromUtf8(nome);
    const QDateTime inicio = instante(X509_get0_notBefore(cert));
    m_validoAte = instante(X509_get0_notAfter(cert));
    const QString formato = QStringLiteral("dd/MM/yyyy HH:mm");
    if (inicio.isValid() && agora < inicio)
        throw AssinaturaErro(
            QStringLiteral("O certificado de %1 ainda não é válido: vale a partir de %2 (UTC).")
                .arg(m_titular, inicio.toString(formato)));
    if (m_validoAte.isValid() && agora > m_validoAte)
        throw AssinaturaErro(
            QStringLiteral("O certificado de %1 venceu em %2 (UTC): use um certificado válido.")
                .arg(m_titular, m_validoAte.toString(formato)));
    iniciarXmlsec();
}

Certificado::~Certificado()
{
    m_chave->senha.fill('\0');
}

QByteArray Certificado::assinar(const QByteArray &xml) const
{
    const XmlDoc doc(xmlReadMemory(xml.constData(), int(xml.size()), "evento.xml", "UTF-8", XML_PARSE_NONET));
    xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!raiz)
        throw AssinaturaErro(QStringLiteral("O evento a assinar não é um XML bem formado."));
    // The signature's template: C14N 2001, RSA-SHA256; one reference to the whole document.
    xmlNodePtr assinatura =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha256Id, nullptr);
    if (!assinatura)
        throw AssinaturaErro(QStringLiteral("O modelo da assinatura não pôde ser criado."));
    xmlAddChild(raiz, assinatura);
    xmlNodePtr referencia =
        xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha256Id, nullptr, BAD_CAST "", nullptr);
    if (!referencia || !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId))
        throw AssinaturaErro(QStringLiteral("A referência da assinatura não pôde ser criada."));
    xmlNodePtr keyInfo = xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr);
    xmlNodePtr x509 = keyInfo ? xmlSecTmplKeyInfoAddX509Data(keyInfo) : nullptr;
    if (!x509 || !xmlSecTmplX509DataAddCertificate(x509))
        throw AssinaturaErro(QStringLiteral("O certificado não pôde ser posto na assinatura."));

    const std::unique_ptr<xmlSecDSigCtx, DsigFree> ctx(xmlSecDSigCtxCreate(nullptr));
    if (!ctx)
        throw AssinaturaErro(QStringLiteral("O contexto da assinatura não pôde ser criado."));
    ctx->signKey =
        xmlSecCryptoAppKeyLoadMemory(reinterpret_cast<const xmlSecByte *>(m_chave->pkcs12.constData()),
                                     static_cast<xmlSecSize>(m_chave->pkcs12.size()),
                                     xmlSecKeyDataFormatPkcs12, m_chave->senha.constData(), nullptr, nullptr);
    ERR_clear_error();
    if (!ctx->signKey)
        throw AssinaturaErro(QStringLiteral("A chave do certificado não pôde ser carregada para assinar."));
    if (xmlSecDSigCtxSign(ctx.get(), assinatura) < 0)
        throw AssinaturaErro(QStringLiteral("O evento não pôde ser assinado."));
    xmlChar *texto = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc.get(), &texto, &tamanho, "UTF-8");
    QByteArray saida(reinterpret_cast<const char *>(texto), tamanho);
    xmlFree(texto);
    return saida;
}

} // namespace kelm::esocial
