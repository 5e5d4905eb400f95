/*
 * Scans T-SQL text character by character. It handles blanks and nested comments, case-blind
 * whole-word keywords, bracketed or quoted names, and literals: strings, N-strings, hex, NULL and
 * numbers. takeKeyword, takeName and takeLiteral leave pos unchanged when they fail, so callers
 * can try alternatives from one position. partAt splits text into quoted runs, comments and single
 * characters; strayNul and sqliteText walk those parts so the insides of literals stay untouched.
 */
#include "SqlText.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace standin {
namespace {

// '@', '#' and '$' keep @var, #name and $x as single words. Bytes from 0x80 up are parts of UTF-8
// characters, so non-ASCII letters count as word characters.
bool isWordChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '@' || c == '#' || c == '$' || u >= 0x80;
}

// Reads a quoted run that closes with `close`, a doubled `close` standing for itself.
// pos is just after the opening quote; gives false when the text ends first.
bool takeQuoted(std::string_view text, std::size_t& pos, char close, std::string& out) {
    // 'It''s' yields It's. On false, out holds everything after the quote and pos stands at the
    // end.
    while (pos < text.size()) {
        char c = text[pos++];
        if (c == close) {
            if (pos < text.size() && text[pos] == close) {
                out += close;
                ++pos;
                continue;
            }
            return true;
        }
        out += c;
    }
    return false;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads [sign] digits [. digits] [e [sign] digits]. A lone '.', a sign without digits, or a number
// running into a word character (12abc) is not a literal. "42" gives int64 42 and "-1.5e3" gives
// -1500.0. An integer too large for int64, such as 9223372036854775808, fails from_chars and
// becomes a double.
Literal takeNumber(std::string_view text, std::size_t& pos) {
    std::size_t start = pos;
    std::size_t p = pos;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        ++p;
    std::size_t digitsStart = p;
    bool isInteger = true;
    while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])))
        ++p;
    if (p < text.size() && text[p] == '.') {
        isInteger = false;
        ++p;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])))
            ++p;
    }
    if (p == digitsStart || (p == digitsStart + 1 && text[digitsStart] == '.'))
        return {{}, LiteralError::NotALiteral, {}};
    // An 'e' without digits is left unread, and as a word character it then rejects the number.
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        std::size_t e = p + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
            isInteger = false;
            p = e;
            while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p])))
                ++p;
        }
    }
    if (p < text.size() && isWordChar(text[p]))
        return {{}, LiteralError::NotALiteral, {}};
    std::string number(text.substr(start, p - start));
    // from_chars does not accept a leading '+'.
    if (number[0] == '+')
        number.erase(0, 1);
    pos = p;
    if (isInteger) {
        std::int64_t value = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (ec == std::errc() && end == number.data() + number.size())
            return {value, LiteralError::None, {}};
    }
    return {std::strtod(number.c_str(), nullptr), LiteralError::None, {}};
}

} // namespace

void skipBlanks(std::string_view text, std::size_t& pos) {
    while (pos < text.size()) {
        char c = text[pos];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++pos;
        } else if (c == '-' && pos + 1 < text.size() && text[pos + 1] == '-') {
            while (pos < text.size() && text[pos] != '\n')
                ++pos;
        } else if (c == '/' && pos + 1 < text.size() && text[pos + 1] == '*') {
            int depth = 0;
            do {
                if (text.compare(pos, 2, "/*") == 0) {
                    ++depth;
                    pos += 2;
                } else if (text.compare(pos, 2, "*/") == 0) {
                    --depth;
                    pos += 2;
                } else {
                    ++pos;
                }
            } while (depth > 0 && pos < text.size());
        } else {
            return;
        }
    }
}

