#pragma once
// Runs one statement text on the shared connection and keeps its rows as texts.

#include "platform/odbc/odbcStatement.h"
#include "treeForm/rowStore.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace treeFormCore {

class queryRunner {
public:
    static constexpr int queryTimeoutSeconds = 60;

    explicit queryRunner(rowStore& rowdata) : rowdata_(rowdata) {}

    // Echoes the text on a new line of standard output, then (clearing mode 0) empties the
    // store, executes the text and (storing mode 0) appends every row of the first result.
    // False, without a message, when not connected. The statement is closed and freed on every
    // exit; the last exception raised on the way out is passed on.
    // An empty text does nothing and succeeds.
    bool tableSelect(int clearingMode, const QString& text, const QStringList& columnNames,
                     int storingMode);

    static void setTimeOut(platform::odbcStatement& statement, int seconds);
    void pRet(int clearingMode);
    void writeTable(platform::odbcStatement& statement, int storingMode);
    // The texts of the current row in column order; the values are read last column first.
    static QStringList initRow(platform::odbcStatement& statement, std::uint16_t columns);
    void parRow(int storingMode, const QStringList& row);

private:
    rowStore& rowdata_;
};

} // namespace treeFormCore
