#pragma once
// The stand-in's SQL side, as the wire layer sees it: one session per connection, batches and
// procedure calls run against the connection's database, results reported as they come.
// The wire layer turns the events into TDS tokens; it never looks inside SQLite.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace standin {

// clang-format off
enum class SqlType {
    Int, SmallInt, TinyInt, Bit, BigInt,
    Decimal, // precision and scale in Column
    Float, Real,
    Char, VarChar,   // 8-bit text, code page 1252 on the wire
    NChar, NVarChar, // UTF-16 on the wire
    Binary, VarBinary,
    DateTime, Date, Time
};
// clang-format on

struct Column {
    std::string name;
    SqlType type = SqlType::NVarChar;
    int length = 0;    // declared length in characters/bytes for text and binary; 0 = MAX
    int precision = 0; // DECIMAL/NUMERIC
    int scale = 0;     // DECIMAL/NUMERIC
};

struct Blob {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Blob&) const = default;
};

// A value as stored: NULL, integer, real, text (UTF-8) or bytes. The wire layer converts it to
// the column's type (text "2024-01-02 13:45:09.123" for DATETIME, "12.50" or a number for DECIMAL).
using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

struct Message {
    int number = 0;
    int state = 1;
    int severity = 16; // the TDS "class"; below 11 is an INFO, from 11 up an ERROR
    std::string text;
    std::string procedure;
    int line = 1;
};

// One procedure argument, positional when name is empty ("@name" otherwise).
struct Param {
    std::string name;
    Value value;
};

// The order of events:
//   a statement: [columns, row*] statementDone  (columns even for no rows; for every statement
//     that returns columns, the first value having decided types not declared)
//   a SET statement: no events (NOCOUNT ON/OFF holds for the session; inside a procedure for
//     the call); the wire layer ends every batch with its own final DONE
//   EXEC in a batch, or runProcedure: the body's statements (inProcedure = true; a nested EXEC
//     adds its statements), then procedureDone(0, error)
//   an error: message (number, severity 16, procedure name and line inside a procedure), then
//     statementDone(nullopt, true, ...) for a failed statement, or procedureDone(0, true) for a
//     failed call; a batch or call stops at its first error. A batch EXEC of a procedure that
//     does not exist (2812) or is called with wrong arguments ends with statementDone
//     (error) and no procedureDone; an RPC to one ends with procedureDone(0, true).
// Values match their column's type as ValueCoercion.h describes (DECIMAL as text with exactly
// `scale` decimals, DATETIME "YYYY-MM-DD HH:MM:SS.fff", DATE "YYYY-MM-DD", TIME
// "HH:MM:SS.fffffff", CHAR/NCHAR padded, text within its length, valid UTF-8).
// Receives a batch's events in order. Returning false from row() stops the statement
// (the client cancelled); the engine then stops the whole batch.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    virtual void columns(const std::vector<Column>& cols) = 0;
    virtual bool row(const std::vector<Value>& values) = 0;
    virtual void message(const Message& m) = 0;
    // The end of one statement. count is set when the statement reports a row count
    // (never under SET NOCOUNT ON); error when it failed. inProcedure: inside a procedure body.
    virtual void statementDone(std::optional<std::int64_t> count, bool error, bool inProcedure) = 0;
    // The end of a procedure call, with its return status.
    virtual void procedureDone(int returnStatus, bool error) = 0;
};

class Session {
public:
    virtual ~Session() = default;
    virtual const std::string& database() const = 0;
    // Runs a SQL batch (its text as the client sent it, UTF-16 turned to UTF-8).
    virtual void runBatch(const std::string& sql, ResultSink& sink) = 0;
    // Runs a remote procedure call: a stored or catalogue procedure by name.
    virtual void runProcedure(const std::string& name, const std::vector<Param>& params,
                              ResultSink& sink) = 0;
    // Stops the batch or call running now; callable from any thread (the client's attention).
    // The running statement stops and no further events of that batch or call are reported,
    // as when row() returns false.
    virtual void cancel() {}
};

// Opens a session on the named database of the data folder, or gives nullptr with error 4060
// "Cannot open database "<name>" requested by the login. The login failed." in *error.
std::unique_ptr<Session> openSession(const std::filesystem::path& dataDir,
                                     const std::string& database, const std::string& user,
                                     Message* error);

// True when the data folder's users list holds this SQL login with this password.
bool checkLogin(const std::filesystem::path& dataDir, const std::string& user,
                const std::string& password);

// The database a login lands in when it names none.
std::string defaultDatabase(const std::filesystem::path& dataDir);

} // namespace standin
