#pragma once
// The window argument of an ODBC driver connect: unixODBC reads it as its own window structure.

struct tODBCINSTWND;

namespace platform {

// The structure naming the application window, or null while there is none. Its UI plugin
// name is empty, so the driver manager chooses its plugin itself and does not hand it our
// window (a plugin built on another toolkit could not use it).
tODBCINSTWND* driverDialogParent();

} // namespace platform
