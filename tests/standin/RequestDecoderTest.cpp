// The client's messages: pre-login, login and requests, well-formed and malformed.

#include <gtest/gtest.h>

#include <random>

#include "ByteWriter.h"
#include "Login.h"
#include "Packet.h"
#include "Prelogin.h"
#include "Request.h"
#include "Text.h"
#include "WireError.h"
#include "WireTestSupport.h"

using namespace standin;
using namespace standin::tds;
using namespace standin::tds::test;

namespace {

// Every parser must either succeed or throw one of its own errors: never read out of bounds,
// never throw anything else.
template <class Parse> void expectOnlyWireErrors(const Bytes& input, Parse parse) {
    // Any exception other than these two leaves the helper, and gtest records it as a failure. A
    // parse that succeeds also passes, because damaged input may still be well-formed.
    try {
        parse(input);
    } catch (const WireError&) {
    } catch (const UnsupportedRequest&) {
    }
}

// Round trip through buildLogin7. The user and password hold multibyte UTF-8, a semicolon and a
// quote, and must come back byte for byte. Database, host and app are not set in f, so their
// expected values come from buildLogin7 itself.
TEST(Login7, GivesTheFieldsAndThePasswordInClear) {
    LoginFields f;
    f.user = "m\xC3\xB6rv";
    f.password = "p\xC3\xA4ss;word'";
    f.packetSize = 8192;
    LoginRequest login = parseLogin7(buildLogin7(f));
    EXPECT_EQ(login.tdsVersion, 0x74000004u);
    EXPECT_EQ(login.packetSize, 8192u);
    EXPECT_FALSE(login.integratedSecurity);
    EXPECT_EQ(login.userName, f.user);
    EXPECT_EQ(login.password, f.password);
    EXPECT_EQ(login.database, "TESSALY");
    EXPECT_EQ(login.hostName, "box");
    EXPECT_EQ(login.appName, "test");
}

// With integrated set, the token bytes must reach login.sspi unchanged and no user name is
// reported.
TEST(Login7, IntegratedLoginCarriesItsToken) {
    LoginFields f;
    f.integrated = true;
    f.sspi = {0x60, 0x82, 0x01, 0x02};
    LoginRequest login = parseLogin7(buildLogin7(f));
    EXPECT_TRUE(login.integratedSecurity);
    EXPECT_EQ(login.sspi, f.sspi);
    EXPECT_TRUE(login.userName.empty());
}

// Each case starts from a valid message built with default fields and breaks one thing in it.
// Every case must end in WireError, and c.what names the case that failed.
TEST(Login7, MalformedLoginsAreRefused) {
    const Bytes good = buildLogin7({});
    // patched copies the good message and overwrites bytes starting at offset at. std::copy does
    // no bounds check, so every offset used here must stay inside good.
    auto patched = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Case {
        const char* what;
        Bytes input;
    } cases[] = {
        {"empty", {}},
        {"only the length", Bytes(good.begin(), good.begin() + 4)},
        {"declared length beyond the message", patched(0, {0xFF, 0xFF, 0, 0})},
        {"declared length shorter than the fixed part", patched(0, {20, 0, 0, 0})},
        {"user name offset beyond the message", patched(40, {0xF0, 0xFF})},
        {"user name length beyond the message", patched(42, {0x70, 0x00})},
        {"user name longer than a name may be", patched(42, {0x81, 0x00})},
        {"user name inside the fixed part", patched(40, {0x08, 0x00})},
        {"password beyond the message", patched(46, {0x7F, 0x00})},
        {"token length beyond the message", patched(78, {0x00, 0x00, 0x40, 0x00})},
        {"long token length too large",
         [&] {
             // This case needs two separate patches, which one call to patched cannot express, so
             // it is built by a lambda that runs at once.
             Bytes b = patched(80, {0xFF, 0xFF});
             std::fill(b.begin() + 90, b.begin() + 94, 0xFF);
             return b;
         }()},
    };
    for (const auto& c : cases)
        EXPECT_THROW(parseLogin7(c.input), WireError) << c.what;
}

// Every strict prefix must throw, from the empty message up to one byte short, so no shorter form
// of the login is ever accepted.
TEST(Login7, EveryTruncationAndRandomDamageIsHandled) {
    const Bytes good = buildLogin7({});
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(parseLogin7(Bytes(good.begin(), good.begin() + n)), WireError) << n;
    // The fixed seed keeps the damage the same on each run, so a failure reproduces. Each round
    // overwrites three random positions, which may include the same index twice.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = good;
        for (int k = 0; k < 3; ++k)
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        // Damage can leave a valid login, so here only the kind of error is checked, not that one
        // occurs.
        expectOnlyWireErrors(damaged, [](const Bytes& b) { parseLogin7(b); });
    }
}

