#pragma once
// A throw-away Kerberos realm for tests: scripts/local-realm run in a fresh temporary folder,
// with its KDC on loopback, the user's ticket in a private cache and the stand-in's keytab.
// Each test process gets its own realm, so tests run in parallel without meeting.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace tessaly::test {

class LocalRealm {
public:
    // Starts the realm. Throws std::runtime_error carrying the script's own output when the
    // realm cannot start, so a test that needs it fails with the reason.
    LocalRealm();
    ~LocalRealm(); // stops the KDC and removes the folder
    LocalRealm(const LocalRealm&) = delete;
    LocalRealm& operator=(const LocalRealm&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // The variables the script prints: KRB5_CONFIG, KRB5_KDC_PROFILE, KRB5CCNAME, KRB5RCACHEDIR,
    // TESSALY_STANDIN_KEYTAB, TESSALY_STANDIN_SPN, TESSALY_REALM_USER.
    const std::map<std::string, std::string>& environment() const { return environment_; }
    std::string keytab() const { return variable("TESSALY_STANDIN_KEYTAB"); }
    std::string servicePrincipal() const { return variable("TESSALY_STANDIN_SPN"); }
    std::string userPrincipal() const { return variable("TESSALY_REALM_USER"); }

    // Puts the realm's variables into this process's environment (children inherit them) and
    // removes the Kerberos variables that would lead elsewhere.
    void applyToProcess() const;

    // Adds a principal with a random key to the realm, e.g. a service the stand-in is not.
    void addPrincipal(const std::string& name) const;
    // Throws the user's tickets away: the next login attempt has none.
    void destroyTicket() const;

private:
    void stop(); // stops the KDC, removes the folder
    std::string variable(const std::string& name) const;
    // Runs a command with the realm's variables; throws with its output when it fails.
    void runWithRealm(const std::string& command) const;

    std::filesystem::path dir_;
    std::map<std::string, std::string> environment_;
    bool started_ = false;
};

// GoogleTest fixture: a realm per test, applied to the test process.
class RealmFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override { realm_.reset(); }

    LocalRealm& realm() { return *realm_; }

private:
    std::unique_ptr<LocalRealm> realm_;
};

} // namespace tessaly::test
