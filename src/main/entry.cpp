// The process entry: the run-time starts the program goal.

#include "DatabaseBrowser/databaseBrowser.h"
#include "main/main.h"
#include "platform/core/mainStack.h"
#include "platform/shell/driverDialogParent.h"
#include "platform/shell/runtime.h"
#include "resources/resourceIdentifiers.h"

int main(int argc, char** argv) {
    // Qt lays out a tree view's expanded items with one nested call per level, on this thread:
    // a derivation tens of thousands of levels deep needs far more stack than the usual 8 MB.
    // Raised here, at the start of this program only, so that no other program that links our
    // libraries is changed behind its back.
    platform::reserveMainStack();
    // Any dialog the ODBC driver shows stands over the task window.
    databaseBrowser::setTaskWindowProvider(&platform::driverDialogParent);
    return platform::runtime::run(argc, argv, &programGoal, resourceIdentifiers::applicationIcon);
}
