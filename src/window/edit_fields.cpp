/*
 * Keeps single-line input strips as records in edit_field_table, at positions 1 to
 * edit_field_count, and paints them on the console. Lookup goes by id within the current window,
 * while drawing and erasing go by table position, which changes when a lower entry is removed. The
 * text is held in a fixed-length form with an end character, so opening and reading a field run it
 * through edit_field_content.
 */
#include "window/edit_fields.h"

#include <algorithm>

#include "console/console.h"
#include "mouse/mouse.h"
#include "window/window_frames.h"
#include "window/window_tables.h"

namespace morvo {

namespace {

constexpr std::string_view resizable_message =
    "EditField cannot be opened on a window that can be re-sized!";

bool has_window() {
  return current_window >= 1 && current_window <= max_windows;
}

void move_to_field(const EditFieldRecord& f) {
  const WindowRecord& w = window_table[f.window];
  // Row 1, column 1 of a field is the first interior cell, hence the minus 1: row 3 in a window
  // with top 4 lands on screen row 6.
  set_cursor(w.top + f.row - 1, w.left + f.column - 1);
}

void erase_edit_field_at(int index) {
  const EditFieldRecord& f = edit_field_table[index];
  const WindowRecord& w = window_table[f.window];
  move_to_field(f);
  set_color(w.frame_foreground, w.frame_background);
  mouse_hide();
  print_text(spaces(std::max<int>(f.width, 0)));
  mouse_show();
  // Removal comes last because f refers into the table: once later entries shift down, it would
  // name the next field.
  remove_edit_field_entry(index);
}

}  // namespace

Text edit_field_content(std::string_view stored) {
  const auto end = stored.find(edit_text_end);
  return Text(end == std::string_view::npos ? stored : stored.substr(0, end));
}

Text edit_field_stored_text(std::string_view content) {
  return fixed_text(Text(content) + edit_text_end, edit_text_width);
}

void draw_edit_field(int index, std::string_view text, int first_visible) {
  if (index < 1 || index > edit_field_count) {
    return;
  }
  const EditFieldRecord& f = edit_field_table[index];
  const int width = std::max<int>(f.width, 0);
  mouse_hide();
  set_color(f.foreground, f.background);
  move_to_field(f);
  // Padding by the full width before cutting fills the strip even near the end of the text: "abc"
  // from position 2 with width 5 gives "bc" and three blanks.
  print_text(mid_text(Text(text) + spaces(width), std::max(first_visible, 1), width));
  mouse_show();
}

void open_edit_field(int id, std::string_view text, int row, int column, int foreground,
                     int background, int width, int max_length) {
  if (!has_window()) {
    return;
  }
  if (window_is_resizable(current_window)) {
    mouse_hide();
    print_line(resizable_message);
    mouse_show();
    return;
  }
  // Only the field with this very id is replaced (id 0 must not take the
  // window's other fields with it).
  if (const int16 old = find_edit_field(id); old > 0) {
    // Erasing the old field before the capacity check frees its slot, so replacing works even in a
    // full table.
    erase_edit_field_at(old);
  }
  if (edit_field_count >= max_edit_fields) {
    return;
  }
  const WindowRecord& w = window_table[current_window];
  if (foreground == 0 && background == 0) {
    foreground = w.frame_foreground;
    background = w.frame_background;
  }
  ++edit_field_count;
  edit_field_table[edit_field_count] = EditFieldRecord{
      .id = static_cast<int16>(id),
      .window = current_window,
      .text = edit_field_stored_text(text),
      .foreground = static_cast<int16>(foreground),
      .background = static_cast<int16>(background),
      .row = static_cast<int16>(row),
      .column = static_cast<int16>(column),
      .width = static_cast<int16>(width),
      .max_length = static_cast<int16>(max_length),
  };
  draw_edit_field(edit_field_count, edit_field_content(edit_field_table[edit_field_count].text), 1);
}

Text get_edit_field_text(int id) {
  const int16 index = find_edit_field(id);
  return index > 0 ? edit_field_content(edit_field_table[index].text) : Text();
}

void close_edit_field(int id) {
  if (!has_window()) {
    return;
  }
  if (id == 0) {
    // Counts down because a removal moves later entries one place lower; those have been checked
    // already, so none is skipped.
    for (int i = edit_field_count; i >= 1; --i) {
      if (edit_field_table[i].window == current_window) {
        erase_edit_field_at(i);
      }
    }
    return;
  }
  if (const int16 index = find_edit_field(id); index > 0) {
    erase_edit_field_at(index);
  }
}

}  // namespace morvo
