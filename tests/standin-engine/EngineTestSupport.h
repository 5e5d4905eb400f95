#pragma once
// In-process helpers for engine tests: a data folder of its own, a session on it, and a sink
// that records every event.

#include "Admin.h"
#include "Engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace standin::test {

struct ResultSet {
    std::vector<Column> columns;
    std::vector<std::vector<Value>> rows;
    std::optional<std::int64_t> count;
};

class RecordingSink : public ResultSink {
public:
    std::vector<ResultSet> results;
    std::vector<Message> messages;
    std::vector<std::optional<std::int64_t>> statementCounts; // every statementDone
    std::vector<bool> statementErrors;
    std::vector<bool> statementInProcedure;
    int procedureDones = 0;
    bool procedureError = false;
    int stopAfterRows = -1; // row() answers false once this many rows came
    int eventsAfterStop = 0;

    void columns(const std::vector<Column>& cols) override;
    bool row(const std::vector<Value>& values) override;
    void message(const Message& m) override;
    void statementDone(std::optional<std::int64_t> count, bool error, bool inProcedure) override;
    void procedureDone(int returnStatus, bool error) override;

    // The one error message; fails the test when there is not exactly one.
    Message onlyError() const;

private:
    bool open_ = false;
    bool stopped_ = false;
    int rows_ = 0;
};

// A data folder with database TESSALY built from the given SQL.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;

    void createDb(const std::string& sql);
    // A new session on TESSALY (after createDb).
    std::unique_ptr<Session> open();
    RecordingSink run(const std::string& batch);
    RecordingSink run(Session& session, const std::string& batch);
    RecordingSink call(const std::string& name, const std::vector<Param>& params);

    std::filesystem::path dir_;
    std::unique_ptr<Session> session_;
};

// Runs a request (e.g. session.runBatch) on a thread of its own; false when it has not ended
// within `limit`, after cancelling it and waiting for it to stop.
bool endsWithin(Session& session, const std::function<void()>& request,
                std::chrono::seconds limit = std::chrono::seconds(20));

// A batch and the one error it must give.
struct ErrorCase {
    const char* batch;
    int number;
    const char* text;
};
void PrintTo(const ErrorCase& c, std::ostream* os);

std::string sampleSql(); // standin/sample/tessaly.sql

std::string text(const Value& v); // a value as text for messages and comparisons

} // namespace standin::test
