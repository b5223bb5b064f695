// Nettle's signature check of updates, loaded on first use.
#include "util/deferredlibrary.h"

#include <nettle/eddsa.h>

namespace
{
kelm::DeferredLibrary libhogweed(QStringLiteral(KELM_LIBHOGWEED_SONAME));
} // namespace

// clang-format off
KELM_DEFERRED_FUNCTION(libhogweed, int, nettle_ed25519_sha512_verify,
                       (const uint8_t *key, size_t length, const uint8_t *message, const uint8_t *signature),
                       (key, length, message, signature))
// clang-format on
