#pragma once
// Raised for input that breaks the protocol: the connection that sent it is dropped.

#include <stdexcept>
#include <string>

namespace standin::tds {

class WireError : public std::runtime_error {
public:
    explicit WireError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace standin::tds
