// The program's entry on the emulated PC.
#pragma once

namespace morvo {

// Runs the editor to its end; the run always ends through end_program, which
// unwinds with pc::ProgramEnd.
[[noreturn]] void main_program();

}  // namespace morvo
