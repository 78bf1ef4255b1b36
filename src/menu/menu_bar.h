// The menu bar's geometry and drawing: titles on row 1, pull-down boxes with
// their saved backgrounds, the highlighted and plain looks of titles and
// items, and the access letters on the bar.
#pragma once

#include <array>
#include <string_view>

#include "console/rect.h"
#include "console/text.h"
#include "menu/menu_tables.h"

namespace morvo {

constexpr int menu_bar_row = 1;
constexpr int menu_bar_columns = 80;
constexpr int bar_column_map_bytes = 2 * menu_bar_columns;
constexpr int first_bar_column = 2;
constexpr int first_item_row = 3;
// The rightmost column a pull-down's right border may take; its two shadow
// columns then end at the screen's edge.
constexpr int last_box_column = 78;
// The saved area of a pull-down spans at least this many columns past its
// left border, plus the shadow.
constexpr int min_saved_box_span = 15;

inline constexpr std::string_view menu_bar_too_long_message =
    "Menu bar longer than screen!  Cannot function!";

// Two bytes per screen column 1..80, little-endian: the menu whose title
// cell covers the column, or 0. Rebuilt by arrange_menu_bar.
extern Text bar_column_map;

// One per run of the menu loop: which pull-down is on the screen and the
// screen beneath each pull-down, saved at its first opening in the run.
struct PullDownState {
  int16 pull_down_open = false_flag;
  std::array<int16, max_menus + 1> background_saved{};
  std::array<ScreenBox, max_menus + 1> backgrounds{};
};

// Lays out the bar and the pull-downs from the tables; draws nothing. A bar
// wider than the screen ends the program with a message.
void arrange_menu_bar();
// Row 1 with every visible title; the pointer must not be shown.
void paint_menu_bar();
void open_pull_down(int menu, PullDownState& state);
void close_pull_down(int menu, PullDownState& state);
// Item 0 is the title. The title's access letter is marked only in keyboard
// mode (keyboard_mode true).
void draw_highlight(int menu, int item, int keyboard_mode);
void draw_plain(int menu, int item);
void show_access_letters();
void hide_access_letters();

// The menu whose title cell covers a column of row 1, or 0.
int16 menu_at_column(int column);

}  // namespace morvo
