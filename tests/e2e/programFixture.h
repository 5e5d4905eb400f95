#pragma once
// A realm and a stand-in with the sample database for each test, the data source naming the
// stand-in's service principal: what the program needs to log in with its built-in connection
// string. Helpers write the scripts a user's session is made of and read the report back.

#include "RealmFixture.h"
#include "StandinFixture.h"
#include "databaseSide.h"
#include "programRun.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <memory>

namespace e2e {

class programFixture : public tessaly::test::RealmFixture {
protected:
    void SetUp() override {
        RealmFixture::SetUp();
        if (HasFatalFailure())
            return;
        server_ = std::make_unique<tessaly::test::StandinServer>(
            std::string(), true, std::vector<std::string>{"--keytab", realm().keytab()});
        server_->writeOdbcIni("ServerSPN = " + realm().servicePrincipal() + "\n");
    }
    void TearDown() override {
        server_.reset();
        RealmFixture::TearDown();
    }

    tessaly::test::StandinServer& server() { return *server_; }

private:
    std::unique_ptr<tessaly::test::StandinServer> server_;
};

// Script lines: type the formula into the current form, then click each button and read the
// form after it ("read-form after <button>").
inline std::vector<std::string> workThrough(const QString& formula,
                                            const std::vector<formCommand>& commands) {
    std::vector<std::string> lines{"type " + formula.toStdString()};
    for (const formCommand& c : commands) {
        lines.push_back("click " + c.button.toStdString());
        lines.push_back("read-form after " + c.button.toStdString());
    }
    return lines;
}

// A script from its parts, in order.
inline std::vector<std::string> script(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> lines;
    for (const auto& part : parts)
        lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

// Every statement of the commands, in the order they are sent.
inline QStringList statementsOf(const std::vector<formCommand>& commands) {
    QStringList all;
    for (const formCommand& c : commands)
        all << c.statements;
    return all;
}

// Readable JSON, so that a failed comparison shows where the two differ.
inline std::string json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Indented).toStdString();
}

inline QJsonObject dialogOf(const programReport& report, const QString& title) {
    return report.step(QStringLiteral("expect-dialog"), title)
        .value(QStringLiteral("dialog"))
        .toObject();
}

inline QString text(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
}

// The Messages window's text as "read-messages LABEL" saw it.
inline std::string messages(const programReport& report, const char* label) {
    return text(report.step(QStringLiteral("read-messages"), QString::fromUtf8(label)), "text")
        .toStdString();
}

// The form's content as "read-form LABEL" saw it.
inline QJsonObject formSeen(const programReport& report, const QString& label) {
    return report.step(QStringLiteral("read-form"), label)
        .value(QStringLiteral("content"))
        .toObject();
}

} // namespace e2e
