#pragma once

#include "common/kelmerror.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace kelm
{

// A record that does not have its layout's exact width, or a value that would not fit its
// field. Nothing is written when this is raised: a malformed file must never look good.
class RecordWidthError : public KelmError
{
public:
    using KelmError::KelmError;
};

// How a field is filled up to its width. Fields never cut: a longer value is an error,
// unless the layout says the value is cut (`Cut`).
enum class Fill {
    SpacesRight, // text: value then blanks
    SpacesLeft,  // blanks then value
    ZerosLeft,   // numbers: zeros then value
    Cut,         // text cut to the width, then blanks (only where a layout says so)
};

struct FieldSpec {
    const char *name; // Portuguese name used in error messages ("Nome", "NIT")
    int width;
    Fill fill;
};

// Builds one record field by field against its layout, then checks the total width.
class FixedWidthRecord
{
public:
    // `owner` names whose record this is in messages (e.g. the person's name and CPF).
    FixedWidthRecord(QString owner, int width);
    // The owner is built only for a message: most records never need it.
    FixedWidthRecord(std::function<QString()> owner, int width);

    FixedWidthRecord &add(const FieldSpec &field, QStringView value);
    // The finished record, checked to have exactly its width.
    QString text() const;

private:
    std::function<QString()> m_owner;
    int m_width;
    QString m_text;
};

// Windows-1252 bytes of the text; a character with no such byte is an error naming it.
QByteArray toWindows1252(const QString &text, const QString &owner);

// Joins records with CR LF after every one, in Windows-1252. Without a sink the bytes gather
// in memory (bytes()); with one they are handed to it in pieces of about SinkPiece bytes as
// records come, so that a large file never sits whole in memory, and finish() hands the rest.
class FixedWidthFile
{
public:
    using Sink = std::function<void(QByteArrayView)>;
    static constexpr qsizetype SinkPiece = 256 * 1024;

    explicit FixedWidthFile(Sink sink = {});

    void append(const QString &record, const QString &owner);
    // Lets `write` put a record of `width` bytes, already in Windows-1252, straight into
    // the file. When it returns false nothing is added, and the caller builds the record
    // the general way.
    template <typename Writer> bool appendInPlace(qsizetype width, Writer &&write)
    {
        const qsizetype start = m_bytes.size();
        m_bytes.resize(start + width + 2);
        char *const record = m_bytes.data() + start;
        if (!write(record)) {
            m_bytes.truncate(start);
            return false;
        }
        record[width] = '\r';
        record[width + 1] = '\n';
        ++m_records;
        spillWhenFull();
        return true;
    }
    // Room for a file of `bytes` (for one piece only when there is a sink).
    void reserve(qsizetype bytes) { m_bytes.reserve(m_sink ? std::min(bytes, SinkPiece + 4096) : bytes); }
    // Hands what is left to the sink.
    void finish();
    // The whole file; without a sink only.
    const QByteArray &bytes() const { return m_bytes; }
    int records() const { return m_records; }

private:
    void spillWhenFull()
    {
        if (m_sink && m_bytes.size() >= SinkPiece)
            finish();
    }

    Sink m_sink;
    QByteArray m_bytes;
    int m_records = 0;
};

// Writes the bytes to `path` all or nothing (temporary file renamed at the end).
// Raises RecordWidthError with the system's message when the file cannot be written.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace kelm
