// Drawing the PC's text screen on a terminal.
//
// The renderer keeps two pictures: what the terminal shows (as far as it
// knows) and the frame wanted now. It sends only the cells that differ,
// tracking the terminal's cursor and colours so that a move or a colour
// change is sent only where needed and by its shortest form, and appends the
// whole frame to one buffer for a single write. A frame equal to what is
// shown sends nothing. Full repaints happen only when the shown picture is
// forgotten (start, resize, resume).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace morvo::pc {

constexpr int screen_cells = screen_rows * screen_columns;

// A cell as character code | attribute << 8.
using ScreenCell = std::uint16_t;

inline ScreenCell make_cell(std::uint8_t ch, std::uint8_t attribute) {
  return static_cast<ScreenCell>(ch | attribute << 8);
}

struct ScreenFrame {
  std::array<ScreenCell, screen_cells> cells{};
  Cursor cursor;
};

enum class CursorShape : std::uint8_t { unknown, underline, block };

struct RenderState {
  // What the terminal shows; meaningful only while `known`.
  std::array<ScreenCell, screen_cells> shown{};
  bool known = false;
  // The terminal's cursor; column 81 means just past the last column (only
  // absolute moves and line starts are safe from there). 0: unknown.
  int row = 0;
  int column = 0;
  int foreground = -1;  // SGR colours in force, -1 unknown
  int background = -1;
  int cursor_visible = -1;  // -1 unknown, 0 hidden, 1 shown
  CursorShape shape = CursorShape::unknown;
  // Terminal abilities.
  bool truecolor = false;
  bool synchronized = false;
  bool repeat = false;  // REP (CSI n b) repeats the character just written
};

// The frame of the machine's display and cursor; codes 0 and 255 (blank
// glyphs) count as blanks. With `pointer`, the mouse pointer's cell is
// shown with its colours inverted, as the PC driver's text pointer does.
ScreenFrame capture_frame(const Machine& pc, bool pointer);

// Appends the bytes that make the terminal show `frame`.
void render_frame(RenderState& state, const ScreenFrame& frame, std::string& out);

// Forgets what the terminal shows: the next frame clears it and repaints.
void forget_screen(RenderState& state);

// A notice on a terminal too small for the PC screen; the next frame
// repaints everything.
void render_size_notice(RenderState& state, int columns, int rows, std::string& out);

// The cursor shape for the PC's scan lines.
CursorShape cursor_shape(int start_line, int stop_line);

// The bytes of one cell's glyph (UTF-8).
void append_glyph(std::string& out, std::uint8_t ch);

}  // namespace morvo::pc
