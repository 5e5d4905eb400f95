#pragma once
// The run-time around the program: makes the application object, runs the program goal and
// ends. The program takes no command-line options: the arguments are not looked at.

namespace platform::runtime {

// Gives the process's exit code. The application's windows show the icon of that id from the
// program's pictures.
int run(int argc, char** argv, void (*goal)(), unsigned applicationIconId);

} // namespace platform::runtime
