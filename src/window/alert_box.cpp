/*
 * Puts up a modal alert and turns the user's key or click into a button number. show_alert settles
 * the labels and tests position, free handle and size first, so each refusal returns 0 before
 * anything is drawn. It then opens the window, prints the message, lays out the buttons and leaves
 * the wait to run_alert, which repeats run_dialog until a choice is made. The numbers 1..n serve
 * as label index, button id and return value alike, so these must stay in step.
 */
#include "window/alert_box.h"

#include <array>

#include "window/buttons.h"
#include "window/dialog_loop.h"
#include "window/window_frames.h"
#include "window/window_tables.h"
#include "window/window_text.h"

namespace morvo {
namespace {

constexpr int max_alert_buttons = 3;
constexpr int min_alert_top = 3;
constexpr int min_alert_left = 2;
constexpr int max_alert_bottom = 24;
constexpr int max_alert_right = 79;
constexpr int min_alert_height = 3;  // message, separator, buttons
// Room a label needs besides its own length: the push button's four cells
// and a margin of three.
constexpr int button_room = 7;
constexpr int layout_margin = 3;
constexpr int push_button_frame = 4;  // "< " and " >"

constexpr int alert_text_foreground = 0;
constexpr int alert_text_background = 7;
constexpr int alert_frame_foreground = 0;
constexpr int alert_frame_background = 7;
constexpr int alert_highlight_foreground = 15;
constexpr int single_line_border = 1;

constexpr char line_separator = '|';
constexpr std::string_view default_label = "OK";
constexpr std::string_view cancel_label = "CANCEL";

using Labels = std::array<std::string_view, max_alert_buttons + 1>;  // entry 0 unused

// The limits hold for the interior; the border takes one more cell on each side, so bottom 24 puts
// it on row 25.
bool frame_fits(int top, int left, int bottom, int right) {
  return top >= min_alert_top && left >= min_alert_left && bottom <= max_alert_bottom &&
         right <= max_alert_right;
}

// Buttons are always 1..n without a gap: an empty label drops every later one.
int count_buttons(Labels& labels) {
  if (labels[1].empty()) labels = {"", default_label, "", ""};
  int n = 1;
  while (n < max_alert_buttons && !labels[n + 1].empty()) ++n;
  // With "Yes", "", "No" the count stops at 1 and "No" is blanked here.
  for (int i = n + 1; i <= max_alert_buttons; ++i) labels[i] = "";
  return n;
}

// "OK" and "CANCEL" need 3 + 9 + 13 = 25 columns. A width that passes leaves open_alert_buttons a
// gap of at least 3.
int width_needed(const Labels& labels, int n) {
  int needed = layout_margin;
  for (int i = 1; i <= n; ++i) needed += text_length(labels[i]) + button_room;
  return needed;
}

void print_message(int mode, std::string_view text) {
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = text.find(line_separator, start);
    // Without a further bar the count is huge and substr cuts it to the rest; an empty text still
    // prints one empty line.
    window_print(mode, text.substr(start, bar - start));
    if (bar == std::string_view::npos) return;
    start = bar + 1;
  }
}

// Equal gaps before the first button and between neighbours; the remainder
// stays at the right.
void open_alert_buttons(const Labels& labels, int n, int width, int row) {
  int total = 0;
  for (int i = 1; i <= n; ++i) total += text_length(labels[i]) + push_button_frame;
  // Width 30 with "OK" and "CANCEL": total 16, gap 14 / 3 = 4, columns 5 and 15, and 6 cells stay
  // free at the right.
  const int gap = (width - total) / (n + 1);
  int column = gap + 1;
  for (int i = 1; i <= n; ++i) {
    open_button(i, i == 1 ? push_focused : push_normal, labels[i], row, column, 0, 0, button_push);
    column += text_length(labels[i]) + push_button_frame + gap;
  }
}

int16 escape_result(const Labels& labels, int n) {
  int16 result = 0;
  for (int i = 1; i <= n; ++i) {
    // Case is ignored, and the last match wins.
    if (upper_case(labels[i]) == cancel_label) result = static_cast<int16>(i);
  }
  return result;
}

void move_focus(int16& selected, int16 next) {
  // Old button first: with a single button both are the same one, and it must end focused.
  set_button_state(selected, push_normal);
  selected = next;
  set_button_state(selected, push_focused);
}

int16 run_alert(const Labels& labels, int n) {
  int16 selected = 1;
  while (true) {
    run_dialog(selected, 0);
    switch (dialog_event(take_event)) {
      case event_button:
        return dialog_event(event_button_id);
      case event_enter:
      case event_space:
        return selected;
      case event_tab:
        move_focus(selected, static_cast<int16>(selected % n + 1));
        break;
      case event_back_tab:
        // Adding n keeps the remainder from going negative: with n = 3, button 1 gives 2 % 3 + 1 =
        // 3.
        move_focus(selected, static_cast<int16>((n + selected - 2) % n + 1));
        break;
      case event_escape:
        return escape_result(labels, n);
      default:
        break;
    }
  }
}

}  // namespace

int16 show_alert(int mode, std::string_view text, int top, int left, int bottom, int right,
                 std::string_view button1, std::string_view button2, std::string_view button3) {
  if (!frame_fits(top, left, bottom, right)) return 0;
  Labels labels{"", button1, button2, button3};
  const int n = count_buttons(labels);
  const int16 handle = free_window_handle();
  if (handle == 0) return 0;
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  if (width_needed(labels, n) > width || height < min_alert_height) return 0;

  open_window(handle, top, left, bottom, right, alert_text_foreground, alert_text_background,
              alert_frame_foreground, alert_frame_background, alert_highlight_foreground, 0, 0, 0,
              1, single_line_border, "");
  draw_window_separator(height - 1);
  print_message(mode, text);
  open_alert_buttons(labels, n, width, height);
  const int16 result = run_alert(labels, n);
  close_window(handle);
  return result;
}

}  // namespace morvo
