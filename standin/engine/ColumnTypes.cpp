#include "ColumnTypes.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

namespace standin {
namespace {

constexpr int maxNarrowLength = 8000; // characters of CHAR/VARCHAR, bytes of BINARY/VARBINARY
constexpr int maxWideLength = 4000;   // characters of NCHAR/NVARCHAR

// Leading whitespace is dropped, each inner run becomes one blank, and the trailing blank is cut.
// For example, "  double \t precision " becomes "DOUBLE PRECISION".
std::string upperTrimmed(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)) || (!out.empty() && out.back() != ' '))
            out += std::isspace(static_cast<unsigned char>(c))
                       ? ' '
                       : char(std::toupper(static_cast<unsigned char>(c)));
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// "DECIMAL(10, 2)" -> base "DECIMAL", arguments {"10", "2"}.
struct TypeText {
    std::string base;
    std::vector<std::string> arguments;
    bool hasParentheses = false;
};

// The text must end with the first ")" after "(", so "CHAR(10) NOT NULL" gives nothing. Blanks
// inside are removed: "DECIMAL(10, 2)" yields {"10", "2"}, and "CHAR()" yields one empty argument
// that number later refuses.
std::optional<TypeText> splitType(const std::string& text) {
    TypeText type;
    auto open = text.find('(');
    type.base = text.substr(0, open);
    while (!type.base.empty() && type.base.back() == ' ')
        type.base.pop_back();
    if (open == std::string::npos)
        return type;
    auto close = text.find(')', open);
    if (close == std::string::npos || close + 1 != text.size())
        return std::nullopt;
    type.hasParentheses = true;
    std::string inner = text.substr(open + 1, close - open - 1);
    std::string argument;
    for (char c : inner + ",") {
        if (c == ',') {
            type.arguments.push_back(argument);
            argument.clear();
        } else if (c != ' ') {
            argument += c;
        }
    }
    return type;
}

std::optional<int> number(const std::string& text) {
    int value = 0;
    // from_chars takes an optional '-' but not '+'. Any character left over, such as "10a" or "
    // 10", gives nothing.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The length of CHAR(n) and the like: defaultLength without "(n)", 0 for MAX.
std::optional<int> lengthOf(const TypeText& type, int defaultLength, int maxLength) {
    if (!type.hasParentheses)
        return defaultLength;
    if (type.arguments.size() != 1)
        return std::nullopt;
    if (type.arguments[0] == "MAX" || type.arguments[0] == "-1") // -1: MAX as SQLite keeps it
        return 0;
    auto n = number(type.arguments[0]);
    // Zero and negative lengths other than -1 are refused. A length above the kind's maximum
    // becomes 0, so VARCHAR(9000) reads as VARCHAR(MAX).
    if (!n || *n < 1)
        return std::nullopt;
    return *n > maxLength ? 0 : *n;
}

// The caller has already set the kind. Only the length, and for fixed kinds with length 0 the
// kind, change here. Any fixed kind other than Char and NChar, which can only be Binary, becomes
// VarBinary.
std::optional<Column> sized(Column column, const TypeText& type, int defaultLength, int maxLength,
                            bool fixed) {
    auto length = lengthOf(type, defaultLength, maxLength);
    if (!length)
        return std::nullopt;
    if (*length == 0 && fixed) // CHAR(9000) cannot be; read it as the variable kind
        column.type = column.type == SqlType::Char    ? SqlType::VarChar
                      : column.type == SqlType::NChar ? SqlType::NVarChar
                                                      : SqlType::VarBinary;
    column.length = *length;
    return column;
}

} // namespace

