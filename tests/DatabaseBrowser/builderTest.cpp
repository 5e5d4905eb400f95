// The statement builders, the class's name and the busy wait: no database involved.

#include "DatabaseBrowser/databaseBrowser.h"
#include "platform/core/exception.h"

#include <gtest/gtest.h>

namespace {

// One row of the cFs table: the kind, the table piece, the fields piece, and the exact text
// expected back.
struct builderCase {
    const char* kind;
    const char* table;
    const char* fields;
    const char* expected;
};

// Only the exact kinds "U", "I" and "II" get their own text. Any other kind, including lower case,
// extra letters or a trailing blank, falls back to "select fields from table " with a trailing
// blank. For "II" the table argument is the whole statement, returned as it stands, and fields is
// ignored.
TEST(StatementBuilders, cFsByKind) {
    const builderCase cases[] = {
        {"U", "RULES", "NUM = 1", "update RULES set NUM = 1 "},
        {"I", "RULES", "1, 'a', 'b'", "insert into RULES values (1, 'a', 'b') "},
        {"II", "select * from RULES", "ignored", "select * from RULES"},
        {"II", "", "x", ""},
        {"", "RULES", "*", "select * from RULES "},
        {"S", "RULES", "NUM, RULE", "select NUM, RULE from RULES "},
        {"u", "RULES", "*", "select * from RULES "},
        {"i", "RULES", "*", "select * from RULES "},
        {"ii", "RULES", "*", "select * from RULES "},
        {"UA", "RULES", "*", "select * from RULES "},
        {"U ", "RULES", "*", "select * from RULES "},
        // pieces are pasted unchanged, blanks and "%" included
        {"U", " T ", " a = '%' ", "update  T  set  a = '%'  "},
        {"", "", "", "select  from  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("kind \"") + c.kind + "\", table \"" + c.table + "\"");
        EXPECT_EQ(databaseBrowser::cFs(c.kind, c.table, c.fields).toStdString(), c.expected);
    }
}

// A condition is added only when it is not empty, as " where " + condition + " ". A statement that
// already ends in a blank therefore gets two blanks before where. A condition of one blank still
// counts as not empty.
TEST(StatementBuilders, initStmtStrigAddsTheCondition) {
    const struct {
        const char* statement;
        const char* condition;
        const char* expected;
    } cases[] = {
        {"select * from RULES ", "", "select * from RULES "},
        {"select * from RULES ", "NUM = 1", "select * from RULES  where NUM = 1 "},
        {"select * from RULES", "NUM = 1", "select * from RULES where NUM = 1 "},
        {"", "x", " where x "},
        {"", "", ""},
        {"t", " ", "t where   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.statement + "\" + \"" + c.condition + "\"");
        EXPECT_EQ(databaseBrowser::initStmtStrig(c.statement, c.condition).toStdString(),
                  c.expected);
    }
}

TEST(DatabaseBrowserClass, ReportsNameAndVersion) {
    const auto info = databaseBrowser::classInfo();
    // The class name must end with this path and be longer than it, so something always stands
    // before it.
    EXPECT_TRUE(info.className.endsWith(QStringLiteral("DatabaseBrowser/databaseBrowser")));
    EXPECT_GT(info.className.size(), QStringLiteral("DatabaseBrowser/databaseBrowser").size());
    EXPECT_EQ(info.classVersion, QStringLiteral("Version 1.0"));
}

// Zero and a large positive count return. Each negative count, -1 and the int32 minimum, must
// raise a platform::exception whose "Count" value is the count's decimal text.
TEST(Delay, ZeroAndPositiveReturnNegativeIsRejected) {
    databaseBrowser::delay(0);
    databaseBrowser::delay(100000);
    for (std::int32_t count : {-1, std::numeric_limits<std::int32_t>::min()}) {
        try {
            databaseBrowser::delay(count);
            ADD_FAILURE() << "negative count " << count << " accepted";
        } catch (const platform::exception& e) {
            EXPECT_EQ(e.value(QStringLiteral("Count")), QString::number(count));
        }
    }
}

} // namespace
