// The server program as a process: its options, its first line, and a clean stop on a signal
// while clients are connected.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "Loopback.h"
#include "Packet.h"
#include "StandinFixture.h"
#include "WireTestSupport.h"

// Runs the built server program as a child process with stdout and stderr sent to files in a fresh
// temporary folder, then checks it from outside. Bad options must exit with status 2 and a usage
// text, and the first stdout line must name the listening port. SIGTERM and SIGINT must stop the
// server with status 0 while a client is connected, and a client that trickles a message in byte
// by byte must be dropped once the whole message takes too long. environ lets posix_spawn pass the
// test's own environment to the child.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The running child and the files its stdout and stderr go to; pid is -1 when no child needs
// reaping.
struct Process {
    pid_t pid = -1;
    fs::path out, err;
};

class ServerProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/standin-program-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // A child still running is killed with SIGKILL and reaped so none outlives the test, and only
    // then is the folder holding its output removed.
    void TearDown() override {
        if (process_.pid > 0) {
            kill(process_.pid, SIGKILL);
            waitpid(process_.pid, nullptr, 0);
        }
        fs::remove_all(dir_);
    }

    void start(std::vector<std::string> args) {
        args.insert(args.begin(), tessaly::test::StandinServer::serverProgram().string());
        // argv points into the strings of args, so args must stay alive until posix_spawn has used
        // them.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        process_.out = dir_ / "out";
        process_.err = dir_ / "err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC empties the output files on each start, so each run reads only its own child's
        // output.
        posix_spawn_file_actions_addopen(&actions, 1, process_.out.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, process_.err.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_EQ(posix_spawn(&process_.pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    // The exit status, or -1 when the process is still running after `within`.
    int exitStatus(std::chrono::milliseconds within) {
        auto deadline = std::chrono::steady_clock::now() + within;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (waitpid(process_.pid, &status, WNOHANG) == process_.pid) {
                // Clearing pid marks the child as reaped, so TearDown does not kill or wait for it
                // again; a death by signal is reported as 128 plus the signal number, for example
                // 137 for SIGKILL.
                process_.pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The server's first stdout line is its port, so this returns the number before the first
    // newline; the file is re-read every 10 ms for up to 30 s, and -1 means no line came.
    int waitForPort() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string text = read(process_.out);
            if (auto nl = text.find('\n'); nl != std::string::npos)
                return std::stoi(text.substr(0, nl));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // Sends a pre-login and waits for the first byte of the server's answer.
    static bool answersPrelogin(int fd) {
        const standin::tds::Bytes wire = standin::tds::test::frame(
            standin::tds::packet::prelogin, standin::tds::test::buildPrelogin(0));
        // MSG_NOSIGNAL turns a send on a closed connection into an error instead of a SIGPIPE that
        // would end the test process.
        if (::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL) != ssize_t(wire.size()))
            return false;
        pollfd p{fd, POLLIN, 0};
        std::uint8_t first;
        // Any single byte within 30 s counts as an answer; its content is not checked.
        return ::poll(&p, 1, 30000) == 1 && ::recv(fd, &first, 1, 0) == 1;
    }

    fs::path dir_;
    Process process_;
};

TEST_F(ServerProgram, BadOptionsAreRefusedWithTheUsage) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--data"},
        {"--data", "/nonexistent/folder"},
        {"--data", "DIR", "--port", "70000"},
        {"--data", "DIR", "--port", "12x"},
        {"--data", "DIR", "--verbose", "9"},
        {"--data", "DIR", "--keytab", "/nonexistent/keytab"},
        {"--data", "DIR", "--frobnicate", "1"},
        {"--data", "DIR", "--client-timeout", "0"},
        {"--data", "DIR", "--client-timeout", "soon"},
    };
    for (auto args : cases) {
        // Every DIR argument becomes the fixture's existing folder, so in those cases the data
        // option is valid and the refusal comes from the option after it.
        for (auto& a : args)
            if (a == "DIR")
                a = dir_.string();
        start(args);
        EXPECT_EQ(exitStatus(std::chrono::seconds(20)), 2) << testing::PrintToString(args);
        EXPECT_NE(read(process_.err).find("usage:"), std::string::npos);
        // Nothing may reach stdout, since its first line is read as the port.
        EXPECT_EQ(read(process_.out), "");
    }
}

TEST_F(ServerProgram, PrintsItsPortAndStopsCleanlyOnASignalWithClientsConnected) {
    for (int signal : {SIGTERM, SIGINT}) {
        // Port 0 lets the server choose a port, which waitForPort then reads; each signal gets a
        // fresh process.
        start({"--data", dir_.string(), "--port", "0"});
        int port = waitForPort();
        ASSERT_GT(port, 0);
        int fd = standin::tds::test::rawConnect(port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(answersPrelogin(fd)) << "the client is being served";
        kill(process_.pid, signal);
        EXPECT_EQ(exitStatus(std::chrono::seconds(20)), 0);
        EXPECT_NE(read(process_.err).find("stopped"), std::string::npos) << read(process_.err);
        ::close(fd);
    }
}

// A client that sends a byte now and then, never finishing its message, is dropped once the
// time for the whole message is over.
TEST_F(ServerProgram, ClientTimeoutBoundsAWholeMessageSentAByteAtATime) {
    start({"--data", dir_.string(), "--port", "0", "--client-timeout", "300"});
    int port = waitForPort();
    ASSERT_GT(port, 0);
    int fd = standin::tds::test::rawConnect(port);
    ASSERT_GE(fd, 0);
    const standin::tds::Bytes wire = standin::tds::test::frame(
        standin::tds::packet::prelogin, standin::tds::test::buildPrelogin(0));
    bool closed = false, answered = false;
    // recv returning 0 or less means the server closed the connection, and a byte means it
    // answered; a poll timeout sets neither flag.
    auto watch = [&](int ms) { // one byte of an answer, or the end of the connection
        pollfd p{fd, POLLIN, 0};
        std::uint8_t b;
        if (::poll(&p, 1, ms) == 1)
            (::recv(fd, &b, 1, 0) <= 0 ? closed : answered) = true;
    };
    // One byte goes out every 50 ms until all are sent or the server closes or answers; a failed
    // send is taken as a close.
    for (std::size_t k = 0; k < wire.size() && !closed && !answered; ++k) {
        if (::send(fd, &wire[k], 1, MSG_NOSIGNAL) != 1)
            closed = true;
        else
            watch(50); // a byte every 50 ms, far within the time allowed for one read
    }
    // After the last byte the server gets 5 s more to close the connection.
    if (!closed && !answered)
        watch(5000);
    EXPECT_TRUE(closed) << (answered ? "the pre-login was answered: no deadline on the whole"
                                     : "the connection is still open");
    ::close(fd);
    EXPECT_NE(read(process_.err).find("not finished within the time limit"), std::string::npos)
        << read(process_.err);
}

} // namespace
