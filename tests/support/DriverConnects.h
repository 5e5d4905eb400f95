#pragma once
// The driver connects of the program's own code. A test program linked with tessaly_odbc_calls
// defines SQLDriverConnectW itself: it notes each call and answers it as the test says. By
// default the driver manager answers, to the program's connection string or to another one;
// a test can also answer as a cancelled driver dialog does (SQL_NO_DATA), which the driver used
// here cannot show, or give back a completed string of its own without connecting.

#include <QString>
#include <functional>
#include <optional>
#include <sql.h>
#include <vector>

namespace tessaly::test {

struct driverConnectCall {
    SQLHDBC connection = SQL_NULL_HDBC;
    SQLHWND window = nullptr;     // the program's window argument
    QString text;                 // the connection string the program passed
    SQLRETURN result = SQL_ERROR; // what the program got back
    QString completed;            // the completed string it got back, when the call succeeded
};

struct driverConnectAnswer {
    enum class kind { passOn, cancel, complete } what = kind::passOn;
    // passOn: the connection string the driver manager is given (the program's own when none);
    // complete: the completed string given back.
    std::optional<QString> text;
};

inline driverConnectAnswer passedOn(std::optional<QString> text = std::nullopt) {
    return {driverConnectAnswer::kind::passOn, std::move(text)};
}
inline driverConnectAnswer cancelled() {
    return {driverConnectAnswer::kind::cancel, std::nullopt};
}
inline driverConnectAnswer completedAs(QString completed) {
    return {driverConnectAnswer::kind::complete, std::move(completed)};
}

using driverConnectAnswerer = std::function<driverConnectAnswer(const driverConnectCall&)>;

// From now on every driver connect is answered by the function (the driver manager answers when
// there is none). The calls noted so far are forgotten.
void answerDriverConnects(driverConnectAnswerer answer = {});

// The calls since then, in order.
const std::vector<driverConnectCall>& driverConnectCalls();

} // namespace tessaly::test
