#pragma once
// The program start: runs the program's run operation; an exception that escapes it is written
// to standard output and the start returns as after a normal end.

#include <functional>

namespace platform::mainExe {

void run(const std::function<void()>& operation);

} // namespace platform::mainExe
