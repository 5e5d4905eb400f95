// Logins and databases of a data folder: hashed passwords, names that cannot escape the folder,
// the default database, building a database from a script.

#include "EngineTestSupport.h"
#include "Sha256.h"
#include "Users.h"

#include <fstream>
#include <sstream>

namespace standin::test {
namespace {

std::string hex(const Digest& d) {
    std::string out;
    for (auto b : d) {
        static const char digits[] = "0123456789abcdef";
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

TEST(Sha256, KnownAnswers) {
    EXPECT_EQ(hex(sha256(bytesOf(""))),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hex(sha256(bytesOf("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the padding needs a second block.
    EXPECT_EQ(hex(sha256(bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(hex(sha256(bytesOf(std::string(1000, 'a')))),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    EXPECT_EQ(hex(hmacSha256(bytesOf("Jefe"), bytesOf("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    const std::uint8_t salt[] = {'s', 'a', 'l', 't'};
    EXPECT_EQ(hex(pbkdf2Sha256("password", salt, 1)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(hex(pbkdf2Sha256("password", salt, 4096)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
}

TEST_F(EngineTest, LoginsAreCheckedAgainstSaltedHashes) {
    addUser(dir_, "tessaly", "s3cret;'pw");
    addUser(dir_, "other", "s3cret;'pw");
    EXPECT_TRUE(checkLogin(dir_, "tessaly", "s3cret;'pw"));
    EXPECT_TRUE(checkLogin(dir_, "TESSALY", "s3cret;'pw")) << "login names ignore case";
    EXPECT_FALSE(checkLogin(dir_, "tessaly", "S3cret;'pw")) << "passwords do not";
    EXPECT_FALSE(checkLogin(dir_, "tessaly", ""));
    EXPECT_FALSE(checkLogin(dir_, "nobody", "s3cret;'pw"));
    std::ifstream in(dir_ / "users");
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content.find("s3cret"), std::string::npos) << "no clear text";
    // Same password, different salt: the two lines' hashes (last field) differ.
    std::istringstream lines(content);
    std::string one, two;
    std::getline(lines, one);
    std::getline(lines, two);
    EXPECT_NE(one.substr(one.rfind(':')), two.substr(two.rfind(':')));
    addUser(dir_, "Tessaly", "new");
    EXPECT_TRUE(checkLogin(dir_, "tessaly", "new")) << "adding again changes the password";
    EXPECT_FALSE(checkLogin(dir_, "tessaly", "s3cret;'pw"));
    EXPECT_TRUE(checkLogin(dir_, "other", "s3cret;'pw"));
}

TEST_F(EngineTest, NamesThatCouldEscapeTheFolderAreRefused) {
    for (const char* bad : {"", "../x", "a:b", "a b", "x/y", "a\nb"}) {
        EXPECT_THROW(addUser(dir_, bad, "pw"), std::runtime_error) << bad;
        EXPECT_THROW(createDatabase(dir_, bad, ""), std::runtime_error) << bad;
    }
    EXPECT_THROW(addUser(dir_, "ok", ""), std::runtime_error) << "empty password";
    createDb("");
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
    EXPECT_EQ(defaultDatabase(dir_), "TESSALY");
    Message error;
    auto session = openSession(dir_, "tessaly", "u", &error);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->database(), "TESSALY");
}

TEST_F(EngineTest, RebuildReplacesTheDatabaseAndBadScriptsNameTheirLine) {
    createDb("CREATE TABLE OLD (X INT);");
    session_.reset();
    createDatabase(dir_, "TESSALY", "CREATE TABLE NEW (X INT);\nGO\nSELECT 1");
    session_ = open();
    EXPECT_EQ(run("SELECT * FROM OLD").onlyError().number, 208);
    EXPECT_TRUE(run("SELECT * FROM NEW").messages.empty());
    try {
        createDatabase(dir_, "BROKEN", "CREATE TABLE A (X INT);\ngo\n\nSELECT * FROM NOPE;");
        FAIL() << "a failing script must not build a database";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "line 4: error 208: Invalid object name 'NOPE'.");
    }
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
