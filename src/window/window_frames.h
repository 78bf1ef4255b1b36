// Window frames: opening, stacking, raising and closing windows over whatever
// lies on the screen, giving it back cell for cell when they go. Only the
// current (topmost) window casts a shadow.
#pragma once

#include <string_view>

#include "console/text.h"

namespace morvo {

constexpr int16 no_style = 99;  // a window without flags or border
constexpr int frame_style_length = 14;

// Positions in a frame-style text.
constexpr int style_close_box_position = 1;
constexpr int style_drag_bar_position = 2;
constexpr int style_resize_position = 9;
constexpr int style_separator_left_position = 10;
constexpr int style_separator_line_position = 11;
constexpr int style_separator_right_position = 12;
constexpr int style_shadow_position = 13;
constexpr int style_title_position = 14;

// The marks a frame-style text may carry.
constexpr char close_box_mark = '=';
constexpr char drag_bar_mark = '\xB0';  // light shade
constexpr char resize_mark = '+';
constexpr char shadow_mark = 'S';
constexpr char title_mark = 'T';

constexpr int shadow_attribute = 8;  // dark grey on black

// 1 movable + 2 close box + 4 resizable + 8 single or 16 double border; 0
// becomes 99; negated for a modal window.
int16 frame_style_number(int movable, int close_box, int resizable, int modal, int border);
// The 14-character frame-style text of a style number (its absolute value):
// nine border characters, the separator's three, then "ST".
Text frame_style_text(int style);
// The frame-style text of an open window; blanks for a free entry.
Text window_style_text(int handle);
// True when the window's style text carries the resize mark.
bool window_is_resizable(int handle);

// Opens window `handle` (1..10) with the given interior on rows 3..24 and
// columns 2..79 and makes it current; an open handle is closed first. The
// flags are true when non-zero; border 0 none, 1 single, 2 double; the title
// is kept to 15 characters. Out-of-area coordinates do nothing at all.
void open_window(int handle, int top, int left, int bottom, int right, int text_foreground,
                 int text_background, int frame_foreground, int frame_background,
                 int highlight_foreground, int movable, int close_box, int resizable, int modal,
                 int border, std::string_view title);
// Closes one window with its buttons and edit fields; 0 closes all, top first.
void close_window(int handle);
// Brings an open, covered window to the top and makes it current.
void raise_window(int handle);

// Draws the window's frame with its interior cleared in the frame colours,
// hiding the mouse pointer around it. Reusable by the code that moves
// windows; open_window draws the frame through it.
void draw_window_frame(int handle);
// The current window's title, centred on its top frame line.
void draw_window_title();
// The current window's shadow: saves the strips, then darkens them.
void draw_shadow();
// Puts the current window's saved shadow strips back.
void remove_shadow();

// Save and restore of a window's frame rectangle: the under image holds what
// lies beneath it, the window image the window itself. Free handles do
// nothing.
void save_under_window(int handle);
void restore_under_window(int handle);
void save_window_image(int handle);
void restore_window_image(int handle);

}  // namespace morvo
