#pragma once
// The base of the databaseBrowser tests: the class at its program-start state, standard output
// captured, and an ODBC configuration of the test's own.

#include "DatabaseBrowser/databaseBrowser.h"
#include "StatementHandles.h"
#include "odbcTestSupport.h"
#include "platform/core/stdio.h"

#include <gtest/gtest.h>

namespace tessaly::test {

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        databaseBrowser::resetForTest();
        stdio::setSink([this](const QString& text) { output += text; });
    }
    void TearDown() override {
        databaseBrowser::resetForTest();
        stdio::setSink({});
    }

    QString output; // everything written to standard output during the test
};

} // namespace tessaly::test
