#pragma once
// The base of the databaseBrowser tests: the class at its program-start state, driver connects
// answered by the driver manager unless a test says otherwise, standard output captured.

#include "DatabaseBrowser/databaseBrowser.h"
#include "DriverConnects.h"
#include "StatementHandles.h"
#include "odbcTestSupport.h"
#include "platform/core/stdio.h"

#include <gtest/gtest.h>

namespace tessaly::test {

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        databaseBrowser::state() = {};
        answerDriverConnects();
        stdio::setSink([this](const QString& text) { output += text; });
    }
    void TearDown() override {
        databaseBrowser::state() = {};
        answerDriverConnects();
        stdio::setSink({});
    }

    // Whether the class holds a connection object (the field `con`).
    static bool hasConnectionObject() { return databaseBrowser::state().con != nullptr; }

    QString output; // everything written to standard output during the test
};

} // namespace tessaly::test
