// Logins and databases of a data folder: hashed passwords, names that cannot escape the folder,
// the default database, building a database from a script.

#include "EngineTestSupport.h"
#include "PasswordHash.h"
#include "Users.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace standin::test {
namespace {

// Lowercase hex, high nibble first: the byte 0x3c becomes "3c", and a 32-byte digest becomes 64
// characters.
std::string hex(const Digest& d) {
    std::string out;
    for (auto b : d) {
        static const char digits[] = "0123456789abcdef";
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(PasswordHash, KnownAnswers) {
    const std::uint8_t salt[] = {'s', 'a', 'l', 't'};
    // Each expectation pins the output for one password, salt and iteration count, so any change
    // to the derivation changes these strings.
    EXPECT_EQ(hex(pbkdf2Sha256("password", salt, 1)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(hex(pbkdf2Sha256("password", salt, 4096)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    EXPECT_EQ(hex(pbkdf2Sha256("passwd", salt, 1)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    // A password longer than a hash block is hashed first to become the key.
    EXPECT_EQ(hex(pbkdf2Sha256(std::string(100, 'k'), salt, 2)),
              "2c1357648009149f57e4d5544c3435bbca87a6b231300fa3abb2a89b50f56ec3");
    // A salt longer than a hash block: the message needs more than one block.
    EXPECT_EQ(hex(pbkdf2Sha256("password", bytesOf(std::string(100, 's')), 3)),
              "9f3db379ae5dcf4045745bc88e930e39072b777d7b2db638d37f32ad53d50805");
    // Zero iterations is refused with an exception instead of giving a key.
    EXPECT_THROW(pbkdf2Sha256("password", salt, 0), std::runtime_error);

    const std::uint8_t a[] = {1, 2, 3}, b[] = {1, 2, 4}, shorter[] = {1, 2};
    EXPECT_TRUE(sameBytesInConstantTime(a, a));
    EXPECT_FALSE(sameBytesInConstantTime(a, b));
    // Inputs of different lengths compare unequal.
    EXPECT_FALSE(sameBytesInConstantTime(a, shorter));

    std::uint8_t one[16] = {}, two[16] = {};
    fillRandom(one);
    fillRandom(two);
    // Two 16-byte random fills are expected to differ; equal outputs fail the test.
    EXPECT_FALSE(sameBytesInConstantTime(one, two));
}

TEST_F(EngineTest, LoginsAreCheckedAgainstSaltedHashes) {
    // Both logins share one password, so their stored hashes can differ only through their salts.
    addUser(dir_, "tessaly", "s3cret;'pw");
    addUser(dir_, "other", "s3cret;'pw");
    EXPECT_TRUE(checkLogin(dir_, "tessaly", "s3cret;'pw"));
    EXPECT_TRUE(checkLogin(dir_, "TESSALY", "s3cret;'pw")) << "login names ignore case";
    EXPECT_FALSE(checkLogin(dir_, "tessaly", "S3cret;'pw")) << "passwords do not";
    EXPECT_FALSE(checkLogin(dir_, "tessaly", ""));
    EXPECT_FALSE(checkLogin(dir_, "nobody", "s3cret;'pw"));
    std::ifstream in(dir_ / "users");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    // The password text must appear nowhere in the file.
    EXPECT_EQ(content.find("s3cret"), std::string::npos) << "no clear text";
    // Same password, different salt: the two lines' hashes (last field) differ.
    std::istringstream lines(content);
    std::string one, two;
    std::getline(lines, one);
    std::getline(lines, two);
    // substr from the last ':' takes each line's hash field together with its leading colon.
    EXPECT_NE(one.substr(one.rfind(':')), two.substr(two.rfind(':')));
    // "Tessaly" matches tessaly because names ignore case. Its entry is replaced, and "other"
    // keeps its password.
    addUser(dir_, "Tessaly", "new");
    EXPECT_TRUE(checkLogin(dir_, "tessaly", "new")) << "adding again changes the password";
    EXPECT_FALSE(checkLogin(dir_, "tessaly", "s3cret;'pw"));
    EXPECT_TRUE(checkLogin(dir_, "other", "s3cret;'pw"));
}

TEST_F(EngineTest, LoginsWrittenBeforeTheCryptoLibraryStillLogIn) {
    {
        std::ofstream out(dir_ / "users");
        // A hand-written line in the stored layout, with fields separated by ':'. The second field
        // is the work factor, as the stoul in the next test reads it.
        out << "legacy:10000:000102030405060708090a0b0c0d0e0f:"
               "f165aa653e84f0a8135a77e9f676e7176047fc4f7414d24aa1ea32bf9654d98a\n";
    }
    // The right password is accepted, and changing one letter's case refuses it.
    EXPECT_TRUE(checkLogin(dir_, "legacy", "s3cret;'pw"));
    EXPECT_FALSE(checkLogin(dir_, "legacy", "s3cret;'pW"));
}

// Every login check costs one key derivation with the stored work factor, whether the login
// exists or not: the time of a refusal must not tell which logins exist.
TEST_F(EngineTest, EveryLoginCheckDerivesOneKeyWithTheStoredWorkFactor) {
    struct Case {
        const char* what;
        bool withUsers;
        const char* user;
        const char* password;
        bool accepted;
    } cases[] = {
        {"right password", true, "tessaly", "pw", true},
        {"wrong password", true, "tessaly", "nope", false},
        {"unknown login", true, "nobody", "pw", false},
        {"no users file at all", false, "tessaly", "pw", false},
    };
    addUser(dir_, "tessaly", "pw");
    std::string line;
    std::getline(std::ifstream(dir_ / "users"), line);
    // Reads the second ':'-separated field of the stored line as the work factor. Every case must
    // derive with exactly this count.
    const std::uint32_t stored = std::stoul(line.substr(line.find(':') + 1));
    for (const auto& c : cases) {
        // This case removes the file and nothing recreates it, so it has to stay last in cases.
        if (!c.withUsers)
            std::filesystem::remove(dir_ / "users");
        std::vector<std::uint32_t> derivations;
        // Wraps the real derivation and records the iteration count of each call.
        KeyDerivation counting = [&](std::string_view password, std::span<const std::uint8_t> salt,
                                     std::uint32_t iterations) {
            derivations.push_back(iterations);
            return pbkdf2Sha256(password, salt, iterations);
        };
        EXPECT_EQ(checkLogin(dir_, c.user, c.password, counting), c.accepted) << c.what;
        // Exactly one derivation per check, including for an unknown login and a missing file, so
        // all four cases do the same work.
        EXPECT_EQ(derivations, std::vector<std::uint32_t>{stored}) << c.what;
    }
}

// The logins file holds password hashes: no one but its owner may ever read it, not even while
// it is written, and nothing left at the temporary name is written through.
TEST_F(EngineTest, LoginsFileIsOwnerOnlyFromItsCreation) {
    const auto outside = dir_ / "outside";
    { std::ofstream(outside) << ""; }
    std::filesystem::permissions(outside, std::filesystem::perms(0644));
    // A link at users.new, the temporary name, pointing at a world-readable file outside the
    // logins.
    std::filesystem::create_symlink(outside, dir_ / "users.new");

    // With umask 0, the new file's mode comes only from what addUser asks for. The old mask is put
    // back right after.
    mode_t old = ::umask(0);
    addUser(dir_, "tessaly", "pw");
    ::umask(old);

    EXPECT_EQ(std::filesystem::file_size(outside), 0u) << "written through the planted link";
    struct stat st {};
    // lstat does not follow links, so users itself must be a regular file with mode 0600, not the
    // planted link.
    ASSERT_EQ(::lstat((dir_ / "users").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(outside.c_str(), &st), 0);
    // The link's target keeps 0644 and stays empty, so nothing was written or changed through the
    // link.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "users.new"));
    EXPECT_TRUE(checkLogin(dir_, "tessaly", "pw"));
}

TEST_F(EngineTest, NamesThatCouldEscapeTheFolderAreRefused) {
    // Empty, a parent step, a colon, a space, a slash and a newline are each refused, both as a
    // login and as a database name.
    for (const char* bad : {"", "../x", "a:b", "a b", "x/y", "a\nb"}) {
        EXPECT_THROW(addUser(dir_, bad, "pw"), std::runtime_error) << bad;
        EXPECT_THROW(createDatabase(dir_, bad, ""), std::runtime_error) << bad;
    }
    EXPECT_THROW(addUser(dir_, "ok", ""), std::runtime_error) << "empty password";
    createDb("");
    // A parent path, a name with the file extension, an absolute path, an empty name and an
    // unknown name are all refused. Each gives error 4060 with the requested name quoted back.
    for (const char* bad : {"../TESSALY", "TESSALY.sqlite", "/etc/passwd", "", "NOPE"}) {
        Message error;
        EXPECT_EQ(openSession(dir_, bad, "u", &error), nullptr) << bad;
        EXPECT_EQ(error.number, 4060);
        EXPECT_EQ(error.text, std::string("Cannot open database \"") + bad +
                                  "\" requested by the login. The login failed.");
    }
}

TEST_F(EngineTest, DatabaseNamesIgnoreCaseAndTheFirstIsTheDefault) {
    EXPECT_EQ(defaultDatabase(dir_), "master") << "an empty folder";
    createDb("CREATE TABLE A (X INT);");
    createDatabase(dir_, "Second", "");
    // Second sorts before TESSALY by name, yet TESSALY, created first, stays the default.
    EXPECT_EQ(defaultDatabase(dir_), "TESSALY");
    Message error;
    // A lowercase request opens the database under its stored spelling.
    auto session = openSession(dir_, "tessaly", "u", &error);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->database(), "TESSALY");
}

TEST_F(EngineTest, RebuildReplacesTheDatabaseAndBadScriptsNameTheirLine) {
    createDb("CREATE TABLE OLD (X INT);");
    // The open session is closed before the rebuild and a new one is opened after it.
    session_.reset();
    createDatabase(dir_, "TESSALY", "CREATE TABLE NEW (X INT);\nGO\nSELECT 1");
    session_ = open();
    // Error 208 for OLD shows the old tables went away with the rebuild.
    EXPECT_EQ(run("SELECT * FROM OLD").onlyError().number, 208);
    EXPECT_TRUE(run("SELECT * FROM NEW").messages.empty());
    try {
        createDatabase(dir_, "BROKEN", "CREATE TABLE A (X INT);\ngo\n\nSELECT * FROM NOPE;");
        FAIL() << "a failing script must not build a database";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "line 4: error 208: Invalid object name 'NOPE'.");
    }
    // A failed build leaves neither the finished file nor the one being built.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "BROKEN.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(dir_ / "BROKEN.sqlite.building"));
}

TEST(Script, GoLinesSeparateBatches) {
    auto batches = splitBatches("A\nGO\n  go  \nB\nC\nGOTO\nGO\n");
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].text, "A\n");
    EXPECT_EQ(batches[1].text, "B\nC\nGOTO\n");
    EXPECT_EQ(batches[1].firstLine, 4);
}

} // namespace
} // namespace standin::test