// Needs a word boundary after the match, so AS matches "as" but not "ASC".
bool takeKeyword(std::string_view text, std::size_t& pos, std::string_view keyword) {
    if (text.size() - pos < keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[pos + i])) !=
            std::toupper(static_cast<unsigned char>(keyword[i])))
            return false;
    std::size_t end = pos + keyword.size();
    if (end < text.size() && isWordChar(text[end]))
        return false;
    pos = end;
    return true;
}

// Bracketed and double-quoted names may hold any characters, with ]] or "" standing for the
// closer; an empty or unclosed one fails. A bare name cannot start with a digit.
std::optional<std::string> takeName(std::string_view text, std::size_t& pos) {
    if (pos >= text.size())
        return std::nullopt;
    char c = text[pos];
    if (c == '[' || c == '"') {
        std::size_t p = pos + 1;
        std::string name;
        if (!takeQuoted(text, p, c == '[' ? ']' : '"', name) || name.empty())
            return std::nullopt;
        pos = p;
        return name;
    }
    if (!isWordChar(c) || std::isdigit(static_cast<unsigned char>(c)))
        return std::nullopt;
    std::size_t start = pos;
    while (pos < text.size() && isWordChar(text[pos]))
        ++pos;
    return std::string(text.substr(start, pos - start));
}

// Only the last part is kept, so dbo.Rules and db..Rules both give Rules. A '.' with no name after
// it fails the whole name, with pos left after the parts read so far.
std::optional<std::string> takeObjectName(std::string_view text, std::size_t& pos) {
    auto name = takeName(text, pos);
    while (name && pos < text.size() && text[pos] == '.') {
        std::size_t p = pos + 1;
        // "db..name" skips the schema.
        while (p < text.size() && text[p] == '.')
            ++p;
        auto next = takeName(text, p);
        if (!next)
            return std::nullopt;
        name = next;
        pos = p;
    }
    return name;
}

