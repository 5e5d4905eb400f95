#pragma once
// The client side of a Kerberos login, as FreeTDS does it: a plain Kerberos GSSAPI context
// towards a service principal, with mutual authentication, from the default credential cache.

#include <gssapi/gssapi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::test {

using Token = std::vector<std::uint8_t>;

class GssClient {
public:
    explicit GssClient(const std::string& servicePrincipal);
    ~GssClient();
    GssClient(const GssClient&) = delete;
    GssClient& operator=(const GssClient&) = delete;

    // The token for the login packet; throws std::runtime_error with GSSAPI's reason.
    Token initialToken();
    // Feeds the server's answer back; true when it completes the mutual authentication.
    bool acceptAnswer(const Token& answer);

private:
    OM_uint32 step(gss_buffer_t input, Token& output, OM_uint32& minor);

    gss_name_t target_ = GSS_C_NO_NAME;
    gss_ctx_id_t context_ = GSS_C_NO_CONTEXT;
};

// A fresh initial token from a new context, for tests that need several.
Token freshToken(const std::string& servicePrincipal);

} // namespace tessaly::test
