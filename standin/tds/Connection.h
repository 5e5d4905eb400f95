#pragma once
// One client connection from pre-login to close.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "IntegratedLogin.h"
#include "engine/Engine.h"

namespace standin::tds {

class Log;

struct ServerConfig {
    std::filesystem::path dataDir;
    std::filesystem::path keytab; // empty: integrated logins refused
    std::string serverName = "TESSALY-STANDIN";
    // How long a client may take over the whole of a message it has begun, and over the whole
    // of its login.
    std::chrono::milliseconds messageTimeout{30'000};
};

// What the connection asks of the SQL side; tests put their own in.
struct Backend {
    std::function<bool(const std::filesystem::path&, const std::string&, const std::string&)>
        checkLogin;
    std::function<std::string(const std::filesystem::path&)> defaultDatabase;
    std::function<std::unique_ptr<Session>(const std::filesystem::path&, const std::string&,
                                           const std::string&, Message*)>
        openSession;
    std::function<std::optional<IntegratedIdentity>(std::span<const std::uint8_t>,
                                                    const std::filesystem::path&, std::string&)>
        verifyIntegrated;
};

// Serves the client on fd until it leaves or breaks the protocol. loggedIn, when given, is
// called once the client's login is accepted, before the client is told. Never throws; does
// not close fd.
void serveConnection(int fd, std::uint32_t connectionId, const ServerConfig& config,
                     const Backend& backend, const Log& log,
                     const std::function<void()>& loggedIn = {});

} // namespace standin::tds
