// Tokens whose length field is narrower than what they may be asked to carry.

#include <gtest/gtest.h>

#include <stdexcept>

#include "TokenWriter.h"

using namespace standin::tds;

namespace {

// An SSPI answer goes whole into one token or not at all: a length that wraps or a cut answer
// would hand the client's security layer something the server never said.
TEST(SspiToken, CarriesTheWholeAnswerOrRefusesIt) {
    struct Case {
        std::size_t bytes;
        bool fits;
    } cases[] = {{0, true}, {3, true}, {0xFFFF, true}, {0x10000, false}, {0x10003, false}};
    for (const auto& c : cases) {
        Bytes answer(c.bytes);
        for (std::size_t k = 0; k < answer.size(); ++k)
            answer[k] = static_cast<std::uint8_t>(k * 7 + 1);
        const Bytes before{0xAB, 0xCD}; // what the buffer already holds stays as it is
        Bytes out = before;
        if (!c.fits) {
            EXPECT_THROW(putSspi(out, answer), std::length_error) << c.bytes;
            EXPECT_EQ(out, before) << c.bytes;
            continue;
        }
        putSspi(out, answer);
        Bytes expected = before;
        expected.insert(expected.end(), {0xED, static_cast<std::uint8_t>(c.bytes),
                                         static_cast<std::uint8_t>(c.bytes >> 8)});
        expected.insert(expected.end(), answer.begin(), answer.end());
        EXPECT_EQ(out, expected) << c.bytes;
    }
}

} // namespace
