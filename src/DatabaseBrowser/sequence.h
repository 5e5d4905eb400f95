#pragma once
// Results given one at a time: the caller asks for the next one until there is none, or stops.

#include <functional>
#include <optional>
#include <utility>

template <class T> class sequence {
public:
    explicit sequence(std::function<std::optional<T>()> step) : step_(std::move(step)) {}
    std::optional<T> next() { return step_(); }

private:
    std::function<std::optional<T>()> step_;
};

// The result of a generator whose results carry no value.
struct success {};
