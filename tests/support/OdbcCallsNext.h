#pragma once
// The driver manager's own definition of an ODBC function that a test program defines itself,
// to look at the program's calls on their way: the next definition after the program's.

#include <dlfcn.h>

#include <cstdlib>

namespace tessaly::test {

template <typename F> F driverManagers(const char* name) {
    auto* next = reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
    if (!next)
        std::abort(); // the test program is not linked with the driver manager
    return next;
}

} // namespace tessaly::test

// The definitions are hidden: only the test program's own calls bind to them, never those made
// inside the driver manager or the driver.
#define TESSALY_ODBC_CALL extern "C" __attribute__((visibility("hidden"))) SQLRETURN SQL_API
