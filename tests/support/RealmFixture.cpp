/*
 * Runs scripts/local-realm through the shell to start and stop a Kerberos realm in a temporary
 * folder, and reads the export lines it prints into a variable map. LocalRealm owns the folder and
 * the running KDC from construction until stop. RealmFixture makes one realm per test in SetUp and
 * drops it in TearDown. Commands against the realm run in a child shell with the map's variables,
 * while applyToProcess puts them into this process's own environment.
 */
#include "RealmFixture.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

#ifndef TESSALY_SOURCE_DIR
#error "TESSALY_SOURCE_DIR must name the source tree (for scripts/local-realm)"
#endif

namespace tessaly::test {

namespace {

// Wraps the text in single quotes, closing and reopening them around each quote, so it's becomes
// 'it'\''s'.
std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

struct CommandResult {
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Standard error is merged into the output, and an exit by signal is reported as -1.
CommandResult runShell(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run: " + command);
    std::array<char, 4096> chunk{};
    std::size_t count = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        result.output.append(chunk.data(), count);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Undoes the quoting of bash's printf %q for the plain paths and names the script prints.
std::string unquote(const std::string& text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

std::map<std::string, std::string> parseExports(const std::string& output) {
    std::map<std::string, std::string> variables;
    std::istringstream lines(output);
    const std::string prefix = "export ";
    for (std::string line; std::getline(lines, line);) {
        // Only lines of the form export NAME=value count, and the value keeps everything after the
        // first '=', unquoted.
        if (line.rfind(prefix, 0) != 0)
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        variables[line.substr(prefix.size(), equals - prefix.size())] =
            unquote(line.substr(equals + 1));
    }
    return variables;
}

std::filesystem::path makeTempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessaly-realm-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why the modified string is what gets
    // returned.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder for the realm");
    return pattern;
}

const std::string& script() {
    static const std::string path = std::string(TESSALY_SOURCE_DIR) + "/scripts/local-realm";
    return path;
}

} // namespace

LocalRealm::LocalRealm() : dir_(makeTempDir()) {
    const CommandResult result = runShell(shellQuote(script()) + " start " + shellQuote(dir_));
    started_ = true; // even a failed start may have left a KDC running
    // A failed start still goes through stop, so the folder is removed before the error is thrown.
    if (result.exitCode != 0) {
        std::string failure = "the Kerberos realm did not start (exit " +
                              std::to_string(result.exitCode) + "): " + result.output;
        stop();
        throw std::runtime_error(failure);
    }
    environment_ = parseExports(result.output);
    // Each of these must be printed, since the keytab, servicePrincipal and userPrincipal
    // accessors read three of them. A missing one stops the realm and throws.
    for (const char* name : {"KRB5_CONFIG", "KRB5CCNAME", "TESSALY_STANDIN_KEYTAB",
                             "TESSALY_STANDIN_SPN", "TESSALY_REALM_USER"}) {
        if (!environment_.contains(name)) {
            stop();
            throw std::runtime_error(std::string("scripts/local-realm did not print ") + name +
                                     ": " + result.output);
        }
    }
}

LocalRealm::~LocalRealm() {
    stop();
}

// The script's stop runs only after a start, while the folder is removed either way, with removal
// errors ignored.
void LocalRealm::stop() {
    if (started_)
        runShell(shellQuote(script()) + " stop " + shellQuote(dir_));
    started_ = false;
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string LocalRealm::variable(const std::string& name) const {
    const auto found = environment_.find(name);
    return found == environment_.end() ? std::string() : found->second;
}

void LocalRealm::applyToProcess() const {
    for (const char* name : {"KRB5_KTNAME", "KRB5_CLIENT_KTNAME", "KRB5_TRACE"})
        unsetenv(name);
    for (const auto& [name, value] : environment_)
        setenv(name.c_str(), value.c_str(), 1);
}

void LocalRealm::runWithRealm(const std::string& command) const {
    // The keytab variables are dropped and the sbin folders appended to PATH, so tools kept there,
    // such as kadmin.local, are found. Values are shell-quoted; names are not.
    std::string line = "env -u KRB5_KTNAME -u KRB5_CLIENT_KTNAME";
    for (const auto& [name, value] : environment_)
        line += " " + name + "=" + shellQuote(value);
    line += " PATH=\"$PATH:/usr/sbin:/sbin\" " + command;
    const CommandResult result = runShell(line);
    if (result.exitCode != 0)
        throw std::runtime_error(command + " failed: " + result.output);
}

void LocalRealm::addPrincipal(const std::string& name) const {
    runWithRealm("kadmin.local -q " + shellQuote("addprinc -randkey " + name));
}

void LocalRealm::destroyTicket() const {
    runWithRealm("kdestroy");
}

void RealmFixture::SetUp() {
    try {
        realm_ = std::make_unique<LocalRealm>();
    } catch (const std::exception& error) {
        // FAIL() returns from SetUp, so applyToProcess is not reached when the realm did not
        // start.
        FAIL() << error.what();
    }
    realm_->applyToProcess();
}

} // namespace tessaly::test
