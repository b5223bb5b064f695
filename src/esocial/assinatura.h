#pragma once

// The enveloped XML signature of an event with the organisation's A1 certificate (PKCS#12):
// RSA with SHA-256, inclusive canonicalisation (C14N 2001), one reference with URI "" and the
// enveloped-signature and C14N transforms, SHA-256 digest, the certificate in KeyInfo.
// The password is used to open the file and never kept.
#include "common/kelmerror.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

namespace kelm::esocial
{

class AssinaturaErro : public KelmError
{
public:
    using KelmError::KelmError;
};

class Certificado
{
public:
    // Opens the PKCS#12 file and checks it at `agora`. Raises AssinaturaErro, nothing else
    // done, for a missing file, a wrong password, a file without the private key, and a
    // certificate expired or not yet valid.
    Certificado(const QString &arquivo, const QByteArray &senha, const QDateTime &agora);
    ~Certificado();
    Certificado(const Certificado &) = delete;
    Certificado &operator=(const Certificado &) = delete;

    QString titular() const { return m_titular; }
    QDateTime validoAte() const { return m_validoAte; }

    // The event with its Signature appended as the last child of <eSocial>.
    QByteArray assinar(const QByteArray &xml) const;

private:
    struct Chave;
    std::unique_ptr<Chave> m_chave;
    QString m_titular;
    QDateTime m_validoAte;
};

} // namespace kelm::esocial
