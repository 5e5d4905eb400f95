/*
 * Runs one server process per test object. The constructor makes a private temporary folder and
 * builds database TESSALY there from the sample script plus the test's SQL. It adds a login with a
 * random password, then forks and execs the server program on port 0 and reads the port that the
 * server prints as the first line of server.out. Last, it writes odbcinst.ini and odbc.ini
 * pointing at that port; writeOdbcIni must come after start, since the DSN carries port_. Any
 * failure in the constructor kills the child, keeps server.log for the error and removes the
 * folder. The destructor ends the process with SIGTERM, falls back to SIGKILL after three seconds,
 * and removes the folder.
 */
#include "StandinFixture.h"

#include "Admin.h"

#include <fcntl.h>
#include <odbcinst.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef TESSALY_SAMPLE_SQL
#error "TESSALY_SAMPLE_SQL must name standin/sample/tessaly.sql"
#endif
#ifndef TESSALY_STANDIN_SERVER
#error "TESSALY_STANDIN_SERVER must name the built stand-in server"
#endif

namespace tessaly::test {
namespace {

// How long start keeps polling server.out for the port line; when it runs out, the child is still
// alive and the constructor's catch kills it through stop.
constexpr auto startTimeout = std::chrono::seconds(15);

// Reads the whole file as bytes; a missing or unreadable file gives an empty string instead of an
// error, which start relies on while server.out does not exist yet.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Draws 20 bytes from the kernel and maps each by remainder to one of the 62 letters and digits,
// so the password is always 20 alphanumeric characters; a short read throws instead of using
// partial bytes.
std::string randomPassword() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[20];
    if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes)
        throw std::runtime_error("StandinServer: no random bytes for the password");
    std::string password;
    for (unsigned char b : bytes)
        password += alphabet[b % (sizeof alphabet - 1)];
    return password;
}

// mkdtemp replaces the trailing XXXXXX in the writable string and creates the folder, so the
// returned path names the folder that now exists.
std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-standin-XXXXXX");
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("StandinServer: cannot make a temporary folder");
    return pattern;
}

// Returns the first libtdsodbc.so found among the usual install paths; when none exists it still
// returns the first path, so odbcinst.ini always gets a Driver line.
std::filesystem::path tdsDriver() {
    for (const char* candidate : {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so",
                                  "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so",
                                  "/usr/lib/odbc/libtdsodbc.so", "/usr/local/lib/libtdsodbc.so"})
        if (std::filesystem::exists(candidate))
            return candidate;
    return "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
}

} // namespace

std::filesystem::path StandinServer::sampleSqlFile() {
    return TESSALY_SAMPLE_SQL;
}
std::filesystem::path StandinServer::serverProgram() {
    return TESSALY_STANDIN_SERVER;
}

StandinServer::StandinServer(std::string extraSql, bool sample)
    : StandinServer(std::move(extraSql), sample, {}) {}

StandinServer::StandinServer(std::string extraSql, bool sample,
                             std::vector<std::string> serverOptions)
    : dir_(makeTempDir()), password_(randomPassword()) {
    try {
        // With sample false the script is just "\nGO\n" plus extraSql; with sample true an empty
        // text means the file could not be read, because readFile does not throw.
        std::string script = sample ? readFile(sampleSqlFile()) : std::string();
        if (sample && script.empty())
            throw std::runtime_error("cannot read " + sampleSqlFile().string());
        // The GO line closes the sample's last batch, so extraSql starts a batch of its own, as a
        // CREATE PROCEDURE must.
        script += "\nGO\n" + extraSql + "\n";
        standin::createDatabase(dir_, "TESSALY", script);
        standin::addUser(dir_, user_, password_);
        // Order matters: the database and login must exist before the server opens the folder, and
        // writeOdbcIni needs the port that start sets.
        start(serverOptions);
        writeOdbcIni();
    } catch (const std::exception& e) {
        // stop does nothing while pid_ is still -1; the log is read before remove_all deletes it,
        // and the error_code overload keeps cleanup from throwing over the original error.
        stop();
        std::string log = serverLog();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        throw std::runtime_error(std::string("StandinServer: ") + e.what() +
                                 (log.empty() ? "" : "\nserver log:\n" + log));
    }
}

