#pragma once
// A stand-in SQL Server for one test: its own temporary data folder with database TESSALY
// (the sample database and/or the test's own SQL), a SQL login with a random password, the
// server on a free loopback port, and odbcinst.ini/odbc.ini with DSN TESS_SQL pointed to by
// ODBCSYSINI and ODBCINI. Tests running in parallel never meet.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tessaly::test {

class StandinServer {
public:
    // extraSql runs after the sample database's own SQL (or alone when sample is false);
    // "GO" lines separate batches, CREATE PROCEDURE batches define procedures.
    // Throws std::runtime_error with the reason (and the server's log) when it cannot start.
    explicit StandinServer(std::string extraSql = {}, bool sample = true);
    // The same, passing further options to the server (e.g. {"--keytab", path}).
    StandinServer(std::string extraSql, bool sample, std::vector<std::string> serverOptions);
    ~StandinServer(); // stops the server and removes the folder
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    int port() const { return port_; }
    // The server's process, e.g. for a program under test to kill it at a chosen moment.
    pid_t pid() const { return pid_; }
    std::filesystem::path dir() const { return dir_; }
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    // "DSN=TESS_SQL;UID=...;PWD=..."
    std::string connectionString() const;
    // Kills the server at once, to test what a client does when its server dies.
    void stop();
    // Rewrites odbcinst.ini and odbc.ini (DSN TESS_SQL) with extra lines for the DSN and sets
    // ODBCSYSINI and ODBCINI again; the constructor has already called it once.
    void writeOdbcIni(const std::string& extraDsnLines = {});
    // What the server wrote to standard error so far.
    std::string serverLog() const;

    static std::filesystem::path sampleSqlFile();
    static std::filesystem::path serverProgram();

private:
    void start(const std::vector<std::string>& serverOptions);

    std::filesystem::path dir_;
    std::string user_ = "tessaly_test";
    std::string password_;
    int port_ = 0;
    pid_t pid_ = -1;
};

} // namespace tessaly::test
