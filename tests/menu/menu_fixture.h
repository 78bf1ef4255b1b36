// A small menu bar for the menu tests, on a fresh emulated PC, and script
// steps that give every shift and mouse change a poll of its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "menu/menu_bar.h"
#include "menu/menu_events.h"
#include "menu/menu_tables.h"
#include "mouse/mouse.h"
#include "pc/cp437.h"
#include "support/scripted_pc.h"

namespace morvo::testing {

// The colour scheme 0, 7, 4, 8, 15, 0, 12 as cell attributes.
constexpr int bar_attribute = 0x70;
constexpr int access_attribute = 0x74;
constexpr int disabled_attribute = 0x78;
constexpr int cursor_attribute = 0x0F;
constexpr int cursor_access_attribute = 0x0C;
constexpr int shadow_cell_attribute = 0x08;
constexpr int desktop_attribute = 0x1F;

// Title cells on row 1 of the fixture bar.
constexpr int file_column = 2;    // " File " 2..7
constexpr int edit_column = 8;    // " Edit " 8..13
constexpr int view_column = 14;   // " View " 14..19, disabled
constexpr int help_column = 20;   // " Help " 20..25
constexpr int tools_column = 26;  // " Tools " 26..32, menu 10

inline void define(int menu, int item, int state, std::string_view text, int access = 1) {
  define_menu_entry(menu, item, state, text, access);
}

// File: New, Open (disabled), a separator, a hidden item, Quit.
// Edit: Cut (letter t), Copy (ticked). View: disabled title.
// Menu 4: hidden title. Help: separator first, Index, About (disabled).
// Menu 10, Tools: Run.
inline void define_fixture_menus() {
  reset_menus();
  define(1, 0, 1, "File");
  define(1, 1, 1, "New");
  define(1, 2, 0, "Open");
  define(1, 3, 1, "-");
  define(1, 4, -1, "Hidden");
  define(1, 5, 1, "Quit");
  define(2, 0, 1, "Edit");
  define(2, 1, 1, "Cut", 3);
  define(2, 2, 2, "Copy");
  define(3, 0, 0, "View");
  define(3, 1, 1, "Zoom");
  define(4, 0, -1, "Secret");
  define(4, 1, 1, "Key");
  define(5, 0, 1, "Help");
  define(5, 1, 1, "-");
  define(5, 2, 1, "Index");
  define(5, 3, 0, "About");
  define(10, 0, 1, "Tools");
  define(10, 1, 1, "Run");
  set_menu_colors(0, 7, 4, 8, 15, 0, 12);
  arrange_menu_bar();
}

// A fresh PC with the fixture bar painted over a blue desktop, the pointer
// shown as at the end of start-up.
class MenuDesktop : public ::testing::Test {
 protected:
  void start(pc::Script script, pc::MouseSetup mouse = pc::MouseSetup::absent) {
    pc::MachineSetup setup;
    setup.mouse = mouse;
    pc_ = std::make_unique<ScriptedPc>(std::move(script), setup);
    reset_mouse_module();
    reset_menu_module();
    define_fixture_menus();
    set_color(15, 1);
    clear_screen();
    paint_menu_bar();
    mouse_show();
    before_ = display();
  }

  static std::string display() {
    const auto& d = pc::machine().display;
    return std::string(d.begin(), d.end());
  }
  // The first cell that differs from a saved display, if any.
  static ::testing::AssertionResult screen_is(const std::string& expected) {
    const std::string now = display();
    for (std::size_t at = 0; at < now.size(); ++at) {
      if (now[at] == expected[at]) continue;
      int cell = static_cast<int>(at / 2);
      return ::testing::AssertionFailure()
             << "cell (" << cell / 80 + 1 << ", " << cell % 80 + 1 << ") "
             << (at % 2 ? "attribute" : "character") << " differs\n"
             << pc::screen_picture(pc::machine());
    }
    return ::testing::AssertionSuccess();
  }
  static std::string cells(int row, int first, int last) {
    return pc::cp437_to_utf8(
        pc::screen_row(pc::machine(), row).substr(first - 1, last - first + 1));
  }
  static int attribute(int row, int column) { return pc::cell_attribute(row, column); }
  // True when every cell of the span has the attribute.
  static bool span_has(int row, int first, int last, int attr) {
    for (int c = first; c <= last; ++c)
      if (attribute(row, c) != attr) return false;
    return true;
  }
  static bool box_open(int column) { return pc::cell_char(2, column) == 218; }
  static int bells() {
    int n = 0;
    for (const pc::Sound& s : pc::machine().sounds) n += s.frequency_hz == 0;
    return n;
  }

  std::unique_ptr<ScriptedPc> pc_;
  std::string before_;
};

// Polls after which the loop has drawn what the last input asked for and
// waits for more.
constexpr int settle_polls = 6;

inline pc::Script& tap_alt(pc::Script& s) {
  return s.alt_down().idle(1).alt_up().idle(1);
}
inline pc::Script& alt_letter(pc::Script& s, char c) {
  return s.alt_down().idle(1).key(pc::alt_key(c)).alt_up().idle(1);
}
inline pc::Script& press_at(pc::Script& s, int row, int column) {
  return s.move(row, column).idle(1).buttons(1).idle(4);
}
inline pc::Script& drag_to(pc::Script& s, int row, int column) {
  return s.move(row, column).idle(1);
}
inline pc::Script& release_at(pc::Script& s, int row, int column) {
  return s.move(row, column).idle(1).buttons(0).idle(1);
}
template <typename Check>
pc::Script& look(pc::Script& s, Check check) {
  return s.idle(settle_polls).check([check](pc::Machine&) { check(); });
}

}  // namespace morvo::testing
