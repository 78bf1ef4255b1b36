/*
 * Prints at the current window's own cursor, which is kept in interior coordinates and turned into
 * a screen position just before each print. window_print picks a helper by mode; the helper
 * measures the room left on the line, prints what fits and moves the window's cursor on, scrolling
 * once it passes the last row. The helpers index the current window's record unchecked, so the
 * public functions test for an open window first or call one that does.
 */
#include "window/window_text.h"

#include <algorithm>

#include "console/console.h"
#include "general/general.h"
#include "mouse/mouse.h"
#include "window/window_frames.h"
#include "window/window_tables.h"

namespace morvo {

namespace {

constexpr int separator_char = 196;  // for windows without a border
constexpr int no_fill = 0;

bool has_window() {
  return current_window >= 1 && current_window <= max_windows;
}

WindowRecord& current() {
  return window_table[current_window];
}

// Counts the cursor's own cell: width 20 with the cursor at column 18 leaves 3. A full line has
// its cursor at width + 1 and leaves 0.
int room_on_line() {
  return std::max(0, window_width(current_window) - current().cursor_column + 1);
}

void place_cursor() {
  const WindowRecord& w = current();
  set_cursor(w.top + w.cursor_row - 1, w.left + w.cursor_column - 1);
}

void print_in_window(std::string_view text) {
  const WindowRecord& w = current();
  mouse_hide();
  set_color(w.text_foreground, w.text_background);
  print_text(text);
  mouse_show();
}

// Scrolls by one line, then puts the cursor back on the last row: in a window 5 rows high, row 5
// becomes 6, then 5 again.
void end_line() {
  WindowRecord& w = current();
  ++w.cursor_row;
  w.cursor_column = 1;
  const int height = window_height(current_window);
  if (w.cursor_row > height) {
    scroll_window(1);
    w.cursor_row = static_cast<int16>(height);
  }
}

void stay_after(int length) {
  WindowRecord& w = current();
  const int width = window_width(current_window);
  // Stops at width + 1, the mark of a full line, so that the next print finds no room there.
  w.cursor_column = static_cast<int16>(std::min(w.cursor_column + length, width + 1));
}

// Ends the line for positive modes, stays after the text for negative ones.
void finish(int mode, int length) {
  if (mode > 0) {
    end_line();
  } else {
    stay_after(length);
  }
}

void print_cut(int mode, std::string_view text) {
  const int room = room_on_line();
  place_cursor();
  print_in_window(left_text(text, room));
  finish(mode, text_length(text));
}

// Full lines end with end_line whatever the mode; its sign counts for the last piece alone. An
// empty text leaves the cursor alone, while print_cut would still end the line in a positive mode.
void print_wrapped(int mode, std::string_view text) {
  Text rest(text);
  while (!rest.empty()) {
    const int room = room_on_line();
    place_cursor();
    print_in_window(left_text(rest, room));
    if (text_length(rest) > room) {
      // With room 0 nothing was printed, so the whole rest is kept for the next line.
      rest = mid_text(rest, room + 1);
      end_line();
    } else {
      finish(mode, text_length(rest));
      rest.clear();
    }
  }
}

// The cut for a line of `room` cells: just after the last blank among the
// first `room` characters, or at `room` when there is none.
int word_break(std::string_view rest, int room) {
  // Needs at least `room` characters in rest. "one two" with room 6 has its last blank at 4, so
  // the cut is 4.
  for (int j = room; j >= 1; --j) {
    if (rest[j - 1] == ' ') {
      return j;
    }
  }
  return room;
}

void print_word_wrapped(int mode, std::string_view text) {
  Text rest(text);
  while (!rest.empty()) {
    const int room = room_on_line();
    place_cursor();
    if (text_length(rest) > room) {
      const int cut = word_break(rest, room);
      print_in_window(left_text(rest, cut));
      // Drops blanks that would open the next line. If nothing else was left, the loop stops with
      // the line ended, even in a staying mode.
      rest = trim_left(mid_text(rest, cut + 1));
      end_line();
    } else {
      print_in_window(rest);
      finish(mode, text_length(rest));
      rest.clear();
    }
  }
}

void print_centred(std::string_view text) {
  const WindowRecord& w = current();
  const int width = window_width(current_window);
  const int length = text_length(text);
  const int row = w.top + w.cursor_row - 1;
  if (length < width) {
    // Width 20 and length 6 give 10 - 3 = 7 as the starting column. The cursor's column plays no
    // part, only its row.
    const int half_room = (width + 1) / 2;
    // Rounding half the length to even puts a text one cell shorter than a
    // width divisible by four on the left frame column; keep it inside.
    const int column = std::max(half_room - round_to_int(length / 2.0), 1);
    set_cursor(row, w.left - 1 + column);
    print_in_window(text);
  } else {
    set_cursor(row, w.left);
    print_in_window(left_text(text, width));
  }
  end_line();
}

}  // namespace

void window_print(int mode, std::string_view text) {
  if (!has_window()) {
    return;
  }
  switch (mode) {
    case print_mode_cut:
    case -print_mode_cut:
      print_cut(mode, text);
      break;
    case print_mode_wrap:
    case -print_mode_wrap:
      print_wrapped(mode, text);
      break;
    case print_mode_word_wrap:
    case -print_mode_word_wrap:
      print_word_wrapped(mode, text);
      break;
    case print_mode_centred:
      print_centred(text);
      break;
    default:
      break;
  }
}

void set_window_cursor(int row, int column) {
  if (!has_window()) {
    return;
  }
  current().cursor_row = static_cast<int16>(row);
  current().cursor_column = static_cast<int16>(column);
}

void set_window_colors(int foreground, int background) {
  if (!has_window()) {
    return;
  }
  current().text_foreground = static_cast<int16>(foreground);
  current().text_background = static_cast<int16>(background);
}

void clear_window() {
  scroll_window(0);
}

void scroll_window(int lines) {
  if (!has_window()) {
    return;
  }
  const WindowRecord& w = current();
  int top = w.top;
  int left = w.left;
  int bottom = w.bottom;
  int right = w.right;
  mouse_hide();
  // Blanked cells take the frame's background, not the text background that set_window_colors
  // changes.
  scroll_area(top, left, bottom, right, lines, w.frame_background);
  mouse_show();
}

void draw_window_separator(int row) {
  if (!has_window() || row < 1 || row > window_height(current_window)) {
    return;
  }
  const WindowRecord& w = current();
  const int width = window_width(current_window);
  // Starts on the left frame column and runs width + 2 cells, so both ends replace frame cells.
  set_cursor(w.top + row - 1, w.left - 1);
  set_color(w.frame_foreground, w.frame_background);
  mouse_hide();
  const Text style = frame_style_text(w.style);
  const char line = style[style_separator_line_position - 1];
  if (line != ' ') {
    print_text(Text(1, style[style_separator_left_position - 1]) + Text(width, line) +
               Text(1, style[style_separator_right_position - 1]));
  } else {
    print_text(repeat_char(width + 2, separator_char));
  }
  mouse_show();
}

void draw_window_box(int top, int left, int bottom, int right) {
  if (!has_window()) {
    return;
  }
  const WindowRecord& w = current();
  // Interior row 1 is screen row w.top, hence the - 1 in each sum.
  draw_box(top + w.top - 1, left + w.left - 1, bottom + w.top - 1, right + w.left - 1,
           w.frame_foreground, w.frame_background, single_border, no_fill);
}

}  // namespace morvo
