#pragma once

#include "session/sessionaudit.h"

#include <QSqlDatabase>
#include <QString>

namespace kelm
{

// The sector that heads reports, statements and the DIRF and GFIP files.
struct SectorInfo {
    QString nome;
    QString endereco;
    QString telefone; // area code and number, digits only: ten for a landline, eleven for a mobile
    bool operator==(const SectorInfo &) const = default;
};

// The one row of tbl_setor. Reports read the first row, so this edits that one.
class SectorSettings
{
public:
    // Saves record their event through `audit`; readers need none.
    explicit SectorSettings(QSqlDatabase db, SessionAudit audit = {});

    // Blank values when the table has no row yet.
    SectorInfo read() const;
    // Writes the first row after normalise(). A table without rows (an old or hand-made
    // file) gets its row here rather than on reading, so that only a save writes. The save
    // and its event, naming the fields changed, are stored together or not at all.
    void write(const SectorInfo &info);

    // "Dispensar retenção de IR até R$ 10,00" (Lei 9.430/1996, art. 67): off when the sector has
    // no row yet. The change is recorded through the audit.
    bool dispensaIrAte10() const;
    void setDispensaIrAte10(bool dispensa);

    // Capitals, cut to the column sizes; the telephone keeps its first eleven digits only.
    static SectorInfo normalise(const SectorInfo &info);
    static QString telefoneDigits(const QString &typed);

    static constexpr int TamanhoNome = 100;
    static constexpr int TamanhoEndereco = 100;
    static constexpr int DigitosTelefone = 11;

private:
    QSqlDatabase m_db;
    SessionAudit m_audit;
};

} // namespace kelm
