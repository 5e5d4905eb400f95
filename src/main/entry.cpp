// The process entry: the run-time starts the program goal.

#include "DatabaseBrowser/databaseBrowser.h"
#include "main/main.h"
#include "platform/shell/driverDialogParent.h"
#include "platform/shell/runtime.h"
#include "resources/resourceIdentifiers.h"

int main(int argc, char** argv) {
    // Any dialog the ODBC driver shows stands over the task window.
    databaseBrowser::setTaskWindowProvider(&platform::driverDialogParent);
    return platform::runtime::run(argc, argv, &programGoal, resourceIdentifiers::applicationIcon);
}
