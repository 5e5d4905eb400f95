#pragma once
// The client's requests after login: SQL batches and remote procedure calls.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace standin::tds {

constexpr int unknownParameterType = 8009;
constexpr int invalidParameterValue = 8023;

// A well-formed request the server cannot serve (a parameter of an unknown type or a value out of
// its type's range): the client gets the error with this number and the connection goes on.
class UnsupportedRequest : public std::runtime_error {
public:
    explicit UnsupportedRequest(const std::string& what, int number = unknownParameterType)
        : std::runtime_error(what), number_(number) {}
    int number() const { return number_; }

private:
    int number_;
};

struct RpcCall {
    std::string name; // the procedure's name; for a well-known procedure id, its name
    std::uint16_t procId = 0;
    std::vector<Param> params;
};

// The SQL text of a batch (its headers skipped), as UTF-8. Throws WireError when malformed.
std::string parseSqlBatch(std::span<const std::uint8_t> payload);
// Every call of an RPC request. Throws WireError when malformed, UnsupportedRequest for a
// parameter type the server does not take.
std::vector<RpcCall> parseRpc(std::span<const std::uint8_t> payload);
// The name of a well-known procedure id (sp_executesql for 10), or empty.
std::string wellKnownProcedure(std::uint16_t id);

} // namespace standin::tds
