#pragma once

#include "common/kelmerror.h"

namespace kelm
{

// An Access file that cannot be read: not Access at all, damaged, encoded, or a wrong
// database password. Nothing has been written when it is raised.
class AccessFileError : public KelmError
{
public:
    using KelmError::KelmError;
};

} // namespace kelm
