// A response as the client receives it: DONE kinds and flags, packets, and the cancel.

#include <gtest/gtest.h>

#include <functional>

#include "PacketWriter.h"
#include "ResponseWriter.h"
#include "Text.h"
#include "TokenWriter.h"
#include "WireTestSupport.h"

using namespace standin;
using namespace standin::tds;
using namespace standin::tds::test;

namespace {

// Drives a ResponseWriter over a PacketWriter into an in-memory transport, then unframes what
// reached the wire and decodes it into tokens, so each check sees the response as a client would.
// The parameterized cases pin which DONE kind each call produces and which flags and counts it
// carries. The other tests check message and return fields, check that many rows fill whole
// packets with few sends, and check that a cancel seen by the transport stops rows and ends the
// response with an attention DONE. The three short names are the DONE status flags used in the
// expected lists.
constexpr std::uint16_t MORE = done::more, COUNT = done::count, ERR = done::error;

// One table row: a label used as the case name, the calls made on the writer, and the DONE tokens
// expected in the decoded response.
struct DoneCase {
    const char* what;
    std::function<void(ResponseWriter&)> events;
    // (token, status, count) of each DONE kind in order
    std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint64_t>> dones;
};

// Runs the events, calls finish, and returns the decoded tokens. It also requires every response
// to set the end-of-message bit on its last packet only and to carry message type 4. finish is
// what closes the response: the case with only an error message shows a DONE appearing with no
// statementDone call at all.
std::vector<Token> respond(const std::function<void(ResponseWriter&)>& events,
                           MemoryTransport& transport, std::size_t packetSize = 4096) {
    PacketWriter writer(transport, packetSize, 51);
    ResponseWriter sink(writer, "SRV");
    events(sink);
    sink.finish();
    Unframed message = unframe(transport.wire);
    EXPECT_TRUE(message.endOfMessageOnLastOnly);
    EXPECT_EQ(message.type, 4);
    return decodeTokens(message.payload);
}

// Lets gtest name a failing case by its label instead of printing its fields.
void PrintTo(const DoneCase& c, std::ostream* os) {
    *os << c.what;
}

class DoneTokens : public ::testing::TestWithParam<DoneCase> {};

TEST_P(DoneTokens, CarryTheRightKindFlagsAndCounts) {
    MemoryTransport transport;
    auto tokens = respond(GetParam().events, transport);
    std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint64_t>> dones;
    // Keeps only DONE, DONEPROC and DONEINPROC tokens, in wire order, so rows, metadata, messages
    // and return tokens do not affect the comparison.
    for (const auto& t : tokens)
        if (t.type == token::done || t.type == token::doneProc || t.type == token::doneInProc)
            dones.emplace_back(t.type, t.status, t.count);
    EXPECT_EQ(dones, GetParam().dones);
}

const std::vector<Column> oneColumn{{"a", SqlType::Int}};

INSTANTIATE_TEST_SUITE_P(
    Responses, DoneTokens,
    ::testing::Values(DoneCase{"empty batch", [](ResponseWriter&) {}, {{token::done, 0, 0}}},
                      DoneCase{"select with count",
                               [](ResponseWriter& s) {
                                   s.columns(oneColumn);
                                   s.row({std::int64_t{1}});
                                   s.row({std::int64_t{2}});
                                   // A count given with no failure sets COUNT; this is the last
                                   // DONE, so MORE stays clear.
                                   s.statementDone(2, false, false);
                               },
                               {{token::done, COUNT, 2}}},
                      DoneCase{"nocount: no count flag",
                               [](ResponseWriter& s) {
                                   s.columns(oneColumn);
                                   // A missing count leaves COUNT clear and sends 0 as the count.
                                   s.statementDone(std::nullopt, false, false);
                               },
                               {{token::done, 0, 0}}},
                      DoneCase{"two statements: the first says more",
                               [](ResponseWriter& s) {
                                   // MORE is set on a DONE exactly when another DONE follows in
                                   // the same response: 3 goes out with MORE|COUNT, and the last
                                   // DONE carries neither flag.
                                   s.statementDone(3, false, false);
                                   s.statementDone(std::nullopt, false, false);
                               },
                               {{token::done, MORE | COUNT, 3}, {token::done, 0, 0}}},
                      DoneCase{"failed statement",
                               [](ResponseWriter& s) {
                                   s.message({208, 1, 16, "Invalid object name 'x'.", "", 1});
                                   // A message followed by a failed statement end gives a single
                                   // DONE with ERR, not a second one from finish.
                                   s.statementDone(std::nullopt, true, false);
                               },
                               {{token::done, ERR, 0}}},
                      DoneCase{"error without a statement end still ends in error",
                               [](ResponseWriter& s) {
                                   // There is no statementDone here: finish alone supplies the
                                   // closing DONE, and the earlier message makes it carry ERR.
                                   s.message({102, 1, 15, "Incorrect syntax near 'x'.", "", 1});
                               },
                               {{token::done, ERR, 0}}},
                      DoneCase{"procedure inside a batch",
                               [](ResponseWriter& s) {
                                   s.columns(oneColumn);
                                   // The third argument marks a statement inside a procedure,
                                   // giving DONEINPROC; a count of 0 still sets COUNT, unlike a
                                   // missing count.
                                   s.statementDone(0, false, true);
                                   s.columns(oneColumn);
                                   s.statementDone(1, false, true);
                                   // The first argument does not become the DONEPROC count (the
                                   // next case passes 5 and expects 0); its MORE comes from the
                                   // batch DONE that follows.
                                   s.procedureDone(0, false);
                                   s.statementDone(std::nullopt, false, false);
                               },
                               {{token::doneInProc, MORE | COUNT, 0},
                                {token::doneInProc, MORE | COUNT, 1},
                                {token::doneProc, MORE, 0},
                                {token::done, 0, 0}}},
                      DoneCase{"procedure call ends the response",
                               [](ResponseWriter& s) {
                                   s.statementDone(std::nullopt, true, true);
                                   // Ending on procedureDone makes DONEPROC the last token, so it
                                   // alone lacks MORE; the failure passed to it sets ERR.
                                   s.procedureDone(5, true);
                               },
                               {{token::doneInProc, MORE | ERR, 0}, {token::doneProc, ERR, 0}}}),
    [](const auto& info) { return caseName(info.param.what); });

TEST(Response, MessagesAndReturnStatusKeepTheirFields) {
    MemoryTransport transport;
    auto tokens = respond(
        [](ResponseWriter& s) {
            s.message({50001, 3, 10, "note", "", 7});
            s.message({2812, 62, 16, "Could not find stored procedure 'p'.", "proc", 4});
            // procedureDone is called before outputParameter, yet the expected order puts the
            // return status first and the return value before DONEPROC. The writer must therefore
            // place later output ahead of the procedure's DONE.
            s.procedureDone(-6, true);
            s.outputParameter(0, "@handle", 42);
        },
        transport);
    ASSERT_EQ(tokenTypes(tokens),
              (std::vector<std::uint8_t>{token::info, token::error, token::returnStatus,
                                         token::returnValue, token::doneProc}));
    // Severity 10 yielded an INFO token and 16 an ERROR token; number, state, severity and the
    // last member come back as the line.
    EXPECT_EQ(tokens[0].number, 50001);
    EXPECT_EQ(tokens[0].state, 3);
    EXPECT_EQ(tokens[0].severity, 10);
    EXPECT_EQ(tokens[0].line, 7);
    EXPECT_EQ(tokens[1].text, "Could not find stored procedure 'p'.");
    EXPECT_EQ(tokens[1].procedure, "proc");
    EXPECT_EQ(tokens[1].state, 62);
    EXPECT_EQ(tokens[1].line, 4);
    // The return status carries the procedureDone argument, including a negative one, and the
    // return value carries the output parameter's value.
    EXPECT_EQ(tokens[2].number, -6);
    EXPECT_EQ(tokens[3].number, 42);
    EXPECT_EQ(tokens[4].status, ERR);
}

TEST(Response, ManyRowsGoOutInFullPacketsWithFewSends) {
    MemoryTransport transport;
    const int rows = 5000;
    auto tokens = respond(
        [&](ResponseWriter& s) {
            s.columns({{"a", SqlType::NVarChar, 50}, {"b", SqlType::Int}});
            for (int k = 0; k < rows; ++k)
                ASSERT_TRUE(s.row({std::string("row ") + std::to_string(k), std::int64_t{k}}));
            s.statementDone(rows, false, false);
        },
        transport, 4096);
    // Token 0 is the column metadata and the last one is the DONE, so 5000 rows give 5002 tokens
    // and row k sits at index k + 1: index 4321 holds row 4320, whose text comes back as UTF-16LE.
    ASSERT_EQ(tokens.size(), rows + 2u);
    EXPECT_EQ(tokens[4321].values[0], toUtf16le("row 4320"));
    Unframed message = unframe(transport.wire);
    // Every packet but the last must be exactly the packet size; only the last may be short.
    for (std::size_t k = 0; k + 1 < message.packetLengths.size(); ++k)
        ASSERT_EQ(message.packetLengths[k], 4096) << "packet " << k;
    // Fewer than one send per four packets means the writer gathers several full packets before
    // each transport send.
    EXPECT_LT(transport.sends * 4, message.packetLengths.size()); // several packets per send
}

TEST(Response, CancelStopsRowsAndEndsWithAttentionDone) {
    MemoryTransport transport;
    // The in-memory transport reports a cancel once one send has happened, and row then returns
    // false, which ends the loop below; 100000 only bounds it if no cancel comes.
    transport.cancelAfterSends = 1;
    PacketWriter writer(transport, 512, 51);
    ResponseWriter sink(writer, "SRV");
    sink.columns({{"a", SqlType::NVarChar, 100}});
    int accepted = 0;
    while (accepted < 100000 && sink.row({std::string(40, 'x')}))
        ++accepted;
    EXPECT_LT(accepted, 500); // stopped within the rows buffered for one send
    EXPECT_TRUE(sink.cancelled());
    sink.statementDone(accepted, false, false); // the engine ends the statement as usual
    sink.finish();
    Unframed message = unframe(transport.wire);
    EXPECT_TRUE(message.endOfMessageOnLastOnly);
    // the client parses on to the DONE with the attention flag: whole tokens, that DONE last
    auto tokens = decodeTokens(message.payload);
    ASSERT_GE(tokens.size(), 2u);
    // The statementDone call adds no DONE of its own: the last token is a DONE whose status is
    // exactly the attention flag, and everything between the metadata and it must be rows.
    EXPECT_EQ(tokens.back().type, token::done);
    EXPECT_EQ(tokens.back().status, done::attention);
    for (std::size_t k = 1; k + 1 < tokens.size(); ++k)
        ASSERT_EQ(tokens[k].type, token::row);
}

} // namespace
