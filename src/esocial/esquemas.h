#pragma once

// The official S-1.3 schemas and the validation of an event against them (libxml2). The
// schemas are read from the installation (share/kelm/esocial), from KELM_ESOCIAL_ESQUEMAS, or,
// run from a build tree, from the sources.
#include "common/kelmerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelm::esocial
{

class EsquemaErro : public KelmError
{
public:
    using KelmError::KelmError;
};

// The folder that holds eventos/*.xsd; raises EsquemaErro when none is found.
QString pastaEsquemas();

// Every problem the schema finds in `xml`, each in Portuguese naming the field (its path
// from the event) and the reason; empty when the event is valid. `esquema` is the file name
// in eventos/ ("evtRemun.xsd"). An unsigned event is checked with a placeholder signature
// so that everything but the signature is validated.
QStringList validarEvento(const QByteArray &xml, const QString &esquema);

} // namespace kelm::esocial
