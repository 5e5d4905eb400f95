// tessaly-standin: the stand-in SQL Server. Serves the databases of a data folder over TDS on
// 127.0.0.1 and prints the port it listens on as its first line.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <sys/signalfd.h>

#include "Connection.h"
#include "IntegratedLogin.h"
#include "Log.h"
#include "MemoryReturn.h"
#include "Server.h"
#include "engine/Engine.h"

namespace {

const char* const usage =
    "usage: tessaly-standin --data DIR [--port N] [--keytab FILE] [--verbose N]\n"
    "                       [--client-timeout MS]\n"
    "  --data DIR     the data folder (databases and logins)\n"
    "  --port N       port on 127.0.0.1; 0 (the default) takes a free one\n"
    "  --keytab FILE  service keytab for integrated (Kerberos) logins; without one they are "
    "refused\n"
    "  --verbose N    log detail on standard error: 0 problems, 1 logins (default), 2 requests,\n"
    "                 3 packets\n"
    "  --client-timeout MS  how long a client may take over a whole login, and over the whole\n"
    "                 of a message it has begun, in milliseconds (default 30000)\n"
    "The port taken is printed as the first line on standard output.\n";

// Exits with status 2 after printing the message and the usage text; a failure inside listen
// returns 1 instead.
[[noreturn]] void fail(const std::string& message) {
    std::cerr << "tessaly-standin: " << message << "\n" << usage;
    std::exit(2);
}

long number(std::string_view option, const std::string& text, long lo, long hi) {
    std::size_t used = 0;
    long v = 0;
    try {
        // std::stol throws on text that has no number or one beyond long, and otherwise stops at
        // the first character that is not part of the number. Resetting used sends the throwing
        // cases into the refusal below, as it does "12x", where used is 2.
        v = std::stol(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || text.empty() || v < lo || v > hi)
        fail(std::string(option) + " wants a number from " + std::to_string(lo) + " to " +
             std::to_string(hi) + ", not '" + text + "'");
    return v;
}

} // namespace

int main(int argc, char** argv) {
    standin::tds::ServerConfig config;
    long port = 0, verbosity = 1;
    // Every option but --help takes the next argument as its value. A later repeat of an option
    // replaces the earlier value, and --help counts only if no earlier option has failed.
    for (int k = 1; k < argc; ++k) {
        std::string_view arg = argv[k];
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        }
        if (k + 1 >= argc)
            fail("missing value after " + std::string(arg));
        std::string value = argv[++k];
        if (arg == "--data")
            config.dataDir = value;
        else if (arg == "--port")
            port = number(arg, value, 0, 65535);
        else if (arg == "--keytab")
            config.keytab = value;
        else if (arg == "--verbose")
            verbosity = number(arg, value, 0, 3);
        else if (arg == "--client-timeout")
            config.messageTimeout = std::chrono::milliseconds(number(arg, value, 1, 3'600'000));
        else
            fail("unknown option " + std::string(arg));
    }
    if (config.dataDir.empty())
        fail("--data is required");
    std::error_code ec;
    // The error_code overloads return false instead of throwing when the path cannot be examined.
    if (!std::filesystem::is_directory(config.dataDir, ec))
        fail("data folder " + config.dataDir.string() + " does not exist");
    if (!config.keytab.empty() && !std::filesystem::is_regular_file(config.keytab, ec))
        fail("keytab " + config.keytab.string() + " does not exist");

    // SIGTERM and SIGINT are taken as events by the accept loop, in no thread as signals
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Threads started after this point inherit the block, so these signals are read only from
    // stopFd. Ignoring SIGPIPE makes a write to a closed socket fail with an error instead of
    // ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    int stopFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (stopFd < 0)
        fail("cannot watch for signals");

    standin::tds::mapLargeBuffersApart();
    standin::tds::Backend backend;
    // The backend is a set of function hooks: login checks, the default database, opening sessions
    // and verifying integrated logins all come from functions defined outside this file.
    backend.checkLogin = standin::checkLogin;
    backend.defaultDatabase = standin::defaultDatabase;
    backend.openSession = standin::openSession;
    backend.verifyIntegrated = standin::tds::verifyIntegratedLogin;

    standin::tds::Log log(static_cast<int>(verbosity));
    standin::tds::Server server(config, backend, log);
    std::uint16_t taken = 0;
    try {
        // Port 0 asks for a free port, and listen returns the port actually taken.
        taken = server.listen(static_cast<std::uint16_t>(port));
    } catch (const std::exception& e) {
        std::cerr << "tessaly-standin: " << e.what() << "\n";
        return 1;
    }
    std::printf("%u\n", static_cast<unsigned>(taken));
    // Standard output may be a buffered pipe, so it is flushed here to make the port line readable
    // before serving starts.
    std::fflush(stdout);
    log.write(1, "listening on 127.0.0.1:" + std::to_string(taken) + ", data folder " +
                     config.dataDir.string() +
                     (config.keytab.empty() ? ", integrated logins refused (no keytab)"
                                            : ", keytab " + config.keytab.string()));
    if (!server.run(stopFd))
        std::_Exit(0); // threads still inside the engine must not see the server destroyed
    log.write(1, "stopped");
    return 0;
}
