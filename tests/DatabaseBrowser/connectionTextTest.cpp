// Connection strings as the "Connected" line shows them: passwords hidden, all else as given.

#include "DatabaseBrowser/connectionText.h"

#include <gtest/gtest.h>

namespace {

// Only the value of a PWD or Password key, in any case, becomes "***". Empty items, items without
// a key and keys inside another item's braced value stay unchanged. A braced value runs to its
// closing brace, with "}}" counted as part of the value. An unclosed brace takes the rest of the
// text.
TEST(ConnectionText, PasswordValuesHidden) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"DSN=TESS_SQL;UID=Morvane;APP=Quillo;WSID=MORV;DATABASE=TESSALY;Trusted_Connection=Yes",
         "DSN=TESS_SQL;UID=Morvane;APP=Quillo;WSID=MORV;DATABASE=TESSALY;Trusted_Connection=Yes"},
        {"DSN=A;UID=u;PWD=secret", "DSN=A;UID=u;PWD=***"},
        {"DSN=A;pwd=secret;UID=u;", "DSN=A;pwd=***;UID=u;"},
        {"DSN=A;Password=se=cret", "DSN=A;Password=***"},
        {"PWD={a;b}}c};UID=u", "PWD=***;UID=u"},
        {"PWD={unclosed;UID=u", "PWD=***"},
        {"PWD=", "PWD=***"},
        {"DSN=A;;UID=u", "DSN=A;;UID=u"},
        {"JUNK;PWD=x", "JUNK;PWD=***"},
        {"APP={PWD=x};UID=u", "APP={PWD=x};UID=u"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // The result is compared as std::string so that a mismatch prints readable text.
        EXPECT_EQ(connectionText::withoutPasswords(c.given).toStdString(), c.shown);
    }
}

} // namespace
