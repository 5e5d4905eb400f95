/*
 * Checks a client's integrated-login token against the server keytab with a KerberosAcceptor. It
 * gives the client principal and the answer token, or it fills reason and gives nothing.
 */
#include "IntegratedLogin.h"

#include "kerberos/KerberosAcceptor.h"

namespace standin::tds {

std::optional<IntegratedIdentity> verifyIntegratedLogin(std::span<const std::uint8_t> token,
                                                        const std::filesystem::path& keytab,
                                                        std::string& reason) {
    // The keytab and token are checked before any acceptor is built.
    if (keytab.empty()) {
        reason = "integrated logins need a keytab (--keytab), none given";
        return std::nullopt;
    }
    if (token.empty()) {
        reason = "no integrated-login token in the login";
        return std::nullopt;
    }
    kerberos::KerberosAcceptor acceptor(keytab);
    kerberos::AcceptResult result = acceptor.accept(token);
    // An accepted result without a principal is refused all the same.
    if (!result.accepted() || result.clientPrincipal.empty()) {
        reason = std::string("Kerberos: ") + kerberos::toString(result.status) +
                 (result.reason.empty() ? "" : ": " + result.reason);
        return std::nullopt;
    }
    return IntegratedIdentity{result.clientPrincipal, std::move(result.answerToken)};
}

} // namespace standin::tds
