// Random sequences of window operations must always give the screen back
// exactly once every window is closed, and keep the tables consistent at
// every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "window/buttons.h"
#include "window/edit_fields.h"
#include "window/window_frames.h"
#include "window/window_tables.h"
#include "window/window_text.h"
#include "window_invariants.h"

namespace morvo {
namespace {

using testing::display_bytes;
using testing::paint_test_desktop;
using testing::screen_is;
using testing::start_window_manager;
using testing::window_invariants_hold;
using WindowProperty = testing::WindowDesktop;

// Seeds run from 1 to 150 and each one builds its own generator, so the seed named in a failure is
// enough to replay that sequence in the same build.
constexpr int sequences = 150;
constexpr int steps_per_sequence = 60;

// Draws random operations and checks nothing itself. It keeps no model of the windows: handles and
// sizes are read from the live tables before each choice, so the choices follow what the window
// manager really holds.
class Monkey {
 public:
  explicit Monkey(unsigned seed) : random_(seed) {}

  // Both ends are included, and low must not exceed high, so callers test for room before drawing
  // from a range that could be empty.
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::vector<int> open_handles() const {
    std::vector<int> handles;
    for (int h = 1; h <= max_windows; ++h) {
      if (window_table[h].handle == h) {
        handles.push_back(h);
      }
    }
    return handles;
  }

  // May name a closed window, which lets raising and closing also be tried on handles that are not
  // open.
  int any_handle() { return pick(1, max_windows); }

  // Gives 0 when nothing is open. The empty test has to come first, since with no handles the
  // upper bound would fall below the lower one.
  int open_handle() {
    const std::vector<int> handles = open_handles();
    return handles.empty() ? 0 : handles[static_cast<std::size_t>(pick(0, handles.size() - 1))];
  }

  // At most 8 * (9 + 2) = 88 characters, more than twice the widest interior of 41 columns, so
  // long texts have to be cut or wrapped. The result can also be empty, and words with no blank
  // between them run together.
  Text words() {
    Text text;
    const int count = pick(0, 8);
    for (int i = 0; i < count; ++i) {
      text += Text(static_cast<std::size_t>(pick(0, 9)), static_cast<char>('a' + pick(0, 25)));
      text += Text(static_cast<std::size_t>(pick(0, 2)), ' ');
    }
    return text;
  }

  // Opens a window anywhere the frame fits, sometimes reusing an open handle.
  void open_some_window() {
    // These are interior corners, and the frame lies one cell outside them, so the ranges keep the
    // frame within rows 2 to 25 and columns 1 to 80.
    const int top = pick(3, 24);
    const int bottom = pick(top, std::min(24, top + 12));
    const int left = pick(2, 79);
    const int right = pick(left, std::min(79, left + 40));
    const bool swap = pick(0, 4) == 0;
    open_window(any_handle(), swap ? bottom : top, left, swap ? top : bottom, right, pick(0, 15),
                pick(0, 7), pick(0, 15), pick(0, 7), pick(0, 15), pick(0, 1), pick(0, 1),
                pick(0, 3) == 0, pick(0, 1), pick(0, 2), words());
  }

  // Buttons and fields placed so that they stay inside the interior.
  void open_some_control() {
    const int handle = get_current_window();
    if (handle <= 0) {
      return;
    }
    const int width = window_width(handle);
    const int height = window_height(handle);
    const int row = pick(1, height);
    // With four ids the same id soon comes up again in one window, which puts the rule of unique
    // (window, id) pairs to the test.
    const int id = pick(1, 4);
    switch (pick(0, 3)) {
      case 0: {
        // Width 5 is the least that leaves a choice: a label of one character at column 1. Column
        // plus label length plus 3 stays within the width, so a label of 4 in width 10 starts at
        // column 1 to 3.
        if (width >= 5) {
          const Text label(static_cast<std::size_t>(pick(1, width - 4)), 'L');
          open_button(id, pick(1, 3), label, row, pick(1, width - 3 - text_length(label)), 0, 0,
                      button_push);
        }
        break;
      }
      case 1:
        // A bar spans at least three rows, so height 3 allows just top 1 with bottom 3. The
        // horizontal bar below follows the same rule with columns.
        if (height >= 3) {
          const int top = pick(1, height - 2);
          open_button(id, pick(0, 9), "", top, pick(1, width), pick(top + 2, height), 0,
                      button_vertical_scroll_bar);
        }
        break;
      case 2:
        if (width >= 3) {
          const int left = pick(1, width - 2);
          open_button(id, pick(0, 9), "", row, left, 0, pick(left + 2, width),
                      button_horizontal_scroll_bar);
        }
        break;
      default: {
        // On a resizable window the refusal message lands on the screen
        // outside every window, as intended, and would stay there.
        if (window_is_resizable(handle)) {
          break;
        }
        // The field ends inside the interior: at column 4 of width 10 its length is 1 to 7.
        const int column = pick(1, width);
        open_edit_field(id, words(), row, column, pick(0, 7), pick(0, 7),
                        pick(1, width - column + 1), 40);
        break;
      }
    }
  }

  void print_something() {
    const int handle = get_current_window();
    if (handle <= 0) {
      return;
    }
    if (pick(0, 3) == 0) {
      // One column past the interior is a valid cursor position, the one a staying print leaves
      // after filling a row.
      set_window_cursor(pick(1, window_height(handle)), pick(1, window_width(handle) + 1));
    }
    static constexpr int modes[] = {1, -1, 2, -2, 3, -3, 4};
    window_print(modes[pick(0, 6)], words());
  }

  void step() {
    switch (pick(0, 9)) {
      case 0:
      case 1:
        open_some_window();
        break;
      case 2:
      case 3:
        // One raise in four takes a handle that may be closed; closing below does the same.
        raise_window(pick(0, 3) == 0 ? any_handle() : open_handle());
        break;
      case 4:
      case 5:
        print_something();
        break;
      case 6:
        open_some_control();
        break;
      case 7:
        draw_window_separator(pick(0, 4));
        break;
      default:
        close_window(pick(0, 3) == 0 ? any_handle() : open_handle());
        break;
    }
  }

 private:
  std::mt19937 random_;
};

TEST_F(WindowProperty, EverySequenceGivesTheScreenBack) {
  for (int seed = 1; seed <= sequences; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The fixture is built once for all seeds, so the tables and the mouse are put back here for
    // each. The desktop is then painted and recorded before the first operation can touch it.
    start_window_manager();
    paint_test_desktop();
    const std::string desktop = display_bytes();
    Monkey monkey(static_cast<unsigned>(seed));
    for (int step = 1; step <= steps_per_sequence; ++step) {
      monkey.step();
      // Asserting after each step stops at the first broken one, before later operations blur the
      // cause.
      ASSERT_TRUE(window_invariants_hold()) << "after step " << step;
      ASSERT_TRUE(pointer_shown()) << "after step " << step;
      if (window_count == 0) {
        ASSERT_TRUE(screen_is(desktop)) << "after step " << step;
      }
    }
    // Close what is left in random order, then all at once.
    while (window_count > 1) {
      // The loop ends with at most one window open, and the call with handle 0 closes that one or
      // finds nothing to close.
      close_window(monkey.open_handle());
      ASSERT_TRUE(window_invariants_hold());
    }
    close_window(0);
    ASSERT_TRUE(window_invariants_hold());
    ASSERT_TRUE(screen_is(desktop));
    ASSERT_EQ(button_count, 0);
    ASSERT_EQ(edit_field_count, 0);
  }
}

}  // namespace
}  // namespace morvo
