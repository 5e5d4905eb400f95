/*
 * Runs one statement text and keeps its rows as lists of column texts in the shared row store.
 * tableSelect drives the steps in order: pRet clears the store, getTbl yields the statement,
 * setTimeOut and writeTable read it, initRow turns each fetched row into texts, and parRow appends
 * them. Mode 0 clears or stores, and any other mode skips that step.
 */
#include "queryRunner.h"

#include "DatabaseBrowser/databaseBrowser.h"
#include "platform/core/stdio.h"
#include "treeForm/valueText.h"

#include <exception>

namespace treeFormCore {

bool queryRunner::tableSelect(int clearingMode, const QString& text,
                              const QStringList& /*columnNames*/, int storingMode) {
    if (text.isEmpty())
        return true;
    stdio::nl();
    stdio::write(text);
    // Clearing happens before the statement is got, so with mode 0 the store is empty even when
    // false is returned.
    pRet(clearingMode);
    std::optional<platform::odbcStatement> statement = databaseBrowser::getTbl(text);
    if (!statement)
        return false;

    // Reading, closing and freeing each run whatever came before; the last failure wins.
    std::exception_ptr failure;
    try {
        setTimeOut(*statement, queryTimeoutSeconds);
        writeTable(*statement, storingMode);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        statement->closeCursor();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        statement->free();
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is raised only after free has run, so the statement is released first.
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

void queryRunner::setTimeOut(platform::odbcStatement& statement, int seconds) {
    if (seconds != 0)
        statement.setStmtAttr_integer(platform::odbcStatement::queryTimeoutAttribute, seconds);
}

void queryRunner::pRet(int clearingMode) {
    if (clearingMode == 0)
        rowdata_.clear();
}

void queryRunner::writeTable(platform::odbcStatement& statement, int storingMode) {
    const std::uint16_t columns = statement.numResultCols();
    while (statement.fetch_nd())
        parRow(storingMode, initRow(statement, columns));
}

QStringList queryRunner::initRow(platform::odbcStatement& statement, std::uint16_t columns) {
    QStringList texts(columns);
    // With 3 columns, c runs 3, 2, 1 into indexes 2, 1, 0; with 0 columns the loop never runs.
    for (std::uint16_t c = columns; c >= 1; --c)
        texts[c - 1] = uprobelo(valueStr(statement.getColumnValue(c)));
    return texts;
}

void queryRunner::parRow(int storingMode, const QStringList& row) {
    if (storingMode == 0)
        rowdata_.append(row);
}

} // namespace treeFormCore
