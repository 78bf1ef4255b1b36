// Screen and keyboard operations shared by the windows and the menu bar.
#pragma once

#include "console/rect.h"
#include "console/text.h"

namespace morvo {

// The single-line border set: corners, edges and a blank fill.
extern const Text single_border;

// Shift-state bits.
constexpr int alt_bit = 3;
constexpr int insert_bit = 7;

void save_background(int top, int left, int bottom, int right, ScreenBox& box);
void restore_background(int top, int left, const ScreenBox& box);
void draw_box(int top, int left, int bottom, int right, int foreground, int background,
              std::string_view border, int fill);
// Reversed corners are swapped and written back into the caller's values.
void scroll_area(int& top, int& left, int& bottom, int& right, int lines, int colour);
int16 shift_key_down(int bit);
Text alt_key_char(std::string_view key);

}  // namespace morvo
