/*
 * Runs the tessaly executable as a child process and turns what it leaves behind into a
 * programReport. run writes the script into a fresh temporary folder and builds the child's
 * environment from this process's own plus the script and report paths, the Qt platform and the
 * preloaded runner. It then forks and execs either the program itself or xvfb-run around it. The
 * parent waits with a time-out, kills the child's process group if that passes, reaps the child,
 * and reads standard output, standard error and the JSON-lines report before the folder is
 * removed.
 */
#include "programRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef TESSALY_PROGRAM
#error "TESSALY_PROGRAM must name the tessaly executable"
#endif
#ifndef TESSALY_E2E_DRIVER
#error "TESSALY_E2E_DRIVER must name the script runner library"
#endif

extern char** environ;

namespace e2e {
namespace {

// Big enough for the frame, the Messages window and a whole form side by side.
const char* const xvfbScreen = "-screen 0 1600x1200x24 -nolisten tcp";
// Far beyond a normal run (a few seconds), for a loaded machine; the script runner's own step
// time-out (30 s) ends a stuck run first and says what it waited for.
constexpr std::chrono::seconds runTimeout{100};

// Owns a uniquely named folder for the length of one run; the destructor removes it with
// everything in it and ignores errors, so every file must be read before run returns.
class tempDir {
public:
    tempDir() {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern string itself becomes the
        // created path.
        std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-e2e-XXXXXX");
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
    }
    ~tempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened, such as a report the runner never wrote, gives an empty string
// rather than an error.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Own variables win on a name clash, so an inherited LD_PRELOAD is replaced, not duplicated;
// entries without '=' are dropped, and the map leaves one entry per name, sorted.
std::vector<std::string> environmentFor(const std::map<std::string, std::string>& own) {
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto equals = entry.find('=');
        if (equals != std::string::npos)
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    for (const auto& [name, value] : own)
        variables[name] = value;
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables)
        entries.push_back(name + "=" + value);
    return entries;
}

// One JSON object per non-empty line; a line that is not a JSON object becomes an empty object,
// which keeps its place but matches no query.
std::vector<QJsonObject> parseReport(const std::string& text) {
    std::vector<QJsonObject> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line)).object());
    return lines;
}

// Waits for the child to end, at most until the time-out; false when it did not.
bool waitForExit(pid_t pid, std::chrono::milliseconds timeout) {
    // A pidfd becomes readable when the process ends, so poll can wait with a time-out instead of
    // blocking in waitpid.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        throw std::runtime_error(std::string("pidfd_open: ") + std::strerror(errno));
    pollfd watched{pidfd, POLLIN, 0};
    int ready = 0;
    do
        ready = poll(&watched, 1, static_cast<int>(timeout.count()));
    while (ready < 0 && errno == EINTR);
    close(pidfd);
    // A result of 0 means the time-out passed; a poll error other than EINTR also counts as not
    // exited. Each EINTR retry restarts the full time-out.
    return ready > 0;
}

// The script runner goes into the program by LD_PRELOAD. A program built with AddressSanitizer
// wants the sanitizer's runtime first of all its libraries, so that comes ahead of the runner.
std::string preloadedLibraries() {
#ifdef TESSALY_E2E_SANITIZER_RUNTIME
    return std::string(TESSALY_E2E_SANITIZER_RUNTIME) + ":" + TESSALY_E2E_DRIVER;
#else
    return TESSALY_E2E_DRIVER;
#endif
}

} // namespace

std::string programFile() {
    return TESSALY_PROGRAM;
}

