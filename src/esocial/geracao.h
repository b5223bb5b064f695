#pragma once

// The month's events: S-1200 per person for the sheets liquidated in the competence, S-1210
// per person for the sheets paid in the month, and the S-1010 of each rubric they use that
// the table does not hold yet. Everything is read, checked and validated against the
// official schemas before any file or row is written; then the events are stored with their
// XML and state, one file each (named by the Id) plus a list.
#include "common/kelmerror.h"

#include <QString>
#include <QStringList>

namespace kelm
{
class TdmPrincipal;
}

namespace kelm::esocial
{

class Certificado;

class GeracaoErro : public KelmError
{
public:
    explicit GeracaoErro(QStringList problemas)
        : KelmError(problemas.join(u'\n'))
        , m_problemas(std::move(problemas))
    {
    }
    const QStringList &problemas() const { return m_problemas; }

private:
    QStringList m_problemas;
};

struct ResultadoGeracao {
    QStringList arquivos;   // the events' files, in writing order
    QString lista;          // the list file
    QString folhaPrincipal; // amounts per CPF and rubric of those the main payroll declares
    int s1010 = 0;
    int s1200 = 0;
    int s1210 = 0;
    int retificacoes = 0;
    int semMudanca = 0; // persons whose events were already generated as they are
};

// `competencia` is "AAAA-MM". Without a certificate the events are written unsigned.
// Raises GeracaoErro with every problem found (person, field, reason), nothing written.
ResultadoGeracao gerarEventos(TdmPrincipal &dm, const QString &competencia, const QString &pasta,
                              const Certificado *certificado);

// Estados of a stored event.
namespace Estado
{
inline const QString Gerado = QStringLiteral("gerado");
inline const QString Assinado = QStringLiteral("assinado");
inline const QString Enviado = QStringLiteral("enviado");
inline const QString Aceito = QStringLiteral("aceito");
inline const QString Rejeitado = QStringLiteral("rejeitado");
inline const QString Substituido = QStringLiteral("substituído");
} // namespace Estado

} // namespace kelm::esocial
