#pragma once
// The system procedures a driver calls for statements with parameters and prepared statements:
// sp_executesql, sp_prepare, sp_execute, sp_prepexec and sp_unprepare. Prepared statements
// are kept per connection under the handles given out here. A statement without parameter
// values runs as a batch; one with values goes to the engine as
// sp_executesql(@stmt, @params, @P1 = ..., ...), the values named from the declaration.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Request.h"
#include "ResponseWriter.h"
#include "engine/Engine.h"

namespace standin::tds {

class StatementProcedures {
public:
    // True when the call was one of these procedures (and was answered).
    bool run(const RpcCall& call, Session& session, ResponseWriter& sink);

    static constexpr std::size_t maxPrepared = 10000;

private:
    struct Prepared {
        std::string declarations;
        std::string statement;
    };
    void execute(const Prepared& statement, const std::vector<Param>& values, std::size_t first,
                 Session& session, ResponseWriter& sink);
    // Gives a handle to the statement; 0 when too many are held.
    std::int32_t prepare(Prepared statement);

    std::map<std::int32_t, Prepared> prepared_;
    std::int32_t nextHandle_ = 1;
};

// The parameter names of a declaration list ("@P1 int, @P2 decimal(10,2) OUTPUT" gives
// @P1 and @P2).
std::vector<std::string> declaredParameterNames(const std::string& declarations);

} // namespace standin::tds
