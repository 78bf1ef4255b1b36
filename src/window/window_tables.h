// The window manager's state: one record per window, button and edit field in
// fixed tables that live for the whole run, the stack of open windows from
// bottom to top, and the saved screen images. Positions inside a window are
// interior coordinates: row 1, column 1 is the first cell inside the frame.
#pragma once

#include <array>

#include "console/rect.h"
#include "console/text.h"

namespace morvo {

constexpr int max_windows = 10;
constexpr int max_buttons = 50;
constexpr int max_edit_fields = 20;

constexpr int title_width = 15;
constexpr int label_width = 30;
constexpr int edit_text_width = 255;

// The handle of a free window entry after init_window_tables.
constexpr int16 free_handle = -1;

// Button kinds.
constexpr int16 button_push = 1;
constexpr int16 button_check_box = 2;
constexpr int16 button_option = 3;
constexpr int16 button_press_area = 4;
constexpr int16 button_release_area = 5;
constexpr int16 button_vertical_scroll_bar = 6;
constexpr int16 button_horizontal_scroll_bar = 7;

// Columns of saved_screens: entry (h, under_image) holds what lay beneath
// window h's frame, (h, window_image) the window itself while it is taken off
// the screen. Row shadow_images holds the current window's shadow strips.
constexpr int under_image = 1;
constexpr int window_image = 2;
constexpr int shadow_images = 11;
constexpr int shadow_right_strip = 1;
constexpr int shadow_bottom_strip = 2;

// Default-constructed records are the power-on state: zeros and blank texts
// of the full width. init_window_tables then marks the entries free.
struct WindowRecord {
  int16 handle = 0;  // own index while open, -1 while free
  int16 top = 0;     // interior; the frame lies one cell outside
  int16 left = 0;
  int16 bottom = 0;
  int16 right = 0;
  int16 cursor_row = 0;  // text cursor, 1-based inside the interior
  int16 cursor_column = 0;
  int16 highlight_foreground = 0;
  int16 text_foreground = 0;
  int16 text_background = 0;
  int16 frame_foreground = 0;
  int16 frame_background = 0;  // also the interior's clear colour
  int16 style = 0;             // frame-style number, negative when modal
  Text title = Text(title_width, ' ');
};

struct ButtonRecord {
  int16 id = 0;
  int16 window = 0;
  Text label = Text(label_width, ' ');
  int16 state = 0;
  int16 top = 0;
  int16 left = 0;
  int16 bottom = 0;
  int16 right = 0;
  int16 kind = 0;
};

struct EditFieldRecord {
  int16 id = 0;
  int16 window = 0;
  Text text = Text(edit_text_width, ' ');  // content, character 0, blanks
  int16 foreground = 0;
  int16 background = 0;
  int16 row = 0;
  int16 column = 0;
  int16 width = 0;
  int16 max_length = 0;
};

// Entry 0 of every table is never used.
extern std::array<WindowRecord, max_windows + 1> window_table;
extern std::array<ButtonRecord, max_buttons + 1> button_table;
extern std::array<EditFieldRecord, max_edit_fields + 1> edit_field_table;
extern std::array<int16, max_windows + 1> window_stack;
extern std::array<std::array<ScreenBox, 3>, 12> saved_screens;
extern int16 current_window;  // 0 or less: no window open
extern int16 window_count;
extern int16 button_count;
extern int16 edit_field_count;

void init_window_tables();
int16 get_current_window();
// Lowest free handle 1..10, or 0 when all are in use.
int16 free_window_handle();
// Interior size of an open window, 0 for a free entry.
int16 window_width(int handle);
int16 window_height(int handle);
// Topmost open window whose frame rectangle holds the cell (its shadow does
// not count), or 0.
int16 window_at(int row, int column);
// Index of the current window's button / edit field with this id, or 0.
int16 find_button(int id);
int16 find_edit_field(int id);
// Remove one live entry, moving the later ones down one place.
void remove_button_entry(int index);
void remove_edit_field_entry(int index);

// All tables, stack, images and counters back to their power-on state
// (everything zeroed and empty, as before init_window_tables).
void reset_window_module();

}  // namespace morvo
