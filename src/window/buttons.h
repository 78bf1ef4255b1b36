// Buttons of the current window: push buttons, check boxes, option buttons,
// press and release areas, and scroll bars, placed in interior coordinates
// and named by the caller's id.
#pragma once

#include <string_view>

#include "console/text.h"

namespace morvo {

// Push-button states.
constexpr int16 push_normal = 1;
constexpr int16 push_focused = 2;
constexpr int16 push_pressed = 3;
// Check-box and option-button states.
constexpr int16 switch_off = 1;
constexpr int16 switch_on = 2;

// Scroll-bar colours, whatever the window's: black on light grey.
constexpr int scroll_bar_foreground = 0;
constexpr int scroll_bar_background = 7;

// Opens (or replaces) a button in the current window and draws it. bottom is
// used by kinds 4, 5 and 6, right by kinds 4, 5 and 7. Kinds 1..5 are not
// opened on a resizable window. An invalid kind or state prints a one-line
// message and ends the program.
void open_button(int id, int state, std::string_view label, int top, int left, int bottom,
                 int right, int kind);
// Erases and removes a button; id 0 closes every button of the current window.
void close_button(int id);
void draw_button(int id);
// Takes the state where the kind allows it, then redraws.
void set_button_state(int id, int state);
// Swaps states 1 and 2, then redraws.
void toggle_button(int id);
// The button's state; 0 for an id the current window does not have.
int16 get_button_state(int id);
// The track length N of a scroll bar; 0 for other kinds and unknown ids.
int16 scroll_bar_length(int id);

}  // namespace morvo