// Polls every 5 ms with WNOHANG for up to three seconds after SIGTERM, then sends SIGKILL and
// reaps; after stop, or after start saw the child end, pid_ is -1 and only the folder is removed.
StandinServer::~StandinServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
    }
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void StandinServer::start(const std::vector<std::string>& serverOptions) {
    auto program = serverProgram();
    if (program.empty() || !std::filesystem::exists(program))
        throw std::runtime_error("the stand-in server program is not built (" + program.string() +
                                 ")");
    auto out = dir_ / "server.out";
    auto err = dir_ / "server.log";
    // Port 0 lets the server choose a free port, which it reports as its first line of output;
    // this is what keeps parallel tests apart.
    std::vector<std::string> args = {program.string(), "--data", dir_.string(), "--port", "0"};
    args.insert(args.end(), serverOptions.begin(), serverOptions.end());
    // argv points into the strings of args, so args must outlive execv; both are built before fork
    // so the child does not allocate.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The pid is recorded before fork so the child can tell whether its parent already died before
    // PR_SET_PDEATHSIG took effect.
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("cannot start the server (fork)");
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlive the test
        // If the parent died between fork and prctl, the death signal would never come, so the
        // child leaves with 127 instead of running as an orphan.
        if (getppid() != parent)
            _exit(127);
        // Standard output goes to server.out, which start polls for the port; standard error goes
        // to server.log, which serverLog returns. Exit code 127 shows up in the status of the
        // "ended before it listened" error.
        int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (outFd < 0 || errFd < 0)
            _exit(127);
        dup2(outFd, 1);
        dup2(errFd, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + startTimeout;
    for (;;) {
        // A complete first line decides at once, as a valid port or an error; without one, a child
        // that has exited ends the wait, and otherwise the loop sleeps 5 ms until the deadline.
        std::string text = readFile(out);
        auto newline = text.find('\n');
        if (newline != std::string::npos) {
            try {
                std::size_t used = 0;
                // stoi skips leading blanks and stops at the first non-digit, so "41233 ready"
                // gives 41233; text that is not a number, 0, or a value of 65536 and above all end
                // in the "not a port" error.
                port_ = std::stoi(text.substr(0, newline), &used);
                if (port_ > 0 && port_ < 65536)
                    return;
            } catch (const std::exception&) {
            }
            throw std::runtime_error("the server's first line is not a port: '" +
                                     text.substr(0, newline) + "'");
        }
        int status = 0;
        // Reaping here and setting pid_ to -1 keeps stop and the destructor from signalling a pid
        // that is gone.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("the server ended before it listened (status " +
                                     std::to_string(status) + ")");
        }
        if (std::chrono::steady_clock::now() > deadline)
            throw std::runtime_error("the server did not print its port within " +
                                     std::to_string(startTimeout.count()) + " s");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Kills with no grace period and reaps the process; port() still returns the old port afterwards,
// though nothing listens there.
void StandinServer::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

std::string StandinServer::connectionString() const {
    return "DSN=TESS_SQL;UID=" + user_ + ";PWD=" + password_;
}

// Each file is closed at the end of its block, before the environment variables point unixODBC at
// the folder, so only complete files are read.
void StandinServer::writeOdbcIni(const std::string& extraDsnLines) {
    {
        std::ofstream out(dir_ / "odbcinst.ini", std::ios::trunc);
        out << "[FreeTDS]\nDescription = FreeTDS ODBC driver\nDriver = " << tdsDriver().string()
            << "\nUsageCount = 1\n";
    }
    {
        std::ofstream out(dir_ / "odbc.ini", std::ios::trunc);
        out << "[TESS_SQL]\nDriver = FreeTDS\nServer = 127.0.0.1\nPort = " << port_
            << "\nTDS_Version = 7.4\nDatabase = TESSALY\n"
            << extraDsnLines << (extraDsnLines.empty() || extraDsnLines.back() == '\n' ? "" : "\n");
    }
    setenv("ODBCSYSINI", dir_.c_str(), 1);
    setenv("ODBCINI", (dir_ / "odbc.ini").c_str(), 1);
    // unixODBC keeps what it read from "odbc.ini" for 20 s, whichever file that was; a write
    // through its installer API empties that cache, so this process sees the new DSN now.
    auto ini = (dir_ / "odbc.ini").string();
    // Writes the same Port value again only for the side effect, described above, of emptying the
    // cache.
    SQLWritePrivateProfileString("TESS_SQL", "Port", std::to_string(port_).c_str(), ini.c_str());
}

// Reads the file afresh on each call; the result is empty once the folder is gone or while the
// server has written nothing.
std::string StandinServer::serverLog() const {
    return readFile(dir_ / "server.log");
}

} // namespace tessaly::test
