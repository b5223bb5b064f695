#pragma once

#include "common/kelmerror.h"

namespace kelm
{

// Another workstation changed or deleted the record after this one read it: the write was
// refused and nothing was written. The window reads the record again and shows what is stored.
class EditConflict : public KelmError
{
public:
    enum class Kind { Changed, Deleted };

    explicit EditConflict(Kind kind)
        : KelmError(messageFor(kind))
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

    static QString messageFor(Kind kind)
    {
        return kind == Kind::Changed
                   ? QStringLiteral(
                         "Este registro foi alterado por outro usuário depois que você começou a "
                         "editá-lo. Os dados atuais foram carregados novamente; refaça a alteração.")
                   : QStringLiteral("Este registro foi excluído por outro usuário depois que você começou a "
                                    "editá-lo. Os dados atuais foram carregados novamente.");
    }

private:
    Kind m_kind;
};

} // namespace kelm
