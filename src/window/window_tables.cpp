/*
 * Holds the shared state of the window code: tables of windows, buttons and edit fields, the
 * stacking order and the saved screen images, with lookups and removals on them. Handles and table
 * positions count from 1, so a search returns 0 when it finds nothing. Button and field entries
 * stay packed at positions 1 to their count.
 */
#include "window/window_tables.h"

namespace morvo {

std::array<WindowRecord, max_windows + 1> window_table;
std::array<ButtonRecord, max_buttons + 1> button_table;
std::array<EditFieldRecord, max_edit_fields + 1> edit_field_table;
std::array<int16, max_windows + 1> window_stack;
std::array<std::array<ScreenBox, 3>, 12> saved_screens;
int16 current_window = 0;
int16 window_count = 0;
int16 button_count = 0;
int16 edit_field_count = 0;

namespace {

bool valid_handle(int handle) {
  return handle >= 1 && handle <= max_windows;
}

bool frame_holds(const WindowRecord& w, int row, int column) {
  // Widens the interior by one cell on all sides, so the frame counts as part of the window:
  // interior rows 4 to 20 match screen rows 3 to 21.
  return row >= w.top - 1 && row <= w.bottom + 1 && column >= w.left - 1 && column <= w.right + 1;
}

}  // namespace

void init_window_tables() {
  // No window is current yet; range tests from 1 to max_windows reject -1 just as they do 0.
  current_window = -1;
  window_count = 0;
  button_count = 0;
  edit_field_count = 0;
  for (int h = 1; h <= max_windows; ++h) {
    WindowRecord& w = window_table[h];
    w.handle = free_handle;
    w.top = w.left = w.bottom = w.right = 0;
    w.frame_foreground = w.frame_background = w.style = 0;
    w.title = fixed_text("", title_width);
    window_stack[h] = -1;
  }
  for (int i = 1; i <= max_buttons; ++i) {
    ButtonRecord& b = button_table[i];
    b = ButtonRecord{};
    b.id = -1;
    b.window = -1;
  }
  for (int i = 1; i <= max_edit_fields; ++i) {
    edit_field_table[i] = EditFieldRecord{};
  }
}

int16 get_current_window() {
  return current_window;
}

int16 free_window_handle() {
  for (int h = 1; h <= max_windows; ++h) {
    if (window_table[h].handle == free_handle) {
      return static_cast<int16>(h);
    }
  }
  return 0;
}

int16 window_width(int handle) {
  if (!valid_handle(handle) || window_table[handle].handle <= 0) {
    return 0;
  }
  const WindowRecord& w = window_table[handle];
  // Both edges belong to the interior: left 26 and right 54 give 29.
  return static_cast<int16>(w.right - w.left + 1);
}

int16 window_height(int handle) {
  if (!valid_handle(handle) || window_table[handle].handle <= 0) {
    return 0;
  }
  const WindowRecord& w = window_table[handle];
  return static_cast<int16>(w.bottom - w.top + 1);
}

int16 window_at(int row, int column) {
  // Searches from the top down, so where windows overlap the uppermost one wins.
  for (int n = window_count; n >= 1; --n) {
    const int16 handle = window_stack[n];
    if (valid_handle(handle) && frame_holds(window_table[handle], row, column)) {
      return handle;
    }
  }
  return 0;
}

int16 find_button(int id) {
  for (int i = 1; i <= button_count; ++i) {
    // Different windows may use the same id, so the window has to match too.
    if (button_table[i].id == id && button_table[i].window == current_window) {
      return static_cast<int16>(i);
    }
  }
  return 0;
}

int16 find_edit_field(int id) {
  for (int i = 1; i <= edit_field_count; ++i) {
    if (edit_field_table[i].id == id && edit_field_table[i].window == current_window) {
      return static_cast<int16>(i);
    }
  }
  return 0;
}

void remove_button_entry(int index) {
  if (index < 1 || index > button_count) {
    return;
  }
  // Closes the gap and keeps the order. Entries above index drop by one position, so positions
  // looked up earlier may no longer fit.
  for (int i = index; i < button_count; ++i) {
    button_table[i] = button_table[i + 1];
  }
  --button_count;
}

void remove_edit_field_entry(int index) {
  if (index < 1 || index > edit_field_count) {
    return;
  }
  for (int i = index; i < edit_field_count; ++i) {
    edit_field_table[i] = edit_field_table[i + 1];
  }
  --edit_field_count;
}

void reset_window_module() {
  window_table.fill(WindowRecord{});
  button_table.fill(ButtonRecord{});
  edit_field_table.fill(EditFieldRecord{});
  window_stack.fill(0);
  // Drops the saved images as well, which init_window_tables leaves alone.
  for (auto& row : saved_screens) {
    row.fill(ScreenBox{});
  }
  current_window = 0;
  window_count = 0;
  button_count = 0;
  edit_field_count = 0;
}

}  // namespace morvo