// Only the on and required values make requiresEncryption true; off and notSupported leave it
// false.
TEST(Prelogin, ReadsTheClientsEncryptionWish) {
    struct Case {
        std::uint8_t encryption;
        bool mustEncrypt;
    } cases[] = {{encryption::off, false},
                 {encryption::notSupported, false},
                 {encryption::on, true},
                 {encryption::required, true}};
    for (auto c : cases)
        EXPECT_EQ(parsePrelogin(buildPrelogin(c.encryption)).requiresEncryption(), c.mustEncrypt)
            << int(c.encryption);
}

// answer.at throws std::out_of_range if the table runs off the end with no 0xFF terminator, and
// gtest then reports a failure of this test.
TEST(Prelogin, AnswerSaysEncryptionIsNotSupported) {
    Bytes answer = preloginResponse();
    // find the encryption option in the table and read its byte
    for (std::size_t at = 0; answer.at(at) != 0xFF; at += 5) {
        // Option type 1 is the encryption entry. Its data offset is a big-endian 16-bit value in
        // the two bytes after the type.
        if (answer[at] == 1) {
            std::size_t offset = answer[at + 1] << 8 | answer[at + 2];
            // This check comes before the read, so a bad offset fails the test instead of reading
            // past the buffer.
            ASSERT_LT(offset, answer.size());
            EXPECT_EQ(answer[offset], encryption::notSupported);
            return;
        }
    }
    FAIL() << "no encryption option in the answer";
}

TEST(Prelogin, MalformedTablesAreRefused) {
    const Bytes cases[] = {
        {},                                   // no terminator
        {0x01, 0x00, 0x06},                   // cut inside an entry
        {0x01, 0x00, 0x40, 0x00, 0x01, 0xFF}, // option beyond the packet
        {0x01, 0x00, 0x06, 0x00, 0x00, 0xFF}, // empty encryption option
        Bytes(400, 0x05),                     // a table that never ends
    };
    for (const auto& c : cases)
        EXPECT_THROW(parsePrelogin(c), WireError);
}

// Round trip: after the headers are skipped, the text, including its multibyte UTF-8, must come
// back unchanged.
TEST(SqlBatch, SkipsTheHeadersAndDecodesTheText) {
    Bytes payload = sqlBatch("SELECT N'\xC3\xA9\xF0\x9F\x98\x80'");
    EXPECT_EQ(parseSqlBatch(payload), "SELECT N'\xC3\xA9\xF0\x9F\x98\x80'");

    // Dropping one byte makes the payload length odd, and parseSqlBatch must refuse it.
    Bytes odd = payload;
    odd.pop_back();
    EXPECT_THROW(parseSqlBatch(odd), WireError);
    Bytes badHeaders = payload;
    badHeaders[0] = 0xF0; // headers longer than the message
    EXPECT_THROW(parseSqlBatch(badHeaders), WireError);
    EXPECT_THROW(parseSqlBatch(Bytes{3, 0, 0, 0}), WireError);
}

