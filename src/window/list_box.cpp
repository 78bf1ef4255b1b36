/*
 * Runs a modal list picker: it opens its own window, then loops over run_dialog and handle_event
 * until a choice or a cancel ends it. The state is a ListState holding the first shown item and
 * the selected line, both counted from 1; the key and click handlers change these and redraw. The
 * scroll bar and the three press areas are opened as buttons, so button_clicked turns their ids
 * into moves on the same state. The window is closed after the loop, whichever way it ended.
 */
#include "window/list_box.h"

#include <algorithm>

#include "window/buttons.h"
#include "window/dialog_loop.h"
#include "window/window_frames.h"
#include "window/window_tables.h"
#include "window/window_text.h"

namespace morvo {
namespace {

// Everything in the layout follows from the list width.
constexpr int list_width = 14;
constexpr int item_width = list_width + 1;
constexpr int visible_lines = 12;
constexpr int thumb_positions = 10;

// The window's interior, near the middle of the 80-column screen.
constexpr int screen_middle = 40;
constexpr int margin_width = 14;  // columns around the list
constexpr int box_top = 4;
constexpr int box_bottom = 20;
// With the widths above this gives columns 26 to 54, an interior of 29 columns centred on column
// 40.
constexpr int box_left = screen_middle - (list_width + margin_width) / 2;
constexpr int box_right = box_left + list_width + margin_width;

constexpr int frame_top = 1;  // the inner box, in the window
constexpr int frame_left = 6;
constexpr int frame_bottom = 14;
// Column 24, which leaves columns 8 to 22 for the 15 item columns and also carries the scroll bar.
constexpr int frame_right = list_width + 10;
constexpr int first_line_row = frame_top + 1;
// Rows 2 to 13 make exactly visible_lines rows; changing one without the other breaks the drawing
// and the line clicks.
constexpr int last_line_row = frame_bottom - 1;
constexpr int line_column = frame_left + 2;
constexpr int button_row = 16;
constexpr int cancel_column = list_width + 1;

constexpr int16 scroll_bar_id = 1;
constexpr int16 ok_id = 2;
constexpr int16 cancel_id = 3;
constexpr int16 line_up_area_id = 4;
constexpr int16 lines_area_id = 5;
constexpr int16 line_down_area_id = 6;
constexpr int16 list_focus = 0;  // no button has the focus

constexpr int box_foreground = 0;
constexpr int box_background = 7;
constexpr int box_highlight = 15;
constexpr int selected_foreground = 7;
constexpr int selected_background = 0;
constexpr int single_line_border = 1;

// Scroll position and selection of the box. The handlers keep line within 1 to visible_lines and
// first + line - 1 within 1 to count, so the selected item can be used as a table index without
// further checks.
struct ListState {
  std::span<const Text> items;
  int count = 0;
  int first = 1;
  int line = 1;
  int16 focus = ok_id;
};

int selected_item(const ListState& s) {
  return s.first + s.line - 1;
}

void draw_list(const ListState& s) {
  // A list shorter than 12 lines stops at count, leaving the lower rows untouched.
  const int last = std::min(s.first + visible_lines - 1, s.count);
  for (int i = s.first; i <= last; ++i) {
    if (i == selected_item(s)) {
      set_window_colors(selected_foreground, selected_background);
    } else {
      set_window_colors(box_foreground, box_background);
    }
    set_window_cursor(i - s.first + first_line_row, line_column);
    // Blanks are added before the cut so that a short text wipes out a longer one drawn there
    // before.
    window_print(-print_mode_cut, left_text(s.items[i] + spaces(item_width), item_width));
  }
  set_window_colors(box_foreground, box_background);
}

void set_thumb(const ListState& s) {
  int position = 1;
  if (s.first != 1 || s.line != 1) {
    // Scales the item number to the 10 thumb positions: item 15 of 30 gives 5, while item 2 of 100
    // rounds to 0 and is clamped to 1.
    position = round_to_int(static_cast<double>(selected_item(s)) * thumb_positions / s.count);
    position = std::clamp(position, 1, thumb_positions);
  }
  set_button_state(scroll_bar_id, position);
}

void show_selection(const ListState& s) {
  draw_list(s);
  set_thumb(s);
}

void show_if_moved(const ListState& s, int before) {
  if (selected_item(s) != before) show_selection(s);
}

void line_up(ListState& s) {
  const int before = selected_item(s);
  // Stepping above the top line scrolls by one item instead; at the first item both values fall
  // back to 1, so nothing is redrawn.
  if (--s.line == 0) {
    s.line = 1;
    s.first = std::max(s.first - 1, 1);
  }
  show_if_moved(s, before);
}

void line_down(ListState& s) {
  const int before = selected_item(s);
  if (s.count > visible_lines) {
    if (++s.line == visible_lines + 1) {
      s.line = visible_lines;
      ++s.first;
      if (selected_item(s) > s.count) --s.first;
    }
  } else if (s.line + 1 <= s.count) {
    ++s.line;
  }
  show_if_moved(s, before);
}

void page_up(ListState& s) {
  const int before = selected_item(s);
  s.first -= visible_lines;
  if (s.first < 1) {
    s.first = 1;
    s.line = 1;
  }
  show_if_moved(s, before);
}

void page_down(ListState& s) {
  const int before = selected_item(s);
  if (s.count > visible_lines) {
    s.first += visible_lines;
    if (s.first + visible_lines > s.count) {
      s.first = s.count - visible_lines + 1;
      s.line = visible_lines;
    }
  } else {
    s.line = s.count;
  }
  show_if_moved(s, before);
}

// Position 1 is the first item, 10 the last, the others their share of the
// list, halves to even.
void jump_to(ListState& s, int position) {
  int target = s.count;
  if (position == 1) {
    target = 1;
  } else if (position != thumb_positions) {
    target = round_to_int(static_cast<double>(s.count) * position / thumb_positions);
  }
  target = std::clamp(target, 1, s.count);
  s.line = target - s.first + 1;
  if (s.line <= 0) {
    s.first = target;
    s.line = 1;
  }
  if (s.line > visible_lines) {
    s.line = visible_lines;
    s.first = target - visible_lines + 1;
  }
  show_selection(s);
}

void select_line(ListState& s, int line) {
  // A click on an empty row of a short list picks its last item; a list of 12 or more fills the
  // rows.
  s.line = std::min(line, s.count);
  show_selection(s);
}

void scroll_bar_clicked(ListState& s) {
  const int16 position = dialog_event(event_scroll_position);
  if (position == scroll_first_cell) {
    line_up(s);
  } else if (position == scroll_last_cell) {
    line_down(s);
  } else {
    jump_to(s, position);
  }
}

// "OK" opens focused and "Cancel" normal, so flipping both together keeps a single one of them
// looking focused.
void swap_button_looks() {
  toggle_button(ok_id);
  toggle_button(cancel_id);
}

// Tab goes "OK", "Cancel", list, "OK"; "OK" keeps the focused look while the
// list has the focus, so only the moves touching "Cancel" redraw.
void tab_forward(ListState& s) {
  if (s.focus == list_focus) {
    s.focus = ok_id;
  } else if (s.focus == ok_id) {
    s.focus = cancel_id;
    swap_button_looks();
  } else {
    s.focus = list_focus;
    swap_button_looks();
  }
}

void tab_back(ListState& s) {
  if (s.focus == list_focus) {
    s.focus = cancel_id;
    swap_button_looks();
  } else if (s.focus == cancel_id) {
    s.focus = ok_id;
    swap_button_looks();
  } else {
    s.focus = list_focus;
  }
}

// Returns true with the result set when the click ends the box.
bool button_clicked(ListState& s, int16& result) {
  switch (dialog_event(event_button_id)) {
    case scroll_bar_id:
      scroll_bar_clicked(s);
      return false;
    case ok_id:
      result = static_cast<int16>(selected_item(s));
      return true;
    case cancel_id:
      result = 0;
      return true;
    case line_up_area_id:
      line_up(s);
      return false;
    case lines_area_id:
      select_line(s, dialog_event(event_row));
      return false;
    case line_down_area_id:
      line_down(s);
      return false;
    default:
      return false;
  }
}

// Acts on one event; returns true with the result set when the box ends.
bool handle_event(ListState& s, int16 kind, int16& result) {
  switch (kind) {
    case event_button:
      return button_clicked(s, result);
    case event_enter:
    case event_space:
      // List focus counts as "OK" here, so Enter on the highlighted item accepts it.
      result = s.focus == cancel_id ? int16{0} : static_cast<int16>(selected_item(s));
      return true;
    case event_escape:
      result = 0;
      return true;
    case event_tab:
      tab_forward(s);
      return false;
    case event_back_tab:
      tab_back(s);
      return false;
    case event_up:
    case event_left:
      // Arrows move the selection just while the list has the focus, which starts on "OK"; Home,
      // End and the page keys work under any focus.
      if (s.focus == list_focus) line_up(s);
      return false;
    case event_down:
    case event_right:
      if (s.focus == list_focus) line_down(s);
      return false;
    case event_home:
      jump_to(s, 1);
      return false;
    case event_end:
      jump_to(s, thumb_positions);
      return false;
    case event_page_up:
      page_up(s);
      return false;
    case event_page_down:
      page_down(s);
      return false;
    default:
      return false;
  }
}

void open_list_buttons() {
  open_button(scroll_bar_id, 1, "", first_line_row, frame_right, last_line_row, 0,
              button_vertical_scroll_bar);
  open_button(ok_id, push_focused, "OK", button_row, frame_left, 0, 0, button_push);
  open_button(cancel_id, push_normal, "Cancel", button_row, cancel_column, 0, 0, button_push);
  // The areas on the frame's top and bottom lines move the selection by one line, and the area
  // between them selects a line directly.
  open_button(line_up_area_id, 0, "", frame_top, line_column, frame_top, line_column + list_width,
              button_press_area);
  open_button(lines_area_id, 0, "", first_line_row, frame_left + 1, last_line_row, frame_right - 1,
              button_press_area);
  open_button(line_down_area_id, 0, "", frame_bottom, line_column, frame_bottom,
              line_column + list_width, button_press_area);
}

}  // namespace

int16 run_list_box(std::span<const Text> items, int count) {
  // Entry 0 of the table is not used, so it holds at most size - 1 items.
  const int available = items.empty() ? 0 : static_cast<int>(items.size()) - 1;
  count = std::min(count, available);
  // Must come before any drawing or scaling: set_thumb divides by count, and jump_to clamps to the
  // range 1 to count.
  if (count < 1) return 0;
  // A free handle, and only this window closed at the end: the windows a
  // caller has open stay as they were.
  const int16 handle = free_window_handle();
  if (handle == 0) return 0;

  open_window(handle, box_top, box_left, box_bottom, box_right, box_foreground, box_background,
              box_foreground, box_background, box_highlight, 0, 0, 0, 1, single_line_border, "");
  draw_window_box(frame_top, frame_left, frame_bottom, frame_right);
  open_list_buttons();
  ListState s{items, count};
  draw_list(s);

  int16 result = 0;
  while (true) {
    run_dialog(s.focus, 0);
    // Takes the event's kind first; the handlers then read details such as the button id and the
    // row through further dialog_event calls.
    if (handle_event(s, dialog_event(take_event), result)) break;
  }
  close_window(handle);
  return result;
}

}  // namespace morvo
