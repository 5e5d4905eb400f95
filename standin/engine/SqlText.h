#pragma once
// Reading T-SQL text: blanks and comments, words, quoted names and literals. Positions are byte
// offsets into UTF-8 text. Nothing here executes anything.

#include "Engine.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace standin {

// Skips white space, "-- ..." and (nested) "/* ... */" comments.
void skipBlanks(std::string_view text, std::size_t& pos);

// True and past it when the next word is this keyword (any case, whole word).
bool takeKeyword(std::string_view text, std::size_t& pos, std::string_view keyword);

// A name: a plain identifier (letters, digits, _, @, #, $), [bracketed] with "]]" for ']', or
// "quoted" with "" for '"'. Gives the name without its quotes; nothing when none is there.
std::optional<std::string> takeName(std::string_view text, std::size_t& pos);

// A dotted name such as dbo.CHECK_AX or [TESSALY].[dbo].[CHECK_AX]: only its last part.
std::optional<std::string> takeObjectName(std::string_view text, std::size_t& pos);

// What the error text quotes after "Incorrect syntax near": the token at pos.
std::string tokenAt(std::string_view text, std::size_t pos);

enum class LiteralError { None, NotALiteral, UnclosedQuote };

// A literal argument: '...' (doubled quotes), N'...', an integer, a decimal, a float with an
// exponent, 0x hex bytes, NULL; with an optional sign for numbers.
struct Literal {
    Value value;
    LiteralError error = LiteralError::None;
    std::string unclosedRest; // the text after the opening quote of an unclosed string
};
Literal takeLiteral(std::string_view text, std::size_t& pos);

enum class TextPart { Literal, QuotedName, Blanks, Other };

// What starts at pos: a '...' literal or a quoted name (up to its closing quote, or the end of
// the text when it is not closed), blanks with comments, or one byte of anything else. Sets
// end past it; end > pos always.
TextPart partAt(std::string_view text, std::size_t pos, std::size_t& end);

// Where U+0000 stands outside a '...' literal: T-SQL takes it nowhere else. Nothing when it
// stands nowhere else.
std::optional<std::size_t> strayNul(std::string_view text);

// The text handed to SQLite: N'...' becomes '...' and VARCHAR(MAX) (NVARCHAR, VARBINARY)
// becomes VARCHAR(-1), which reads back as MAX; everything else stays as it is.
std::string sqliteText(std::string_view text);

// 1 + the number of line breaks before pos.
int lineAt(std::string_view text, std::size_t pos);

} // namespace standin
