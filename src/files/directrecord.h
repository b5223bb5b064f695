#pragma once

#include "files/fixedwidth.h"

#include <QStringView>
#include <algorithm>

namespace kelm
{

// A record written straight into the file's bytes (FixedWidthFile::appendInPlace), for the
// usual row: every text in the range where Windows-1252 and Latin-1 agree and every value
// fitting its field. A call that returns false leaves the record unfinished; the caller then
// builds it field by field with FixedWidthRecord, which names the value that does not fit.
// Building a QString per field was most of a large file's time.
class DirectRecord
{
public:
    explicit DirectRecord(char *target)
        : m_target(target)
    {
    }

    bool text(QStringView value, const FieldSpec &field)
    {
        if (field.fill == Fill::Cut && value.size() > field.width)
            value = value.first(field.width);
        if (value.size() > field.width)
            return false;
        const char pad = field.fill == Fill::ZerosLeft ? '0' : ' ';
        const bool alignRight = field.fill == Fill::ZerosLeft || field.fill == Fill::SpacesLeft;
        const qsizetype before = alignRight ? field.width - value.size() : 0;
        std::fill_n(m_target, before, pad);
        char *cell = m_target + before;
        for (qsizetype i = 0; i < value.size(); ++i) {
            const char16_t u = value[i].unicode();
            if (u > 0xFF || (u >= 0x80 && u < 0xA0))
                return false;
            cell[i] = char(u);
        }
        std::fill_n(cell + value.size(), field.width - before - value.size(), pad);
        m_target += field.width;
        return true;
    }

    // The layout's own constants, plain ASCII.
    void constant(QStringView ascii)
    {
        for (const QChar c : ascii)
            *m_target++ = char(c.unicode());
    }

    void blanks(int width) { fill(width, ' '); }
    void zeros(int width) { fill(width, '0'); }

    // Whole cents zero-filled to `digits`; false when negative or wider than that.
    bool cents(qint64 value, int digits)
    {
        if (value < 0)
            return false;
        for (int i = digits - 1; i >= 0; --i) {
            m_target[i] = char('0' + value % 10);
            value /= 10;
        }
        if (value != 0)
            return false;
        m_target += digits;
        return true;
    }

private:
    void fill(int width, char c)
    {
        std::fill_n(m_target, width, c);
        m_target += width;
    }

    char *m_target;
};

} // namespace kelm
