#pragma once
// SQLite reads SQL text only up to a U+0000. The text it gets instead writes every '...' literal
// that holds U+0000 as ('...'||char(0)||'...'); offsets outside those literals map between the
// two texts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

class SqliteInput {
public:
    // Keeps a view of text when it holds no U+0000 (no copy then).
    explicit SqliteInput(std::string_view text);
    SqliteInput(const SqliteInput&) = delete;
    SqliteInput& operator=(const SqliteInput&) = delete;

    std::string_view text() const { return view_; }
    // Both never decrease as their argument grows.
    std::size_t toInput(std::size_t original) const;
    std::size_t toOriginal(std::size_t input) const;

private:
    struct Anchor {
        std::size_t original, input;
    };
    std::size_t map(std::size_t offset, std::size_t Anchor::*from, std::size_t Anchor::*to) const;

    std::string rewritten_;
    std::string_view view_;
    std::vector<Anchor> anchors_; // where the distance between the two texts changes
};

} // namespace standin
