/*
 * Drives the client side of a Kerberos GSS-API exchange: the constructor imports the service
 * principal as the target, initialToken makes the first context token, and acceptAnswer feeds the
 * service's reply into the same context. Both go through step, which advances the shared context_
 * and copies out any produced token. freshToken builds a throwaway client for one first token.
 */
#include "GssClient.h"

#include <gssapi/gssapi_krb5.h>

#include <stdexcept>

namespace tessaly::test {

namespace {

// gss_display_status gives one message per call and sets more while others remain, so each code
// loops until more is zero; messages end with "; ".
std::string statusText(OM_uint32 major, OM_uint32 minor) {
    std::string text;
    for (auto [code, type] :
         {std::pair{major, GSS_C_GSS_CODE}, std::pair{minor, GSS_C_MECH_CODE}}) {
        OM_uint32 more = 0;
        do {
            OM_uint32 ignored = 0;
            gss_buffer_desc message{0, nullptr};
            if (GSS_ERROR(gss_display_status(&ignored, code, type, gss_mech_krb5, &more, &message)))
                break;
            text.append(static_cast<const char*>(message.value), message.length).append("; ");
            gss_release_buffer(&ignored, &message);
        } while (more != 0);
    }
    return text;
}

} // namespace

GssClient::GssClient(const std::string& servicePrincipal) {
    gss_buffer_desc name{servicePrincipal.size(), const_cast<char*>(servicePrincipal.data())};
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_import_name(&minor, &name, GSS_KRB5_NT_PRINCIPAL_NAME, &target_);
    if (GSS_ERROR(major))
        throw std::runtime_error("gss_import_name: " + statusText(major, minor));
}

GssClient::~GssClient() {
    OM_uint32 minor = 0;
    if (context_ != GSS_C_NO_CONTEXT)
        gss_delete_sec_context(&minor, &context_, GSS_C_NO_BUFFER);
    if (target_ != GSS_C_NO_NAME)
        gss_release_name(&minor, &target_);
}

// context_ starts empty and the first call fills it; default credentials are used, and mutual
// authentication is requested.
OM_uint32 GssClient::step(gss_buffer_t input, Token& output, OM_uint32& minor) {
    // Copied because the call takes a non-const OID.
    gss_OID_desc krb5 = *gss_mech_krb5;
    gss_buffer_desc produced{0, nullptr};
    const OM_uint32 major = gss_init_sec_context(
        &minor, GSS_C_NO_CREDENTIAL, &context_, target_, &krb5,
        GSS_C_MUTUAL_FLAG | GSS_C_REPLAY_FLAG | GSS_C_INTEG_FLAG, 0, GSS_C_NO_CHANNEL_BINDINGS,
        input, nullptr, &produced, nullptr, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(produced.value);
    output.assign(bytes, bytes + produced.length);
    OM_uint32 ignored = 0;
    gss_release_buffer(&ignored, &produced);
    return major;
}

Token GssClient::initialToken() {
    Token token;
    OM_uint32 minor = 0;
    // Any non-error major, GSS_S_CONTINUE_NEEDED included, counts as success.
    const OM_uint32 major = step(GSS_C_NO_BUFFER, token, minor);
    if (GSS_ERROR(major))
        throw std::runtime_error("gss_init_sec_context: " + statusText(major, minor));
    return token;
}

bool GssClient::acceptAnswer(const Token& answer) {
    gss_buffer_desc input{answer.size(), const_cast<std::uint8_t*>(answer.data())};
    Token unused;
    OM_uint32 minor = 0;
    // True only when the context completes; any token produced now is discarded, and errors give
    // false instead of throwing.
    return step(&input, unused, minor) == GSS_S_COMPLETE;
}

Token freshToken(const std::string& servicePrincipal) {
    GssClient client(servicePrincipal);
    return client.initialToken();
}

} // namespace tessaly::test