// An RPC call as the driver sends it: the procedure, then (name, flags, type info, value) each.
class RpcBuilder {
public:
    // Every payload begins with the bytes allHeaders() returns, ahead of the first call.
    RpcBuilder() : bytes_(allHeaders()) {}
    // The name length is written as a 16-bit count of UTF-16 code units, that is bytes / 2. The
    // name follows, then 16 bits of option flags set to zero.
    RpcBuilder& procedure(const std::string& name) {
        Bytes n = toUtf16le(name);
        putU16(bytes_, static_cast<std::uint16_t>(n.size() / 2));
        putBytes(bytes_, n);
        putU16(bytes_, 0);
        return *this;
    }
    // 0xFFFF in the name-length slot is followed by a numeric procedure id instead of a name. The
    // tests below expect parseRpc to turn id 13 into sp_prepexec and to refuse id 99.
    RpcBuilder& procedureId(std::uint16_t id) {
        putU16(bytes_, 0xFFFF);
        putU16(bytes_, id);
        putU16(bytes_, 0);
        return *this;
    }
    // The name length is a single byte, so names must stay under 256 code units. The zero byte
    // after the name holds the status flags. typeAndValue is appended as it is, so each case
    // supplies its own type info and value bytes.
    RpcBuilder& param(const std::string& name, Bytes typeAndValue) {
        Bytes n = toUtf16le(name);
        putU8(bytes_, static_cast<std::uint8_t>(n.size() / 2));
        putBytes(bytes_, n);
        putU8(bytes_, 0);
        putBytes(bytes_, typeAndValue);
        return *this;
    }
    // Writing 0xFF between calls lets one payload carry several, and parseRpc returns them in
    // order.
    RpcBuilder& nextCall() {
        putU8(bytes_, 0xFF);
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

// expected is compared with Value's operator==. Value{} is the expected result for every NULL
// case.
struct ParamCase {
    const char* what;
    Bytes typeAndValue;
    Value expected;
};

// Each case as the one parameter of a call: its name and value come through.
void expectDecoded(const ParamCase& c) {
    // Wraps the case as the only parameter, @a, of a call to p, so exactly one call with one
    // parameter must come back.
    auto calls = parseRpc(RpcBuilder().procedure("p").param("@a", c.typeAndValue).bytes());
    ASSERT_EQ(calls.size(), 1u) << c.what;
    ASSERT_EQ(calls[0].params.size(), 1u) << c.what;
    EXPECT_EQ(calls[0].params[0].name, "@a") << c.what;
    EXPECT_TRUE(calls[0].params[0].value == c.expected) << c.what;
}

// One case per type and length form. The expected strings give the text each value must decode to:
// dates as YYYY-MM-DD, and fractions with exactly the digits shown. NULL in any form becomes
// Value{}.
TEST(Rpc, ParametersOfEveryTypeTheDriverSendsBecomeValues) {
    const ParamCase cases[] = {
        {"intn", {0x26, 4, 4, 0xFE, 0xFF, 0xFF, 0xFF}, std::int64_t{-2}},
        {"intn 8", {0x26, 8, 8, 1, 0, 0, 0, 0, 0, 0, 0}, std::int64_t{1}},
        {"tinyint", {0x30, 200}, std::int64_t{200}},
        {"intn null", {0x26, 4, 0}, Value{}},
        {"bitn", {0x68, 1, 1, 1}, std::int64_t{1}},
        {"floatn", {0x6D, 8, 8, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 1.5},
        {"null type", {0x1F}, Value{}},
        {"nvarchar", nvarcharParam("h\xC3\xA9"), std::string("h\xC3\xA9")},
        {"nvarchar null", {0xE7, 0x40, 0x1F, 0x09, 0x04, 0xD0, 0x00, 0x34, 0xFF, 0xFF}, Value{}},
        {"nvarcharParam(max) in chunks",
         {0xE7, 0xFF, 0xFF, 0x09, 0x04, 0xD0, 0x00, 0x34, 4, 0, 0,   0, 0, 0, 0, 0,
          2,    0,    0,    0,    'a',  0,    2,    0,    0, 0, 'b', 0, 0, 0, 0, 0},
         std::string("ab")},
        {"varchar in code page 1252",
         {0xA7, 10, 0, 0x09, 0x04, 0xD0, 0x00, 0x34, 2, 0, 0xE9, 0x80},
         std::string("\xC3\xA9\xE2\x82\xAC")},
        {"ntext",
         {0x63, 0, 0, 0, 0, 0x09, 0x04, 0xD0, 0x00, 0x34, 2, 0, 0, 0, 'x', 0},
         std::string("x")},
        {"varbinary", {0xA5, 10, 0, 2, 0, 1, 2}, Blob{{1, 2}}},
        {"decimal", {0x6A, 17, 10, 2, 5, 0, 0x96, 0, 0, 0}, std::string("-1.50")},
        {"datetime",
         {0x6F, 8, 8, 0xEB, 0xB0, 0, 0, 0x81, 0xA2, 0xE2, 0},
         std::string("2024-01-02 13:45:09.123")},
        {"date", {0x28, 3, 0x46, 0x46, 0x0B}, std::string("2024-01-02")},
        {"time", {0x29, 7, 5, 0x07, 0xB7, 0xBC, 0x45, 0x73}, std::string("13:45:09.1234567")},
        {"datetime2",
         {0x2A, 7, 8, 0x30, 0xA5, 0xBC, 0x45, 0x73, 0x46, 0x46, 0x0B},
         std::string("2024-01-02 13:45:09.1230000")},
        // the edges of each range
        {"time, the day's last unit",
         {0x29, 7, 5, 0xFF, 0xBF, 0x69, 0x2A, 0xC9},
         std::string("23:59:59.9999999")},
        {"time(0), the day's last second", {0x29, 0, 3, 0x7F, 0x51, 0x01}, std::string("23:59:59")},
        {"date, the last day", {0x28, 3, 0xDA, 0xB9, 0x37}, std::string("9999-12-31")},
        {"date, the first day", {0x28, 3, 0, 0, 0}, std::string("0001-01-01")},
        {"datetime2, the last moment",
         {0x2A, 7, 8, 0xFF, 0xBF, 0x69, 0x2A, 0xC9, 0xDA, 0xB9, 0x37},
         std::string("9999-12-31 23:59:59.9999999")},
        {"datetimeoffset, fourteen hours east",
         {0x2B, 0, 8, 0, 0, 0, 0xDA, 0xB9, 0x37, 0x48, 0x03},
         std::string("9999-12-31 00:00:00")},
        {"datetime, the first day",
         {0x6F, 8, 8, 0x46, 0x2E, 0xFF, 0xFF, 0, 0, 0, 0},
         std::string("1753-01-01 00:00:00.000")},
        {"datetime, the last tick",
         {0x6F, 8, 8, 0x7F, 0x24, 0x2D, 0x00, 0xFF, 0x81, 0x8B, 0x01},
         std::string("9999-12-31 23:59:59.997")},
        {"smalldatetime, the day's last minute",
         {0x6F, 4, 4, 0, 0, 0x9F, 0x05},
         std::string("1900-01-01 23:59:00.000")},
    };
    // Every case runs through the same one-parameter call, and a failure is labelled with that
    // case's what text.
    for (const auto& c : cases)
        expectDecoded(c);
}

// The types other clients send: fixed sizes without a length, the other length prefixes, NULL
// in each prefix's form.
TEST(Rpc, FixedSizeTypesAndEveryLengthPrefixAreRead) {
    // Character types carry these same collation bytes between the length prefix and the value.
    // withCollation splices them in so the cases stay short.
    const Bytes collation{0x09, 0x04, 0xD0, 0x00, 0x34};
    auto withCollation = [&](Bytes head, const Bytes& tail) {
        head.insert(head.end(), collation.begin(), collation.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const ParamCase cases[] = {
        {"smallint", {0x34, 0xFE, 0xFF}, std::int64_t{-2}},
        {"int", {0x38, 0x00, 0x00, 0x00, 0x80}, std::int64_t{-2147483647 - 1}},
        {"bigint", {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::int64_t{-1}},
        {"bit", {0x32, 0x02}, std::int64_t{1}},
        {"real", {0x3B, 0, 0, 0xC0, 0x3F}, 1.5},
        {"float", {0x3E, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, 1.5},
        {"money, high half first", {0x3C, 1, 0, 0, 0, 0, 0, 0, 0}, std::string("429496.7296")},
        {"money, low half", {0x3C, 0, 0, 0, 0, 0x98, 0x3A, 0, 0}, std::string("1.5000")},
        {"smallmoney", {0x7A, 0x68, 0xC5, 0xFF, 0xFF}, std::string("-1.5000")},
        {"moneyn", {0x6E, 8, 8, 0, 0, 0, 0, 0x98, 0x3A, 0, 0}, std::string("1.5000")},
        {"moneyn null", {0x6E, 8, 0}, Value{}},
        {"smalldatetime", {0x3A, 1, 0, 1, 0}, std::string("1900-01-02 00:01:00.000")},
        {"uniqueidentifier",
         {0x24, 16, 16, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         std::string("03020100-0504-0706-0809-0A0B0C0D0E0F")},
        {"numeric", {0x6C, 17, 5, 0, 5, 1, 0x39, 0x30, 0, 0}, std::string("12345")},
        {"date null", {0x28, 0}, Value{}},
        {"time null", {0x29, 7, 0}, Value{}},
        {"char", withCollation({0xAF, 4, 0}, {2, 0, 'a', 'b'}), std::string("ab")},
        {"nchar", withCollation({0xEF, 4, 0}, {2, 0, 'a', 0}), std::string("a")},
        {"binary", {0xAD, 2, 0, 2, 0, 1, 2}, Blob{{1, 2}}},
        {"binary null", {0xAD, 2, 0, 0xFF, 0xFF}, Value{}},
        {"varbinary(max) null",
         {0xA5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         Value{}},
        {"text", withCollation({0x23, 0xFF, 0xFF, 0xFF, 0x7F}, {2, 0, 0, 0, 'h', 'i'}),
         std::string("hi")},
        {"text null", withCollation({0x23, 0xFF, 0xFF, 0xFF, 0x7F}, {0xFF, 0xFF, 0xFF, 0xFF}),
         Value{}},
        {"image", {0x22, 0xFF, 0xFF, 0xFF, 0x7F, 2, 0, 0, 0, 1, 2}, Blob{{1, 2}}},
        {"image null", {0x22, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}, Value{}},
    };
    for (const auto& c : cases)
        expectDecoded(c);
}

// Two calls in one payload. The first is addressed by procedure id and has three unnamed
// parameters, the last of them the statement text. A call by name follows the separator.
TEST(Rpc, ReadsTheDriversPreparedCallAndSeveralCalls) {
    // sp_prepexec as FreeTDS sends it for a statement without parameters
    Bytes ntextNull{0x63, 0, 0, 0, 0, 0x09, 0x04, 0xD0, 0x00, 0x34, 0xFF, 0xFF, 0xFF, 0xFF};
    Bytes stmt{0x63, 0, 0, 0, 0, 0x09, 0x04, 0xD0, 0x00, 0x34, 2, 0, 0, 0, 'x', 0};
    auto calls = parseRpc(RpcBuilder()
                              .procedureId(13)
                              .param("", {0x26, 4, 0})
                              .param("", ntextNull)
                              .param("", stmt)
                              .nextCall()
                              .procedure("sp_tables")
                              .param("@table_name", nvarcharParam("%"))
                              .bytes());
    // Both calls must come back in order, with the numeric id resolved to a name.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "sp_prepexec");
    ASSERT_EQ(calls[0].params.size(), 3u);
    EXPECT_TRUE(calls[0].params[2].value == Value(std::string("x")));
    EXPECT_EQ(calls[1].name, "sp_tables");
    EXPECT_TRUE(calls[1].params[0].value == Value(std::string("%")));
}

// Both an unknown parameter type and an unknown procedure id must raise UnsupportedRequest rather
// than WireError, the outcome the test name ties to keeping the connection.
TEST(Rpc, UnknownParameterTypesAreRefusedWithoutDroppingTheConnection) {
    EXPECT_THROW(parseRpc(RpcBuilder().procedure("p").param("@x", {0x62, 0, 0}).bytes()),
                 UnsupportedRequest);
    EXPECT_THROW(parseRpc(RpcBuilder().procedureId(99).bytes()), UnsupportedRequest);
}

// SQL Server refuses a value outside its type's range with error 8023; the connection goes on.
TEST(Rpc, ValuesOutOfRangeAreRefused) {
    struct Case {
        const char* what;
        Bytes typeAndValue;
        const char* type; // as the error names it
    } cases[] = {
        {"time(0), five bytes of FF", {0x29, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "time"},
        {"time(7), five bytes of FF", {0x29, 7, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "time"},
        {"time, a unit past the day", {0x29, 7, 5, 0x00, 0xC0, 0x69, 0x2A, 0xC9}, "time"},
        {"time(0), a second past the day", {0x29, 0, 3, 0x80, 0x51, 0x01}, "time"},
        {"date, a day past 9999-12-31", {0x28, 3, 0xDB, 0xB9, 0x37}, "date"},
        {"date, three bytes of FF", {0x28, 3, 0xFF, 0xFF, 0xFF}, "date"},
        {"datetime2, eight bytes of FF",
         {0x2A, 7, 8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "datetime2"},
        {"datetime2, a day past 9999-12-31", {0x2A, 0, 6, 0, 0, 0, 0xDB, 0xB9, 0x37}, "datetime2"},
        {"datetimeoffset, ten bytes of FF",
         {0x2B, 7, 10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "datetimeoffset"},
        {"datetimeoffset, a day past 9999-12-31",
         {0x2B, 0, 8, 0, 0, 0, 0xDB, 0xB9, 0x37, 0, 0},
         "datetimeoffset"},
        {"datetimeoffset, more than fourteen hours east",
         {0x2B, 0, 8, 0, 0, 0, 0, 0, 0, 0x49, 0x03},
         "datetimeoffset"},
        {"datetimeoffset, more than fourteen hours west",
         {0x2B, 0, 8, 0, 0, 0, 0, 0, 0, 0xB7, 0xFC},
         "datetimeoffset"},
        {"datetime, a day before 1753",
         {0x6F, 8, 8, 0x45, 0x2E, 0xFF, 0xFF, 0, 0, 0, 0},
         "datetime"},
        {"datetime, a day after 9999",
         {0x6F, 8, 8, 0x80, 0x24, 0x2D, 0x00, 0, 0, 0, 0},
         "datetime"},
        {"datetime, a tick past the day",
         {0x6F, 8, 8, 0, 0, 0, 0, 0x00, 0x82, 0x8B, 0x01},
         "datetime"},
        {"datetime, eight bytes of FF",
         {0x3D, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         "datetime"},
        {"smalldatetime, a minute past the day", {0x6F, 4, 4, 0, 0, 0xA0, 0x05}, "smalldatetime"},
        {"decimal, scale beyond precision", {0x6A, 17, 5, 6, 5, 1, 1, 0, 0, 0}, "decimal"},
        {"numeric, precision beyond 38", {0x6C, 17, 39, 0, 5, 1, 1, 0, 0, 0}, "numeric"},
    };
    // Each bad value goes in as the second parameter, after a valid @ok, so the message must name
    // Parameter 2 and @a. Both the number 8023 and the exact text, with the case's type spliced
    // in, are compared.
    for (const auto& c : cases) {
        try {
            parseRpc(RpcBuilder()
                         .procedure("p")
                         .param("@ok", {0x26, 4, 4, 1, 0, 0, 0})
                         .param("@a", c.typeAndValue)
                         .bytes());
            // Reached only when parseRpc returned, that is, when the bad value was accepted.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const UnsupportedRequest& e) {
            EXPECT_EQ(e.number(), 8023) << c.what;
            EXPECT_EQ(std::string(e.what()),
                      std::string("The incoming tabular data stream (TDS) remote procedure call "
                                  "(RPC) protocol stream is incorrect. Parameter 2 (\"@a\"): The "
                                  "supplied value is not a valid instance of data type ") +
                          c.type +
                          ". Check the source data for invalid values. An example of an invalid "
                          "value is data of numeric type with scale greater than precision.")
                << c.what;
        } catch (const std::exception& e) {
            // A WireError or any other std::exception fails the case and shows its message. Only
            // UnsupportedRequest is an accepted outcome.
            ADD_FAILURE() << c.what << ": " << e.what();
        }
    }
}

TEST(Rpc, EveryTruncationAndRandomDamageIsHandled) {
    // Three parameters of different types give the damage many separate fields to land in.
    const Bytes good = RpcBuilder()
                           .procedure("proc")
                           .param("@a", nvarcharParam("text"))
                           .param("@b", {0x26, 4, 4, 1, 0, 0, 0})
                           .param("@c", {0x6A, 17, 10, 2, 5, 1, 0x96, 0, 0, 0})
                           .bytes();
    // Unlike the login test, prefixes need not throw. A cut ending on a parameter boundary can
    // still read as a valid, shorter call, so only the kind of error is checked.
    for (std::size_t n = 0; n < good.size(); ++n)
        expectOnlyWireErrors(Bytes(good.begin(), good.begin() + n),
                             [](const Bytes& b) { parseRpc(b); });
    // Seed 11 and two damaged positions per round keep each run the same.
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = good;
        for (int k = 0; k < 2; ++k)
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        expectOnlyWireErrors(damaged, [](const Bytes& b) { parseRpc(b); });
    }
}

TEST(Packets, FramingSplitsAtThePacketSizeAndMarksTheEnd) {
    // Byte k holds k mod 256, so losing or reordering any byte changes the payload and the
    // equality check catches it.
    Bytes payload(1000);
    for (std::size_t k = 0; k < payload.size(); ++k)
        payload[k] = static_cast<std::uint8_t>(k);
    // With a packet size of 512 and an 8-byte header per packet, the first packet carries 504
    // payload bytes. The second carries the remaining 496, so its length is 496 + 8 = 504.
    Unframed message = unframe(frame(4, payload, 512));
    EXPECT_EQ(message.payload, payload);
    EXPECT_EQ(message.packetLengths, (std::vector<std::uint16_t>{512, 8 + 1000 - 504}));
    EXPECT_TRUE(message.endOfMessageOnLastOnly);

    std::uint8_t shortHeader[8] = {1, 1, 0, 7, 0, 0, 1, 0};
    EXPECT_THROW(parsePacketHeader(shortHeader), WireError);
}

} // namespace
