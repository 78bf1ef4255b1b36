/*
 * Runs a modal entry loop on window 2: edit_statistic draws the dialog, run_entry moves the focus
 * between the one field and the one button until the entry is confirmed, and accept_entry judges
 * the field's text. A refused entry sounds a tone and reopens the field with the starting value,
 * so the loop ends only with an accepted number. The window is opened before the field, and the
 * field's text is read before the window is closed.
 */
#include "editor/statistic_dialog.h"

#include <cmath>
#include <limits>

#include "console/console.h"
#include "window/buttons.h"
#include "window/dialog_loop.h"
#include "window/edit_fields.h"
#include "window/window_frames.h"
#include "window/window_tables.h"
#include "window/window_text.h"

namespace morvo {
namespace {

constexpr int dialog_window = 2;
constexpr int accept_button = 1;
constexpr int value_field = 1;
constexpr int no_focus = 0;

constexpr int field_row = 2;
constexpr int field_column = 3;
constexpr int field_width = 6;
constexpr int field_max_length = 5;
constexpr int button_column = 11;

constexpr int smallest = 0;
constexpr double refusal_hz = 125;
constexpr double refusal_ticks = 1;

void open_dialog(std::string_view title) {
  open_window(dialog_window, 10, 30, 12, 50, 7, 0, 0, 7, 15, false_flag, false_flag, false_flag,
              true_flag, 1, title);
  draw_window_box(1, 2, 3, 9);
  set_window_colors(0, 7);
  open_button(accept_button, push_normal, "Accept", field_row, button_column, 0, 0, button_push);
}

// One of button and field is 0 at any time; focus_button and focus_field keep it so and match the
// button's look to it. remembered_field is where Tab returns to from the button.
struct Focus {
  int button = no_focus;
  int field = value_field;
  int remembered_field = value_field;
};

void focus_button(Focus& focus) {
  focus.field = no_focus;
  focus.button = accept_button;
  set_button_state(accept_button, push_focused);
}

void focus_field(Focus& focus, int field) {
  focus.field = field;
  focus.button = no_focus;
  set_button_state(accept_button, push_normal);
}

// Serves the field and the button until the user confirms an entry.
void run_entry() {
  Focus focus;
  bool entry_done = false;
  while (!entry_done) {
    run_dialog(focus.button, focus.field);
    switch (dialog_event(take_event)) {
      case event_button:
        entry_done = true;
        break;
      case event_edit_field:
        focus_field(focus, dialog_event(event_edit_field_id));
        break;
      case event_enter:
      case event_escape:
        // Enter or Escape in the field only moves to the button; a second press there confirms, so
        // Escape leads to the same acceptance test as Enter.
        if (focus.button == accept_button) {
          entry_done = true;
          set_button_state(accept_button, push_pressed);
        } else if (focus.field == value_field) {
          focus_button(focus);
        }
        break;
      case event_tab:
        if (focus.button == no_focus) {
          focus.remembered_field = focus.field;
          focus_button(focus);
        } else {
          focus_field(focus, focus.remembered_field);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

bool accept_entry(std::string_view entry, float largest, Text& value) {
  double x = text_to_number(entry);
  if (!std::isfinite(x)) return false;
  if (x == 0) x = 0;  // -0 is stored as 0
  const Text normalised = trim_left(number_to_text(x));
  // Never store a text that would read back as another number.
  if (text_to_number(normalised) != x) return false;
  // Converting a double beyond float's range is undefined, so such values are refused before the
  // cast.
  if (std::fabs(x) > std::numeric_limits<float>::max()) return false;
  const auto v = static_cast<float>(x);
  // Rounding to float comes first: with largest 255, an entry of 255.000001 rounds to 255 and
  // passes, yet the stored text still reads back as the double.
  if (v < smallest || v > largest) return false;
  value = normalised;
  return true;
}

void edit_statistic(Text& value, float largest, std::string_view title) {
  open_dialog(title);
  const Text old_value = value;
  bool finished = false;
  while (!finished) {
    open_edit_field(value_field, value, field_row, field_column, 0, 7, field_width,
                    field_max_length);
    run_entry();
    finished = accept_entry(get_edit_field_text(value_field), largest, value);
    if (!finished) {
      set_button_state(accept_button, push_normal);
      play_tone(refusal_hz, refusal_ticks);
      close_edit_field(value_field);
      value = old_value;
    }
  }
  close_window(dialog_window);
}

}  // namespace morvo
