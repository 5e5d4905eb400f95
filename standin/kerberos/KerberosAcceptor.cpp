/*
 * Verifies one Kerberos client token per call through GSSAPI. accept names the keytab, and
 * optionally a file replay cache, in a credential store, acquires acceptor credentials for the
 * krb5 mechanism only, runs a single gss_accept_sec_context and turns the outcome into an
 * AcceptResult. Small owner structs release each GSSAPI handle and buffer in their destructors, so
 * every early return frees what was obtained so far. classify sorts failures into statuses from
 * the major and krb5 minor codes, and statusText turns the same codes into readable text.
 */
#include "KerberosAcceptor.h"

#include <gssapi/gssapi.h>
#include <gssapi/gssapi_ext.h>
#include <gssapi/gssapi_krb5.h>
#include <krb5/krb5.h>

#include <utility>

namespace standin::kerberos {

namespace {

// Owners of the GSSAPI handles of one accept call; every path out releases them.
struct Credential {
    gss_cred_id_t handle = GSS_C_NO_CREDENTIAL;
    ~Credential() {
        OM_uint32 minor = 0;
        // A handle that was never filled stays GSS_C_NO_CREDENTIAL and is left alone, so an owner
        // whose acquire failed releases nothing.
        if (handle != GSS_C_NO_CREDENTIAL)
            gss_release_cred(&minor, &handle);
    }
};

struct Context {
    gss_ctx_id_t handle = GSS_C_NO_CONTEXT;
    ~Context() {
        OM_uint32 minor = 0;
        if (handle != GSS_C_NO_CONTEXT)
            gss_delete_sec_context(&minor, &handle, GSS_C_NO_BUFFER);
    }
};

struct Name {
    gss_name_t handle = GSS_C_NO_NAME;
    ~Name() {
        OM_uint32 minor = 0;
        if (handle != GSS_C_NO_NAME)
            gss_release_name(&minor, &handle);
    }
};

struct Buffer {
    gss_buffer_desc desc{0, nullptr};
    ~Buffer() {
        OM_uint32 minor = 0;
        gss_release_buffer(&minor, &desc);
    }
    // Copies the bytes into a std::string, so the text stays valid after the destructor releases
    // the GSSAPI buffer.
    std::string text() const { return {static_cast<const char*>(desc.value), desc.length}; }
};

// One status code may display as several messages: the library keeps context nonzero while more
// remain, and each message is appended after "; ". If display itself fails, the loop stops and
// keeps what it has gathered.
void appendStatusText(std::string& out, OM_uint32 code, int type, const gss_OID mech) {
    OM_uint32 context = 0;
    do {
        OM_uint32 minor = 0;
        Buffer message;
        if (GSS_ERROR(gss_display_status(&minor, code, type, mech, &context, &message.desc)))
            return;
        if (!out.empty())
            out += "; ";
        out += message.text();
    } while (context != 0);
}

std::string statusText(OM_uint32 major, OM_uint32 minor) {
    std::string text;
    appendStatusText(text, major, GSS_C_GSS_CODE, GSS_C_NO_OID);
    if (minor != 0)
        appendStatusText(text, minor, GSS_C_MECH_CODE, gss_mech_krb5);
    return text;
}

// The cast compares the signed krb5 error code with the unsigned minor status bit for bit.
bool minorIs(OM_uint32 minor, krb5_error_code code) {
    return minor == static_cast<OM_uint32>(code);
}

// Checks run in a fixed order and the first match wins: replay, then expiry or clock skew, then a
// ticket for a key the keytab lacks; anything else is Invalid. For example, a
// GSS_S_DUPLICATE_TOKEN major is Replayed whatever the minor code says.
AcceptStatus classify(OM_uint32 major, OM_uint32 minor) {
    const OM_uint32 routine = GSS_ROUTINE_ERROR(major);
    if (routine == GSS_S_DUPLICATE_TOKEN || minorIs(minor, KRB5KRB_AP_ERR_REPEAT) ||
        minorIs(minor, KRB5_RC_REPLAY))
        return AcceptStatus::Replayed;
    if (routine == GSS_S_CREDENTIALS_EXPIRED || minorIs(minor, KRB5KRB_AP_ERR_TKT_EXPIRED) ||
        minorIs(minor, KRB5KRB_AP_ERR_SKEW))
        return AcceptStatus::Expired;
    if (minorIs(minor, KRB5KRB_AP_ERR_NOT_US) || minorIs(minor, KRB5KRB_AP_WRONG_PRINC) ||
        minorIs(minor, KRB5KRB_AP_ERR_NOKEY) || minorIs(minor, KRB5_KT_NOTFOUND) ||
        minorIs(minor, KRB5_KT_KVNONOTFOUND) || minorIs(minor, KRB5KRB_AP_ERR_BADKEYVER))
        return AcceptStatus::WrongService;
    return AcceptStatus::Invalid;
}

AcceptResult failure(AcceptStatus status, std::string reason) {
    AcceptResult result;
    result.status = status;
    result.reason = std::move(reason);
    return result;
}

} // namespace

KerberosAcceptor::KerberosAcceptor(std::filesystem::path keytab,
                                   std::filesystem::path replayCacheDir)
    : keytab_(std::move(keytab)), replayCacheDir_(std::move(replayCacheDir)) {}

AcceptResult KerberosAcceptor::accept(std::span<const std::uint8_t> clientToken) const {
    if (clientToken.empty())
        return failure(AcceptStatus::Invalid, "empty Kerberos token");

    // The keytab is named per call rather than through KRB5_KTNAME: the server serves many
    // connections at once, and the environment is one for the whole process.
    const std::string keytabName = "FILE:" + keytab_.string();
    // With no replay-cache directory the store counts only its first element, so the rcache entry
    // is ignored and the library picks the replay cache itself.
    const std::string replayCacheName =
        replayCacheDir_.empty() ? std::string()
                                : "file2:" + (replayCacheDir_ / "standin.rcache2").string();
    gss_key_value_element_desc elements[2] = {{"keytab", keytabName.c_str()},
                                              {"rcache", replayCacheName.c_str()}};
    const gss_key_value_set_desc store{replayCacheName.empty() ? 1u : 2u, elements};

    // A local copy of the mechanism OID, so the one-element set can point at it.
    gss_OID_desc krb5Mech = *gss_mech_krb5;
    gss_OID_set_desc krb5Only{1, &krb5Mech};

    OM_uint32 minor = 0;
    Credential credential;
    // No desired name is given, so the credential may accept tickets for any service key found in
    // the keytab.
    OM_uint32 major =
        gss_acquire_cred_from(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, &krb5Only, GSS_C_ACCEPT,
                              &store, &credential.handle, nullptr, nullptr);
    if (GSS_ERROR(major))
        return failure(AcceptStatus::ServerError,
                       "cannot use keytab " + keytab_.string() + ": " + statusText(major, minor));

    gss_buffer_desc input{clientToken.size(),
                          const_cast<std::uint8_t*>(clientToken.data())}; // GSSAPI is not const
    Context context;
    Name client;
    Buffer answer;
    OM_uint32 flags = 0;
    // One round only: no channel bindings are checked, and the client name, answer token and flags
    // come back for the checks below.
    major = gss_accept_sec_context(&minor, &context.handle, credential.handle, &input,
                                   GSS_C_NO_CHANNEL_BINDINGS, &client.handle, nullptr, &answer.desc,
                                   &flags, nullptr, nullptr);
    if (GSS_ERROR(major))
        return failure(classify(major, minor), statusText(major, minor));
    // A token that asks for a further round is refused, because accept never keeps a context
    // between calls.
    if (major & GSS_S_CONTINUE_NEEDED)
        return failure(AcceptStatus::Invalid, "the token needs more than one round");
    if (flags & GSS_C_ANON_FLAG)
        return failure(AcceptStatus::Invalid, "anonymous Kerberos logins are not accepted");

    Buffer displayed;
    major = gss_display_name(&minor, client.handle, &displayed.desc, nullptr);
    if (GSS_ERROR(major) || displayed.desc.length == 0)
        return failure(AcceptStatus::ServerError,
                       "cannot read the client's name: " + statusText(major, minor));

    // The principal and the answer bytes are copied out before the owners release the GSSAPI
    // buffers at return.
    AcceptResult result;
    result.status = AcceptStatus::Accepted;
    result.clientPrincipal = displayed.text();
    const auto* answerBytes = static_cast<const std::uint8_t*>(answer.desc.value);
    result.answerToken.assign(answerBytes, answerBytes + answer.desc.length);
    result.reason = "accepted " + result.clientPrincipal;
    return result;
}

const char* toString(AcceptStatus status) {
    switch (status) {
    case AcceptStatus::Accepted:
        return "accepted";
    case AcceptStatus::Invalid:
        return "invalid";
    case AcceptStatus::Replayed:
        return "replayed";
    case AcceptStatus::Expired:
        return "expired";
    case AcceptStatus::WrongService:
        return "wrong service";
    case AcceptStatus::ServerError:
        return "server error";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

} // namespace standin::kerberos