// For error messages: a name as written, brackets included; a string's contents, up to the end
// when unclosed; a run of digits and dots; or else one character. Past the end it is empty.
std::string tokenAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        return {};
    std::size_t p = pos;
    if (auto name = takeName(text, p))
        return std::string(text.substr(pos, p - pos));
    if (text[pos] == '\'') {
        std::string rest;
        p = pos + 1;
        takeQuoted(text, p, '\'', rest);
        return rest;
    }
    std::size_t end = pos + 1;
    if (std::isdigit(static_cast<unsigned char>(text[pos])))
        while (end < text.size() &&
               (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.'))
            ++end;
    return std::string(text.substr(pos, end - pos));
}

// N'...' reads as a plain string. An unclosed string reports UnclosedQuote with the rest of the
// text, for error 105.
Literal takeLiteral(std::string_view text, std::size_t& pos) {
    if (pos >= text.size())
        return {{}, LiteralError::NotALiteral, {}};
    std::size_t p = pos;
    if ((text[p] == 'N' || text[p] == 'n') && p + 1 < text.size() && text[p + 1] == '\'')
        ++p;
    if (text[p] == '\'') {
        std::string value;
        std::size_t start = p + 1;
        p = start;
        if (!takeQuoted(text, p, '\'', value))
            return {{}, LiteralError::UnclosedQuote, std::string(text.substr(start))};
        pos = p;
        return {std::move(value), LiteralError::None, {}};
    }
    if (text.compare(p, 2, "0x") == 0 || text.compare(p, 2, "0X") == 0) {
        p += 2;
        Blob blob;
        std::size_t start = p;
        while (p < text.size() && hexDigit(text[p]) >= 0)
            ++p;
        if (p < text.size() && isWordChar(text[p]))
            return {{}, LiteralError::NotALiteral, {}};
        // 0xABC gives the bytes 0x0A 0xBC; a bare 0x gives an empty blob.
        std::size_t digits = p - start;
        std::size_t i = start;
        if (digits % 2) // an odd count reads as a leading zero
            blob.bytes.push_back(std::uint8_t(hexDigit(text[i++])));
        for (; i < p; i += 2)
            blob.bytes.push_back(std::uint8_t(hexDigit(text[i]) * 16 + hexDigit(text[i + 1])));
        pos = p;
        return {std::move(blob), LiteralError::None, {}};
    }
    if (takeKeyword(text, p, "NULL")) {
        pos = p;
        return {std::monostate{}, LiteralError::None, {}};
    }
    return takeNumber(text, pos);
}

// pos must lie inside the text. A quoted run ends after its closer, or at the end when unclosed,
// and only a single-quoted run is a Literal. A comment's part also takes every blank and comment
// after it.
TextPart partAt(std::string_view text, std::size_t pos, std::size_t& end) {
    char c = text[pos];
    if (c == '\'' || c == '"' || c == '[' || c == '`') {
        end = pos + 1;
        std::string ignored;
        takeQuoted(text, end, c == '[' ? ']' : c, ignored);
        return c == '\'' ? TextPart::Literal : TextPart::QuotedName;
    }
    if (text.compare(pos, 2, "--") == 0 || text.compare(pos, 2, "/*") == 0) {
        end = pos;
        skipBlanks(text, end);
        return TextPart::Blanks;
    }
    end = pos + 1;
    return TextPart::Other;
}

// The find is a quick exit for text with no NUL. Otherwise string literals are passed over, and
// the first NUL anywhere else, quoted names included, gives its position.
std::optional<std::size_t> strayNul(std::string_view text) {
    if (text.find('\0') == std::string_view::npos)
        return std::nullopt;
    for (std::size_t pos = 0, end = 0; pos < text.size(); pos = end) {
        if (partAt(text, pos, end) == TextPart::Literal)
            continue;
        if (auto at = text.substr(pos, end - pos).find('\0'); at != std::string_view::npos)
            return pos + at;
    }
    return std::nullopt;
}

std::string sqliteText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        char c = text[pos];
        std::size_t end = pos;
        // Quoted runs and comments are copied unchanged, so nothing inside them is rewritten.
        if (partAt(text, pos, end) != TextPart::Other) {
            out.append(text.substr(pos, end - pos));
            pos = end;
        } else if ((c == 'N' || c == 'n') && pos + 1 < text.size() && text[pos + 1] == '\'' &&
                   (pos == 0 || !isWordChar(text[pos - 1]))) {
            // N'abc' becomes 'abc'; the check on the preceding character strips the N only where
            // it starts a word.
            ++pos; // the quote follows as a plain string
        } else if (isWordChar(c)) {
            // Words are copied whole, so a type name inside a longer word, or a MAX not alone in
            // its parentheses, stays as written.
            std::size_t start = pos;
            while (pos < text.size() && isWordChar(text[pos]))
                ++pos;
            std::string_view word = text.substr(start, pos - start);
            out.append(word);
            // SQLite's type names take numbers only: VARCHAR(MAX) is kept as VARCHAR(-1).
            bool variableType = false;
            for (std::string_view type : {"VARCHAR", "NVARCHAR", "VARBINARY"}) {
                std::size_t p = start;
                variableType |= takeKeyword(text, p, type) && p == pos;
            }
            std::size_t p = pos;
            skipBlanks(text, p);
            if (variableType && p < text.size() && text[p] == '(') {
                ++p;
                skipBlanks(text, p);
                if (takeKeyword(text, p, "MAX")) {
                    skipBlanks(text, p);
                    if (p < text.size() && text[p] == ')') {
                        // Blanks around the parentheses go with them, so NVARCHAR ( max ) becomes
                        // NVARCHAR(-1).
                        out += "(-1)";
                        pos = p + 1;
                    }
                }
            }
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

// Counts from 1, adding one for each newline before pos; a pos past the end gives the last line.
int lineAt(std::string_view text, std::size_t pos) {
    int line = 1;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i)
        if (text[i] == '\n')
            ++line;
    return line;
}

} // namespace standin
