#pragma once

#include <iosfwd>

namespace morvex {

// The command-line program: parses the arguments, runs the command and returns the exit
// status (0 for a finished video, 1 for a run that ended otherwise, 2 for a usage error).
int RunCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace morvex
