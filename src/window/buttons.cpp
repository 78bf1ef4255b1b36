/*
 * Keeps the buttons, switches and scroll bars of text windows in one shared table and draws them
 * from it. Entries run from 1 to button_count, and index 0 from find_button means that there is no
 * such button. Positions are stored relative to the window's interior and turned into screen cells
 * only when drawing or erasing. open_button checks the state, erases an old button of the same id,
 * stores the entry and then calls draw_button, which looks it up again by id. The state is a look
 * for push buttons, off or on for switches, and the thumb's position for scroll bars.
 */
#include "window/buttons.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "mouse/mouse.h"
#include "window/window_frames.h"
#include "window/window_tables.h"

namespace morvo {

namespace {

constexpr char option_on_mark = '\x04';  // small diamond
constexpr char thumb_char = '\xDB';      // full block
constexpr char track_char = '\xB0';      // light shade
constexpr char arrow_up = '\x18';
constexpr char arrow_down = '\x19';
constexpr char arrow_right = '\x1A';
constexpr char arrow_left = '\x1B';
// A label's look adds "< " and " >", or "[ ] ", to its trimmed length.
constexpr int label_decoration = 4;

bool has_window() {
  return current_window >= 1 && current_window <= max_windows;
}

bool is_scroll_bar(int kind) {
  return kind == button_vertical_scroll_bar || kind == button_horizontal_scroll_bar;
}

// The cells between the two arrows, which is also the highest thumb position: top 1 and bottom 10
// give 8. A bar with no room between its arrows gives 0 or less, so callers must cope with that.
int track_length(const ButtonRecord& b) {
  if (b.kind == button_vertical_scroll_bar) {
    return b.bottom - b.top - 1;
  }
  if (b.kind == button_horizontal_scroll_bar) {
    return b.right - b.left - 1;
  }
  return 0;
}

bool state_allowed(int kind, int state) {
  switch (kind) {
    case button_push:
      return state >= push_normal && state <= push_pressed;
    case button_check_box:
    case button_option:
      return state >= switch_off && state <= switch_on;
    default:
      // Press areas and scroll bars take any state; only the kind itself is checked here.
      return kind >= button_press_area && kind <= button_horizontal_scroll_bar;
  }
}

// Does not return: the message goes to the screen and also to end_program.
[[noreturn]] void refuse_button(int id, int kind, int state) {
  const Text message = "Invalid button " + std::to_string(id) + ": kind " + std::to_string(kind) +
                       " with state " + std::to_string(state) + ".  Cannot function!";
  print_line(message);
  end_program(pc::exit_failure, message);
}

// Both coordinates count from 1, hence the - 1: a button at top 1 in a window whose top is 5 lies
// on screen row 5.
int screen_row(const ButtonRecord& b) {
  return window_table[b.window].top + b.top - 1;
}
int screen_column(const ButtonRecord& b) {
  return window_table[b.window].left + b.left - 1;
}

// The screen cell of a scroll bar's thumb at `position`.
void thumb_cell(const ButtonRecord& b, int position, int& row, int& column) {
  // Position 0 would be the first arrow, so position 1 is the first track cell.
  row = screen_row(b);
  column = screen_column(b);
  if (b.kind == button_vertical_scroll_bar) {
    row += position;
  } else {
    column += position;
  }
}

void print_cell(int row, int column, char c) {
  set_cursor(row, column);
  print_text(Text(1, c));
}

void draw_push_button(const ButtonRecord& b, const WindowRecord& w, const Text& label) {
  // Focus changes only the colour of the angle brackets; the text has the same cells as in the
  // other looks, so a redraw covers the old one completely.
  if (b.state == push_focused) {
    set_color(w.highlight_foreground, w.text_background);
    print_text("<");
    set_color(w.text_foreground, w.text_background);
    print_text(" " + label + " ");
    set_color(w.highlight_foreground, w.text_background);
    print_text(">");
    return;
  }
  if (b.state == push_pressed) {
    // Pressed is shown by swapping the text and background colours.
    set_color(w.text_background, w.text_foreground);
  } else {
    set_color(w.text_foreground, w.text_background);
  }
  print_text("< " + label + " >");
}

void draw_switch(const ButtonRecord& b, const WindowRecord& w, const Text& label) {
  const bool on = b.state == switch_on;
  set_color(w.text_foreground, w.text_background);
  if (b.kind == button_check_box) {
    print_text(Text(on ? "[X] " : "[ ] ") + label);
  } else {
    print_text("(" + Text(1, on ? option_on_mark : ' ') + ") " + label);
  }
}

void draw_vertical_bar(const ButtonRecord& b) {
  const int row = screen_row(b);
  const int column = screen_column(b);
  const int length = track_length(b);
  set_color(scroll_bar_foreground, scroll_bar_background);
  // The first arrow goes where draw_button left the cursor; the other cells set their own
  // position.
  print_text(Text(1, arrow_up));
  for (int i = 1; i <= length; ++i) {
    print_cell(row + i, column, i == b.state ? thumb_char : track_char);
  }
  print_cell(row + length + 1, column, arrow_down);
}

void draw_horizontal_bar(const ButtonRecord& b) {
  const int length = track_length(b);
  set_color(scroll_bar_foreground, scroll_bar_background);
  // The length is held at 0 or more because a negative count would turn into a huge string size.
  print_text(Text(1, arrow_left) + Text(std::max(length, 0), track_char) + Text(1, arrow_right));
  // A thumb outside the track would land on an arrow or beyond the bar.
  if (b.state >= 1 && b.state <= length) {
    print_cell(screen_row(b), screen_column(b) + b.state, thumb_char);
  }
}

// Moves a scroll bar's thumb cell by cell, leaving the rest of the bar alone.
void move_thumb(ButtonRecord& b, int position) {
  const int length = track_length(b);
  int row = 0;
  int column = 0;
  mouse_hide();
  set_color(scroll_bar_foreground, scroll_bar_background);
  // The old thumb is overwritten with track before the state changes, since its cell is worked out
  // from the old state. Going from 3 to 5 puts track at 3 and the thumb at 5.
  if (b.state >= 1 && b.state <= length) {
    thumb_cell(b, b.state, row, column);
    print_cell(row, column, track_char);
  }
  // The position is stored unclamped; one outside the track simply shows no thumb.
  b.state = static_cast<int16>(position);
  if (b.state >= 1 && b.state <= length) {
    thumb_cell(b, b.state, row, column);
    print_cell(row, column, thumb_char);
  }
  mouse_show();
}

void erase_button_at(int index) {
  const ButtonRecord& b = button_table[index];
  const WindowRecord& w = window_table[b.window];
  const int row = screen_row(b);
  const int column = screen_column(b);
  mouse_hide();
  // Uses the button's own window for place and colours, not the current one.
  set_color(w.frame_foreground, w.frame_background);
  switch (b.kind) {
    case button_push:
    case button_check_box:
    case button_option:
      set_cursor(row, column);
      print_text(spaces(text_length(trim_right(b.label)) + label_decoration));
      break;
    case button_vertical_scroll_bar:
      for (int r = row; r <= row + b.bottom - b.top; ++r) {
        print_cell(r, column, ' ');
      }
      break;
    case button_horizontal_scroll_bar:
      set_cursor(row, column);
      print_text(spaces(std::max(b.right - b.left + 1, 0)));
      break;
    // A press area has nothing on the screen to blank; only its entry goes.
    default:
      break;
  }
  mouse_show();
  // Must come last: b refers to this table slot, and the drawing above still reads it.
  remove_button_entry(index);
}

}  // namespace

void open_button(int id, int state, std::string_view label, int top, int left, int bottom,
                 int right, int kind) {
  if (!has_window()) {
    return;
  }
  // A resizable window takes only scroll bars; other kinds are dropped silently.
  if (window_is_resizable(current_window) && kind < button_vertical_scroll_bar) {
    return;
  }
  if (is_scroll_bar(kind)) {
    const int length = kind == button_vertical_scroll_bar ? bottom - top - 1 : right - left - 1;
    // The upper limit is applied last, so a track of length 0 gives state 0 and no thumb. With
    // length 8, state 0 becomes 1 and 12 becomes 8.
    state = std::min(std::max(state, 1), length);
  }
  if (!state_allowed(kind, state)) {
    refuse_button(id, kind, state);
  }
  // Only the button with this very id is replaced (id 0 must not take the
  // window's other buttons with it).
  if (const int16 old = find_button(id); old > 0) {
    erase_button_at(old);
  }
  // Tested after the erasure, so that replacing a button can free the slot it needs. A new button
  // that finds the table full is dropped silently.
  if (button_count >= max_buttons) {
    return;
  }
  ++button_count;
  button_table[button_count] = ButtonRecord{
      .id = static_cast<int16>(id),
      .window = current_window,
      .label = fixed_text(label, label_width),
      .state = static_cast<int16>(state),
      .top = static_cast<int16>(top),
      .left = static_cast<int16>(left),
      .bottom = static_cast<int16>(bottom),
      .right = static_cast<int16>(right),
      .kind = static_cast<int16>(kind),
  };
  draw_button(id);
}

void close_button(int id) {
  if (!has_window()) {
    return;
  }
  if (id == 0) {
    // Counting down keeps the indexes still to be visited clear of what a removal does to the
    // entries after it.
    for (int i = button_count; i >= 1; --i) {
      if (button_table[i].window == current_window) {
        erase_button_at(i);
      }
    }
    return;
  }
  if (const int16 index = find_button(id); index > 0) {
    erase_button_at(index);
  }
}

void draw_button(int id) {
  const int16 index = find_button(id);
  if (index == 0 || !has_window()) {
    return;
  }
  const ButtonRecord& b = button_table[index];
  const WindowRecord& w = window_table[current_window];
  const Text label = trim_right(b.label);
  // The drawing routines start printing at this cursor, so it has to be set before the switch.
  set_cursor(screen_row(b), screen_column(b));
  mouse_hide();
  switch (b.kind) {
    case button_push:
      draw_push_button(b, w, label);
      break;
    case button_check_box:
    case button_option:
      draw_switch(b, w, label);
      break;
    case button_vertical_scroll_bar:
      draw_vertical_bar(b);
      break;
    case button_horizontal_scroll_bar:
      draw_horizontal_bar(b);
      break;
    default:
      break;
  }
  mouse_show();
}

void set_button_state(int id, int state) {
  const int16 index = has_window() ? find_button(id) : 0;
  if (index > 0) {
    ButtonRecord& b = button_table[index];
    // Scroll bars skip state_allowed, since their state is a position; an unchanged one needs no
    // thumb move.
    if (is_scroll_bar(b.kind)) {
      if (state != b.state) {
        move_thumb(b, state);
      }
    } else if ((b.kind == button_push || b.kind == button_check_box || b.kind == button_option) &&
               state_allowed(b.kind, state)) {
      // A state outside the kind's range is ignored and the button is redrawn as it was.
      b.state = static_cast<int16>(state);
    }
  }
  draw_button(id);
}

void toggle_button(int id) {
  if (const int16 index = find_button(id); index > 0) {
    ButtonRecord& b = button_table[index];
    if (b.state == switch_off || b.state == switch_on) {
      // The sum less the current value gives the other of the two, so no branch is needed.
      b.state = static_cast<int16>(switch_off + switch_on - b.state);
    }
  }
  draw_button(id);
}

// For a scroll bar this is the thumb's position. An unknown id gives 0.
int16 get_button_state(int id) {
  const int16 index = find_button(id);
  return index > 0 ? button_table[index].state : int16{0};
}

// Gives 0 for an unknown id and for kinds that have no track.
int16 scroll_bar_length(int id) {
  const int16 index = find_button(id);
  return index > 0 ? static_cast<int16>(track_length(button_table[index])) : int16{0};
}

}  // namespace morvo
