#pragma once

#include "common/kelmerror.h"

#include <QLibrary>
#include <QString>
#include <memory>
#include <mutex>

namespace kelm
{

// A library that could not be loaded, or lacks a function: a broken installation.
class LibraryLoadError : public KelmError
{
public:
    using KelmError::KelmError;
};

// A shared library loaded when one of its functions is first called, not when the program
// starts: the archive, spreadsheet, Access and signature libraries are not needed to start
// and log in, and having the loader map and bind them cost a sixth of the start-up.
class DeferredLibrary
{
public:
    // `soname`: the file name the library is loaded by ("libzip.so.4"). Nothing else happens
    // until the first call, so a library object can be a file's static.
    explicit DeferredLibrary(QString soname);

    // The function `name`, the library loaded the first time. Raises LibraryLoadError.
    template <typename Function> Function function(const char *name)
    {
        return reinterpret_cast<Function>(resolve(name));
    }

private:
    QFunctionPointer resolve(const char *name);

    const QString m_soname;
    std::once_flag m_loading;
    std::unique_ptr<QLibrary> m_library;
};

} // namespace kelm

// Defines the C function `name` of a library's header as a call into `library` (a
// DeferredLibrary), so that its callers stay as they are and the program does not link the
// library. `parameters` and `arguments` are the parenthesised lists.
#define KELM_DEFERRED_FUNCTION(library, returns, name, parameters, arguments)                                \
    extern "C" returns name parameters                                                                       \
    {                                                                                                        \
        static const auto function = (library).function<decltype(&::name)>(#name);                           \
        return function arguments;                                                                           \
    }