programReport run(const std::vector<std::string>& lines, display screen) {
    const tempDir dir;
    const auto script = dir / "script.txt";
    const auto reportFile = dir / "report.jsonl";
    const auto standardOutputFile = dir / "stdout.txt";
    const auto errorOutputFile = dir / "stderr.txt";
    {
        // The stream closes at the end of this block, so the script is complete on disk before the
        // program can read it.
        std::ofstream out(script);
        for (const std::string& line : lines)
            out << line << '\n';
    }

    std::map<std::string, std::string> own = {{"TESSALY_E2E_SCRIPT", script.string()},
                                              {"TESSALY_E2E_REPORT", reportFile.string()}};
    std::vector<std::string> arguments;
    const std::string preload = "LD_PRELOAD=" + preloadedLibraries();
    // Under xvfb the program draws through xcb on the virtual X server, and LD_PRELOAD goes to env
    // on the command line instead of into this environment.
    if (screen == display::xvfb) {
        own["QT_QPA_PLATFORM"] = "xcb";
#ifdef TESSALY_E2E_LEAK_SUPPRESSIONS
        own["LSAN_OPTIONS"] = "suppressions=" TESSALY_E2E_LEAK_SUPPRESSIONS;
#endif
        // Only the program gets the script runner, not xvfb-run's own tools and server.
        arguments = {"xvfb-run", "-a", "-s", xvfbScreen, "env", preload, programFile()};
    } else {
        // Offscreen needs no X server, and the program is exec'd directly, so the preload can sit
        // in its environment.
        own["QT_QPA_PLATFORM"] = "offscreen";
        own["LD_PRELOAD"] = preloadedLibraries();
        arguments = {programFile()};
    }
    const std::vector<std::string> environment = environmentFor(own);

    // Both arrays point into arguments and environment, which outlive the exec, and end with the
    // null pointer execvpe requires.
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // Taken before fork so that the child can tell whether its parent died before the death signal
    // was set.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Its own process group, so that a run past its time-out goes with all it started.
        setpgid(0, 0);
        // If the parent ended between fork and prctl, no death signal would ever come, so the
        // child exits at once.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        // A failure here exits with 127, the same code as a failed exec.
        const int out = open(standardOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errorOutputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0)
            _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        // execvpe searches PATH for argv[0] and uses the built environment; it returns only on
        // failure.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    programReport report;
    if (!waitForExit(pid, runTimeout)) {
        report.timedOut = true;
        // A negative pid sends the signal to the process group made by setpgid in the child.
        kill(-pid, SIGKILL);
    }
    int status = 0;
    // Reaps the child in both cases; after the kill the status is a signal, so exitStatus becomes
    // -1.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    report.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    report.standardOutput = readFile(standardOutputFile);
    report.errorOutput = readFile(errorOutputFile);
    report.lines = parseReport(readFile(reportFile));
    return report;
}

// The first matching line wins, and an empty argument matches any argument: step("read-form",
// "kept") returns the first read-form line with that argument, or an empty object.
QJsonObject programReport::step(const QString& command, const QString& argument) const {
    for (const QJsonObject& line : lines)
        if (line.value(QStringLiteral("command")).toString() == command &&
            (argument.isEmpty() || line.value(QStringLiteral("argument")).toString() == argument))
            return line;
    return {};
}

// Lines are scanned in order, so titles keep the runner's order, repeats included.
QStringList programReport::dialogsShown() const {
    QStringList titles;
    for (const QJsonObject& line : lines)
        if (line.value(QStringLiteral("event")).toString() == u"dialog-shown")
            titles << line.value(QStringLiteral("title")).toString();
    return titles;
}

// Only the first messages-closed event counts.
std::optional<std::string> programReport::messagesWhenClosed() const {
    for (const QJsonObject& line : lines)
        if (line.value(QStringLiteral("event")).toString() == u"messages-closed")
            return line.value(QStringLiteral("text")).toString().toStdString();
    return std::nullopt;
}

bool programReport::scriptDone() const {
    for (const QJsonObject& line : lines)
        if (line.value(QStringLiteral("event")).toString() == u"script-done")
            return true;
    return false;
}

std::string programReport::describe() const {
    std::ostringstream text;
    text << "exit status " << exitStatus << (timedOut ? " (killed after the time-out)" : "")
         << "\nreport:\n";
    for (const QJsonObject& line : lines)
        text << QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() << '\n';
    text << "standard output:\n" << standardOutput << "\nstandard error:\n" << errorOutput;
    return text.str();
}

} // namespace e2e
