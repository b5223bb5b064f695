#pragma once

#include "files/dirfconsulta.h"
#include "files/fixedwidth.h"

#include <QByteArray>
#include <QList>
#include <functional>

namespace kelm
{

namespace DirfLeiaute
{
inline constexpr int LarguraTributavel = 728;
inline constexpr int LarguraIsento = 265;
inline constexpr int DigitosValor = 15;
inline constexpr int TamanhoNome = 60;
} // namespace DirfLeiaute

// Amount in whole cents, truncated, zero-filled to 15 digits. A negative amount or one
// of more than 15 digits raises RecordWidthError naming `campo` and `dono`.
QString dirfValor(const Money &valor, const QString &campo, const QString &dono);

// The two files, CR LF and Windows-1252, from sums ordered by CPF then month, appended to
// `arquivo` (and finished). Every record is checked to have its exact width; the first value
// that does not fit raises RecordWidthError, and what was written must then be discarded.
// `progresso`, when given, is called with the number of sums consumed so far.
void dirfGravarTributavel(const QList<DirfSomaMensal> &somas, FixedWidthFile &arquivo,
                          const std::function<void(int)> &progresso = {});
void dirfGravarIsento(const QList<DirfSomaMensal> &somas, FixedWidthFile &arquivo,
                      const std::function<void(int)> &progresso = {});
// The same files whole, in memory.
QByteArray dirfArquivoTributavel(const QList<DirfSomaMensal> &somas);
QByteArray dirfArquivoIsento(const QList<DirfSomaMensal> &somas);

// The records a file of these sums holds: one per CPF.
int dirfPessoas(const QList<DirfSomaMensal> &somas);

} // namespace kelm
