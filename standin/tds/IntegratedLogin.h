#pragma once
// Integrated (Kerberos) logins: the token of the login packet is verified with the server's
// keytab. Without a keytab, or when the token fails, there is no identity: the login is refused.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace standin::tds {

struct IntegratedIdentity {
    std::string user;                      // the client's principal, e.g. "morvane@TESSALY.TEST"
    std::vector<std::uint8_t> answerToken; // sent back for the client's mutual authentication
};

// `reason` receives why a login was refused, for the server log.
std::optional<IntegratedIdentity> verifyIntegratedLogin(std::span<const std::uint8_t> token,
                                                        const std::filesystem::path& keytab,
                                                        std::string& reason);

} // namespace standin::tds
