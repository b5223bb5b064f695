#include "util/deferredlibrary.h"

namespace kelm
{

DeferredLibrary::DeferredLibrary(const QString &soname)
    : m_library(soname)
{
}

QFunctionPointer DeferredLibrary::resolve(const char *name)
{
    // QLibrary loads once and is safe from any thread.
    if (!m_library.load())
        throw LibraryLoadError(
            QStringLiteral("Não foi possível carregar a biblioteca %1: %2. Reinstale o KELM.")
                .arg(m_library.fileName(), m_library.errorString()));
    const QFunctionPointer function = m_library.resolve(name);
    if (!function)
        throw LibraryLoadError(QStringLiteral("A biblioteca %1 não tem a função %2. Reinstale o KELM.")
                                   .arg(m_library.fileName(), QString::fromLatin1(name)));
    return function;
}

} // namespace kelm
