/*
 * Builds the SQL text SQLite is given. Each '...' literal that holds U+0000 is split into parts
 * joined by char(0). It also keeps anchors so offsets can be turned between the client's text and
 * SQLite's text. Without U+0000 no copy is made and both mappings return their argument.
 */
#include "SqliteInput.h"

#include "SqlText.h"

#include <algorithm>

namespace standin {

SqliteInput::SqliteInput(std::string_view text) : view_(text) {
    if (text.find('\0') == std::string_view::npos)
        return;
    // The first anchor guarantees map always finds one at or before any offset.
    anchors_.push_back({0, 0});
    for (std::size_t pos = 0, end = 0; pos < text.size(); pos = end) {
        bool literal = partAt(text, pos, end) == TextPart::Literal;
        std::string_view piece = text.substr(pos, end - pos);
        if (!literal || piece.find('\0') == std::string_view::npos) {
            rewritten_.append(piece);
            continue;
        }
        // 'a<NUL>b' (5 bytes) becomes ('a'||char(0)||'b') (19 bytes).
        rewritten_ += '(';
        for (char c : piece)
            if (c == '\0')
                rewritten_ += "'||char(0)||'";
            else
                rewritten_ += c;
        rewritten_ += ')';
        // From this literal's end onward the distance between the texts stays fixed until the next
        // rewritten literal.
        anchors_.push_back({end, rewritten_.size()});
    }
    view_ = rewritten_;
}

std::size_t SqliteInput::toInput(std::size_t original) const {
    return map(original, &Anchor::original, &Anchor::input);
}

std::size_t SqliteInput::toOriginal(std::size_t input) const {
    return map(input, &Anchor::input, &Anchor::original);
}

std::size_t SqliteInput::map(std::size_t offset, std::size_t Anchor::*from,
                             std::size_t Anchor::*to) const {
    if (anchors_.empty())
        return offset;
    // the last anchor at or before offset; inside a rewritten literal, never past its end
    auto next = std::upper_bound(anchors_.begin(), anchors_.end(), offset,
                                 [&](std::size_t x, const Anchor& a) { return x < a.*from; });
    const Anchor& before = *(next - 1);
    std::size_t mapped = before.*to + (offset - before.*from);
    // Offsets inside a rewritten literal are capped at that literal's end in the other text.
    return next == anchors_.end() ? mapped : std::min(mapped, (*next).*to);
}

} // namespace standin
