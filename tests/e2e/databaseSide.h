#pragma once
// The database's side of a run, seen from the test: the program's own connection string tried
// from here, and the program's commands replayed on a connection of the test's own to learn
// what the database answers.

#include "expectedForm.h"

#include <QJsonObject>
#include <QStringList>

#include <string>
#include <vector>

namespace standin::tds::test {
class OdbcClient;
struct Diagnostic;
} // namespace standin::tds::test

namespace e2e {

// The program's built-in connection string.
std::string builtInConnectionString();

struct connectOutcome {
    bool connected = false;
    std::string completed; // the connection string the driver completed
    std::string sqlState;  // else the first diagnostic record
    std::string message;
};
// Connects from this process as the program does, with the environment it has now.
connectOutcome connectAsTheProgram();

// One button of a form and the statements it sends, in order.
struct formCommand {
    QString button;
    QStringList statements; // the tree query first
    bool emptiesTables = false;
};
// The three buttons in the order a user works: check a formula, apply a rule, check the axiom.
std::vector<formCommand> checkFormula(const QString& formula);

// Sends each command's statements on the client, as the form does, and gives the form's
// content after each command: {"formula", "tree", "tables"}.
std::vector<QJsonObject> replay(standin::tds::test::OdbcClient& client, const QString& formula,
                                const std::vector<formCommand>& commands);

} // namespace e2e
