#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kelm
{

class Interaction;
class TdmPrincipal;

struct AuditEvent {
    QDateTime data;
    QString usuario;
    QString evento;
};

// Reading and purging the operations history (writing is TdmPrincipal::RegistraEvento).
class AuditTrail
{
public:
    explicit AuditTrail(TdmPrincipal &dm);

    // Events strictly before this day are "older than six months": the database clock's
    // date minus six calendar months, the day clamped (31 August gives end of February).
    QDate purgeLimit() const;
    int countOlderThan(const QDate &limit) const;

    // With more than 500 old events, asks whether to delete them and does so on "Sim".
    // Returns the number deleted.
    int offerPurge(Interaction &ui);

    // Newest first.
    QList<AuditEvent> all() const;
    // Both days inclusive: [start 00:00:00, end 23:59:59]. A start after the end gives none.
    QList<AuditEvent> between(const QDate &start, const QDate &end) const;

    static constexpr int PurgeThreshold = 500;

private:
    TdmPrincipal &m_dm;
};

} // namespace kelm
