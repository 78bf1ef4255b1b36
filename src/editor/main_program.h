// The program's entry on the emulated PC.
#pragma once

#include "console/text.h"

namespace morvo {

// The title line on row 25, 80 characters.
extern const char* const title_line;

// -1 for the colour scheme, 0 for the monochrome one; set by set_up_screen.
extern int16 color_display;
// Set by the Exit command; the main loop then shuts down.
extern int16 exit_requested;

// Runs the editor to its end; the run always ends through end_program, which
// unwinds with pc::ProgramEnd.
[[noreturn]] void main_program();

// The MONO switch, the menus and the desktop with its title line.
void set_up_screen();

// The editor's own globals back to their power-on state.
void reset_editor_module();

}  // namespace morvo
