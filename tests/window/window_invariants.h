// Checks of the window manager's table invariants, and a fresh desktop to
// run window tests on. Shared by the window tests and the monkey test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "mouse/mouse.h"
#include "pc/machine.h"
#include "support/scripted_pc.h"
#include "window/window_frames.h"
#include "window/window_tables.h"

namespace morvo::testing {

// The invariants that hold while no window operation runs: entries in use
// exactly when their handle is their index, the stack holding each open
// window once with the current one on top, every button and edit field
// belonging to an open window with unique (window, id), only the current
// window holding shadow images, and window images empty between operations.
inline ::testing::AssertionResult window_invariants_hold() {
  std::ostringstream fault;
  std::set<int> open;
  for (int h = 1; h <= max_windows; ++h) {
    const int16 handle = window_table[h].handle;
    if (handle == h) {
      open.insert(h);
    } else if (handle != free_handle) {
      fault << "window entry " << h << " has handle " << handle << "; ";
    }
  }
  if (window_count < 0 || window_count > max_windows) {
    fault << "window_count " << window_count << "; ";
  } else {
    std::set<int> stacked;
    for (int n = 1; n <= window_count; ++n) {
      if (!stacked.insert(window_stack[n]).second) {
        fault << "handle " << window_stack[n] << " twice on the stack; ";
      }
    }
    if (stacked != open) {
      fault << "stack does not hold exactly the open windows; ";
    }
    if (window_count > 0 && current_window != window_stack[window_count]) {
      fault << "current window " << current_window << " is not the top; ";
    }
    if (window_count == 0 && current_window > 0) {
      fault << "current window " << current_window << " with none open; ";
    }
  }
  std::set<std::pair<int, int>> buttons;
  for (int i = 1; i <= button_count; ++i) {
    const ButtonRecord& b = button_table[i];
    if (open.count(b.window) == 0) {
      fault << "button entry " << i << " of closed window " << b.window << "; ";
    }
    if (!buttons.insert({b.window, b.id}).second) {
      fault << "button id " << b.id << " twice in window " << b.window << "; ";
    }
  }
  std::set<std::pair<int, int>> fields;
  for (int i = 1; i <= edit_field_count; ++i) {
    const EditFieldRecord& f = edit_field_table[i];
    if (open.count(f.window) == 0) {
      fault << "edit field entry " << i << " of closed window " << f.window << "; ";
    }
    if (!fields.insert({f.window, f.id}).second) {
      fault << "edit field id " << f.id << " twice in window " << f.window << "; ";
    }
  }
  for (int h = 1; h <= max_windows; ++h) {
    if (!saved_screens[h][window_image].empty()) {
      fault << "window image of " << h << " held between operations; ";
    }
    if (open.count(h) == 0 && !saved_screens[h][under_image].empty()) {
      fault << "under image of closed window " << h << " kept; ";
    }
    if (open.count(h) == 1 && saved_screens[h][under_image].empty()) {
      fault << "open window " << h << " has no under image; ";
    }
  }
  const bool shadow_held = !saved_screens[shadow_images][shadow_right_strip].empty() ||
                           !saved_screens[shadow_images][shadow_bottom_strip].empty();
  if (shadow_held && window_count == 0) {
    fault << "shadow images held with no window open; ";
  }
  if (window_count > 0 && current_window >= 1 && current_window <= max_windows) {
    const WindowRecord& w = window_table[current_window];
    const ScreenBox& right = saved_screens[shadow_images][shadow_right_strip];
    const ScreenBox& bottom = saved_screens[shadow_images][shadow_bottom_strip];
    const int last = std::min(w.right + 3, pc::screen_columns);
    // A held strip must have the size of the current window's strip.
    if (!right.empty() && (static_cast<std::uint8_t>(right[0]) != last - (w.right + 2) ||
                           static_cast<std::uint8_t>(right[1]) != w.bottom + 1 - w.top)) {
      fault << "right shadow image does not fit window " << current_window << "; ";
    }
    if (!bottom.empty() && (static_cast<std::uint8_t>(bottom[0]) != last - (w.left + 1) ||
                            static_cast<std::uint8_t>(bottom[1]) != 0)) {
      fault << "bottom shadow image does not fit window " << current_window << "; ";
    }
  }
  if (fault.str().empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << fault.str();
}

// Every cell's character and attribute, for exact before/after comparison.
inline std::string display_bytes() {
  const auto& display = pc::machine().display;
  return std::string(display.begin(), display.end());
}

// The screen compared with an earlier display_bytes(), naming the first
// differing cells rather than dumping both screens.
inline ::testing::AssertionResult screen_is(const std::string& expected) {
  const std::string actual = display_bytes();
  std::ostringstream differences;
  int shown = 0;
  for (std::size_t at = 0; at + 1 < actual.size() && shown < 8; at += 2) {
    if (actual.compare(at, 2, expected, at, 2) != 0) {
      const int cell = static_cast<int>(at / 2);
      differences << "(" << cell / pc::screen_columns + 1 << "," << cell % pc::screen_columns + 1
                  << ") char " << static_cast<int>(static_cast<std::uint8_t>(actual[at]))
                  << " attr " << static_cast<int>(static_cast<std::uint8_t>(actual[at + 1]))
                  << ", expected " << static_cast<int>(static_cast<std::uint8_t>(expected[at]))
                  << " attr " << static_cast<int>(static_cast<std::uint8_t>(expected[at + 1]))
                  << "; ";
      ++shown;
    }
  }
  if (shown == 0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << differences.str();
}

// Paints a desktop whose cells all differ from their neighbours in character
// and attribute, so that a cell restored from the wrong place shows.
inline void paint_test_desktop() {
  auto& display = pc::machine().display;
  for (int r = 0; r < pc::screen_rows; ++r) {
    for (int c = 0; c < pc::screen_columns; ++c) {
      const std::size_t at = static_cast<std::size_t>((r * pc::screen_columns + c) * 2);
      display[at] = static_cast<std::uint8_t>('a' + (r * 7 + c) % 26);
      display[at + 1] = static_cast<std::uint8_t>(0x10 + (r * 3 + c) % 0x60);
    }
  }
}

// The window manager in its start-up state with a mouse driver whose
// pointer is shown, so that unpaired hides and shows show up in
// pc::machine().mouse.visibility (0 while balanced).
inline void start_window_manager() {
  reset_mouse_module();
  reset_window_module();
  init_window_tables();
  mouse_reset();
  mouse_show();
}

// A fresh PC with the window manager started, for window tests.
class WindowDesktop : public ::testing::Test {
 protected:
  WindowDesktop() : pc_({}, {.mouse = pc::MouseSetup::present}) { start_window_manager(); }
  // No hide without its show.
  static bool pointer_shown() { return pc::machine().mouse.visibility == 0; }
  ScriptedPc pc_;
};

}  // namespace morvo::testing
