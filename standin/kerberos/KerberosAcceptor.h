#pragma once
// Verifies the Kerberos token a client sends in the login packet (the SSPI field of LOGIN7) with
// the server's keytab. FreeTDS sends a plain Kerberos GSSAPI token (not SPNEGO) and asks for
// mutual authentication, so one token in gives a verdict and, on success, one answer token out:
// the server sends that answer as the SSPI token (0xED) before LOGINACK.
//
// Every call is independent: it acquires the acceptor credentials from the keytab, verifies the
// token and releases everything, so one acceptor may be used from many threads at once. Nothing
// is cached between calls except by the Kerberos library's replay cache, which refuses a token
// seen before.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace standin::kerberos {

enum class AcceptStatus {
    Accepted,
    Invalid,      // not a Kerberos token, damaged, or failed verification
    Replayed,     // the very same token was presented before
    Expired,      // the client's ticket has expired (or the clocks are too far apart)
    WrongService, // the ticket names a service whose key is not in our keytab
    ServerError,  // our side failed: keytab missing or unreadable, Kerberos library error
};

struct AcceptResult {
    AcceptStatus status = AcceptStatus::Invalid;
    std::string clientPrincipal;           // e.g. "morvane@TESSALY.TEST"; only when Accepted
    std::vector<std::uint8_t> answerToken; // for the client's mutual authentication; may be empty
    std::string reason;                    // for the server log; never contains key material

    bool accepted() const { return status == AcceptStatus::Accepted; }
};

class KerberosAcceptor {
public:
    // keytab: the file holding the service key(s) the server answers for.
    // replayCacheDir: where the replay cache lives; empty = the Kerberos library's default
    // (KRB5RCACHEDIR, else /var/tmp). Neither file is opened here: a missing keytab shows up as
    // ServerError on the first accept, so the server can start and log it per login.
    explicit KerberosAcceptor(std::filesystem::path keytab,
                              std::filesystem::path replayCacheDir = {});

    // Verifies one initial token from the client. Never throws for bad input; an empty token
    // is Invalid.
    AcceptResult accept(std::span<const std::uint8_t> clientToken) const;

    const std::filesystem::path& keytab() const { return keytab_; }

private:
    std::filesystem::path keytab_;
    std::filesystem::path replayCacheDir_;
};

// Short name of a status for log lines ("accepted", "invalid", "replayed", ...).
const char* toString(AcceptStatus status);

} // namespace standin::kerberos
