#pragma once
// The four lines the About dialog must show, top to bottom, worked out from the version block
// that the executable's file carries.

#include <QStringList>

#include <map>
#include <string>

namespace e2e {

// The block's "Name=value" strings; throws when the file carries no block.
std::map<QString, QString> versionStrings(const std::string& executable);

QStringList aboutLines(const std::string& executable);

} // namespace e2e
