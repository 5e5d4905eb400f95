/*
 * RecordingSink keeps every engine callback in plain vectors so a test can compare them
 * afterwards. EngineTest gives each test a new temporary data folder, in which createDb builds
 * TESSALY and opens session_. run and call each hand a new sink to a session and return it filled.
 * endsWithin runs a request on its own thread and cancels the session if it overruns, and text
 * turns any Value into a comparable string.
 */
#include "EngineTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace standin::test {

void RecordingSink::columns(const std::vector<Column>& cols) {
    // Counts any callback that arrives after row() has answered false.
    if (stopped_)
        ++eventsAfterStop;
    // Each columns call opens a new result set, with no count yet.
    results.push_back({cols, {}, std::nullopt});
    open_ = true;
}

bool RecordingSink::row(const std::vector<Value>& values) {
    if (stopped_)
        ++eventsAfterStop;
    EXPECT_TRUE(open_) << "a row without columns";
    if (!results.empty())
        results.back().rows.push_back(values);
    ++rows_;
    // rows_ counts across all result sets. With stopAfterRows 2, the second row answers false; a
    // negative value never stops.
    if (stopAfterRows >= 0 && rows_ >= stopAfterRows) {
        stopped_ = true;
        return false;
    }
    return true;
}

void RecordingSink::message(const Message& m) {
    if (stopped_)
        ++eventsAfterStop;
    messages.push_back(m);
}

void RecordingSink::statementDone(std::optional<std::int64_t> count, bool error, bool inProcedure) {
    if (stopped_)
        ++eventsAfterStop;
    // The count goes to the last result set only if its columns came after the previous
    // statementDone. A statement without rows therefore leaves an earlier result's count alone.
    if (open_ && !results.empty())
        results.back().count = count;
    open_ = false;
    statementCounts.push_back(count);
    statementErrors.push_back(error);
    statementInProcedure.push_back(inProcedure);
}

void RecordingSink::procedureDone(int returnStatus, bool error) {
    if (stopped_)
        ++eventsAfterStop;
    EXPECT_EQ(returnStatus, 0);
    ++procedureDones;
    procedureError = error;
}

Message RecordingSink::onlyError() const {
    EXPECT_EQ(messages.size(), 1u);
    // Gives an empty Message when there is none, so callers can still read its number and text.
    return messages.empty() ? Message{} : messages.front();
}

EngineTest::EngineTest() {
    std::string pattern = std::filesystem::temp_directory_path() / "standin-engine-XXXXXX";
    // mkdtemp replaces the XXXXXX in pattern's own buffer.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary folder");
    dir_ = pattern;
}

EngineTest::~EngineTest() {
    // The session is closed before the folder under it is removed.
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void EngineTest::createDb(const std::string& sql) {
    createDatabase(dir_, "TESSALY", sql);
    session_ = open();
}

std::unique_ptr<Session> EngineTest::open() {
    Message error;
    auto session = openSession(dir_, "TESSALY", "tester", &error);
    // A non-fatal failure; the caller receives null.
    if (!session)
        ADD_FAILURE() << error.text;
    return session;
}

RecordingSink EngineTest::run(const std::string& batch) {
    return run(*session_, batch);
}

RecordingSink EngineTest::run(Session& session, const std::string& batch) {
    RecordingSink sink;
    session.runBatch(batch, sink);
    return sink;
}

RecordingSink EngineTest::call(const std::string& name, const std::vector<Param>& params) {
    RecordingSink sink;
    session_->runProcedure(name, params, sink);
    return sink;
}

bool endsWithin(Session& session, const std::function<void()>& request,
                std::chrono::seconds limit) {
    std::promise<void> ended;
    // The worker captures by reference; the promise and the caller's request outlive it because of
    // the join below.
    std::thread worker([&] {
        request();
        ended.set_value();
    });
    bool answered = ended.get_future().wait_for(limit) == std::future_status::ready;
    // cancel asks the session to stop, and join then waits for the request to return.
    if (!answered)
        session.cancel();
    worker.join();
    return answered;
}

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.batch;
}

std::string sampleSql() {
    std::ifstream in(TESSALY_SAMPLE_SQL);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string text(const Value& v) {
    if (std::holds_alternative<std::monostate>(v))
        return "NULL";
    if (auto i = std::get_if<std::int64_t>(&v))
        return std::to_string(*i);
    if (auto d = std::get_if<double>(&v)) {
        // Default stream formatting, with six significant digits: 1.0/3 gives "0.333333".
        std::ostringstream out;
        out << *d;
        return out.str();
    }
    if (auto s = std::get_if<std::string>(&v))
        return *s;
    // Any other alternative is taken as a Blob: uppercase hex after 0x, so bytes {10, 255} give
    // "0x0AFF".
    std::string hex = "0x";
    for (auto b : std::get<Blob>(v).bytes) {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    return hex;
}

} // namespace standin::test
