// Text output in the current window through its own text cursor, kept in
// interior coordinates. Everything here does nothing without a current
// window.
#pragma once

#include <string_view>

#include "console/text.h"

namespace morvo {

// window_print modes: the sign of 1..3 says whether the cursor ends the line
// (positive) or stays right after the text (negative).
constexpr int print_mode_cut = 1;        // cut at the right edge
constexpr int print_mode_wrap = 2;       // wrap at any character
constexpr int print_mode_word_wrap = 3;  // wrap at blanks
constexpr int print_mode_centred = 4;    // centred; no staying variant

void window_print(int mode, std::string_view text);
// No check of the values.
void set_window_cursor(int row, int column);
void set_window_colors(int foreground, int background);
// Blanks the interior in the frame background; the cursor stays.
void clear_window();
// Scrolls the interior up by `lines`; 0 blanks it.
void scroll_window(int lines);
// A horizontal line across the window at an interior row, joined to the frame.
void draw_window_separator(int row);
// A single-line box inside the window (interior coordinates), not filled.
void draw_window_box(int top, int left, int bottom, int right);

}  // namespace morvo