std::optional<Column> columnFromDeclaredType(const std::string& name, std::string_view declared) {
    auto type = splitType(upperTrimmed(declared));
    if (!type)
        return std::nullopt;
    Column column{name};
    const std::string& base = type->base;
    // plain ignores any parenthesised arguments, so "INT(11)" and "FLOAT(53)" are accepted as Int
    // and Float.
    auto plain = [&](SqlType t) -> std::optional<Column> {
        column.type = t;
        return column;
    };
    // sized takes the column by value, so each call works on a copy that already has its kind set.
    auto text = [&](SqlType t, int defaultLength, int maxLength, bool fixed) {
        column.type = t;
        return sized(column, *type, defaultLength, maxLength, fixed);
    };
    if (base == "INT" || base == "INTEGER")
        return plain(SqlType::Int);
    if (base == "SMALLINT")
        return plain(SqlType::SmallInt);
    if (base == "TINYINT")
        return plain(SqlType::TinyInt);
    if (base == "BIT")
        return plain(SqlType::Bit);
    if (base == "BIGINT")
        return plain(SqlType::BigInt);
    if (base == "FLOAT" || base == "DOUBLE" || base == "DOUBLE PRECISION")
        return plain(SqlType::Float);
    if (base == "REAL")
        return plain(SqlType::Real);
    if (base == "DATETIME" || base == "DATETIME2" || base == "SMALLDATETIME")
        return plain(SqlType::DateTime);
    if (base == "DATE")
        return plain(SqlType::Date);
    if (base == "TIME")
        return plain(SqlType::Time);
    if (base == "DECIMAL" || base == "NUMERIC" || base == "DEC") {
        column.type = SqlType::Decimal;
        column.precision = 18;
        column.scale = 0;
        // DECIMAL alone stays DECIMAL(18, 0), and a single argument sets the precision with scale
        // 0. Precision must be 1 to 38 and scale 0 up to the precision, so DECIMAL(5, 6) gives
        // nothing.
        if (type->hasParentheses) {
            if (type->arguments.empty() || type->arguments.size() > 2)
                return std::nullopt;
            auto precision = number(type->arguments[0]);
            // The ternary yields an optional, so a second argument that is not a number fails the
            // scale check below.
            auto scale = type->arguments.size() == 2 ? number(type->arguments[1]) : 0;
            if (!precision || !scale || *precision < 1 || *precision > 38 || *scale < 0 ||
                *scale > *precision)
                return std::nullopt;
            column.precision = *precision;
            column.scale = *scale;
        }
        return column;
    }
    if (base == "CHAR" || base == "CHARACTER")
        return text(SqlType::Char, 1, maxNarrowLength, true);
    if (base == "VARCHAR" || base == "CHARACTER VARYING" || base == "CHAR VARYING")
        return text(SqlType::VarChar, 0, maxNarrowLength, false);
    if (base == "NCHAR" || base == "NATIONAL CHARACTER" || base == "NATIONAL CHAR")
        return text(SqlType::NChar, 1, maxWideLength, true);
    if (base == "NVARCHAR" || base == "NATIONAL CHARACTER VARYING" ||
        base == "NATIONAL CHAR VARYING")
        return text(SqlType::NVarChar, 0, maxWideLength, false);
    // TEXT, NTEXT and CLOB are NVARCHAR, MAX unless a length is given.
    if (base == "TEXT" || base == "NTEXT" || base == "CLOB")
        return text(SqlType::NVarChar, 0, maxWideLength, false);
    if (base == "BINARY")
        return text(SqlType::Binary, 1, maxNarrowLength, true);
    if (base == "VARBINARY" || base == "BLOB" || base == "IMAGE")
        return text(SqlType::VarBinary, 0, maxNarrowLength, false);
    // An unknown base such as BOOLEAN gives nothing.
    return std::nullopt;
}

Column columnFromFirstValue(const std::string& name, int storageClass, int size) {
    Column column{name};
    switch (storageClass) {
    case SQLITE_INTEGER:
        column.type = SqlType::BigInt;
        break;
    case SQLITE_FLOAT:
        column.type = SqlType::Float;
        break;
    case SQLITE_BLOB:
        column.type = SqlType::VarBinary;
        // A blob larger than 8000 gives VARBINARY(MAX), and any smaller blob gives
        // VARBINARY(8000).
        column.length = size > maxNarrowLength ? 0 : maxNarrowLength;
        break;
    default: // text and NULL; a long first text makes it NVARCHAR(MAX)
        column.type = SqlType::NVarChar;
        column.length = size > maxWideLength ? 0 : maxWideLength;
        break;
    }
    return column;
}

std::string typeName(SqlType type) {
    switch (type) {
    case SqlType::Int:
        return "int";
    case SqlType::SmallInt:
        return "smallint";
    case SqlType::TinyInt:
        return "tinyint";
    case SqlType::Bit:
        return "bit";
    case SqlType::BigInt:
        return "bigint";
    case SqlType::Decimal:
        return "decimal";
    case SqlType::Float:
        return "float";
    case SqlType::Real:
        return "real";
    case SqlType::Char:
        return "char";
    case SqlType::VarChar:
        return "varchar";
    case SqlType::NChar:
        return "nchar";
    case SqlType::NVarChar:
        return "nvarchar";
    case SqlType::Binary:
        return "binary";
    case SqlType::VarBinary:
        return "varbinary";
    case SqlType::DateTime:
        return "datetime";
    case SqlType::Date:
        return "date";
    case SqlType::Time:
        return "time";
    }
    // A kind outside the switch gets the name "sql_variant".
    return "sql_variant";
}

} // namespace standin
