// How a run ends. `end_program` unwinds to the entry point with this, which
// the entry point (or a test) catches; the front-end then restores the user's
// terminal and shows the report on the normal screen.
#pragma once

#include <string>

namespace morvo::pc {

constexpr int exit_normal = 0;
constexpr int exit_failure = 1;

struct ProgramEnd {
  int status = exit_normal;
  std::string report;  // code page 437 text to show after the run, or ""
};

}  // namespace morvo::pc
