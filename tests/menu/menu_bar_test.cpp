/*
 * Checks the menu bar and its pull-downs by the columns computed for them and by the characters
 * and colours on an 80 by 25 screen. A test starts the fixture, which brings a menu set of its
 * own, and may replace that set with reset_menus(), define() and arrange_menu_bar(), in that
 * order. Opening and closing a pull-down share one PullDownState, which holds the screen saved
 * beneath each menu. Many tests end by comparing the screen with before_, so whatever was opened
 * or highlighted must have been undone by then.
 */
#include "menu/menu_bar.h"

#include <gtest/gtest.h>

#include <string>

#include "menu_fixture.h"
#include "pc/ending.h"

namespace morvo {
namespace {

using testing::define;
using MenuBar = testing::MenuDesktop;

constexpr int bar_attr = testing::bar_attribute;
constexpr int access_attr = testing::access_attribute;
constexpr int disabled_attr = testing::disabled_attribute;
constexpr int cursor_attr = testing::cursor_attribute;
constexpr int cursor_access_attr = testing::cursor_access_attribute;

// Item 0 of a menu is its title and the items count from 1. The layout is worked out from the
// definitions, so arrange_menu_bar() comes last.
void define_file_and_options() {
  reset_menus();
  define(1, 0, 1, "File");
  define(1, 1, 1, "View");
  define(1, 2, 1, "Save");
  define(1, 3, 1, "About...");
  define(1, 4, 1, "-");
  define(1, 5, 1, "Exit  Ctrl+X", 2);
  define(2, 0, 1, "Options");
  const char* const stats[] = {"Stamina", "Gold", "Defense", "Stealth", "Chop", "Swing", "Thrust"};
  for (int k = 1; k <= 7; ++k) define(2, k, 1, stats[k - 1]);
  arrange_menu_bar();
}

TEST_F(MenuBar, LayoutOfTwoMenus) {
  start(pc::Script());
  define_file_and_options();
  // References into the table, so the values changed later by open_pull_down() show through them.
  const MenuTitleRecord& file = title_table[1];
  const MenuTitleRecord& options = title_table[2];
  // A title takes its text and a blank on each side: "File" fills columns 2 to 7, and "Options"
  // follows at once from 8 to 16.
  EXPECT_EQ(file.bar_start_column, 2);
  EXPECT_EQ(file.bar_end_column, 7);
  // The box starts one column left of its title. The longest item has 12 characters; with a blank
  // and a border on each side that makes 16 columns, 1 to 16. Five items fill rows 3 to 7, the
  // lower border is row 8 and the shadow row 9.
  EXPECT_EQ(file.box_left_column, 1);
  EXPECT_EQ(file.box_right_column, 16);
  EXPECT_EQ(file.item_width, 12);
  EXPECT_EQ(file.box_bottom_row, 9);
  EXPECT_EQ(item_table[1][5].row, 7);
  EXPECT_EQ(options.bar_start_column, 8);
  EXPECT_EQ(options.bar_end_column, 16);
  EXPECT_EQ(options.box_left_column, 7);
  EXPECT_EQ(options.box_right_column, 17);
  EXPECT_EQ(options.item_width, 7);
  EXPECT_EQ(options.box_bottom_row, 11);
  for (int c = 1; c <= 80; ++c) {
    int expected = c >= 2 && c <= 7 ? 1 : c >= 8 && c <= 16 ? 2 : 0;
    EXPECT_EQ(menu_at_column(c), expected) << c;
  }

  PullDownState state;
  open_pull_down(2, state);
  EXPECT_EQ(options.box_right_column, 22);  // widened for the saved area only
  // Two bytes a cell: columns 7 to 22 and two more for the shadow make 18, times 11 rows is 396
  // bytes, and 4 more give 400. The drawn box still ends at column 17, as the next checks show.
  EXPECT_EQ(state.backgrounds[2].size(), 4u + 2 * 18 * 11);
  EXPECT_EQ(cells(2, 7, 17), "┌─────────┐");
  EXPECT_EQ(cells(10, 7, 17), "└─────────┘");
  EXPECT_EQ(attribute(3, 18), testing::shadow_cell_attribute);
  EXPECT_EQ(attribute(3, 20), testing::desktop_attribute);
  close_pull_down(2, state);
  open_pull_down(1, state);
  // This box is already 16 columns wide, so nothing is widened: 18 columns by 9 rows.
  EXPECT_EQ(state.backgrounds[1].size(), 4u + 2 * 18 * 9);
  close_pull_down(1, state);
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuBar, PaintShowsVisibleTitlesInTheirStateColours) {
  start(pc::Script());
  EXPECT_EQ(cells(1, 1, 34), "  File  Edit  View  Help  Tools   ");
  // The painted bar shows no access letters; they appear with show_access_letters() or when a
  // title is drawn by itself.
  EXPECT_TRUE(span_has(1, 1, 13, bar_attr));
  EXPECT_TRUE(span_has(1, 15, 18, disabled_attr));
  EXPECT_TRUE(span_has(1, 19, 80, bar_attr));
  // The hidden menu 4 takes no columns.
  EXPECT_EQ(title_table[4].state, entry_hidden);
  EXPECT_EQ(menu_at_column(20), 5);
}

// Menu 1 has a usable item but a blank title, so it takes no columns and menu 2 starts at column
// 2. Menu 2 is defined with state 1 and is still disabled, since its one item is defined with -1.
// It keeps its place: 5 letters and 2 blanks put menu 3 at column 9.
TEST_F(MenuBar, BlankTitlesAreHiddenAndMenusWithoutItemsDisabled) {
  start(pc::Script());
  reset_menus();
  define(1, 0, 1, "   ");
  define(1, 1, 1, "Item");
  define(2, 0, 1, "Empty");
  define(2, 1, -1, "Gone");
  define(3, 0, 1, "Last");
  define(3, 1, 1, "One");
  arrange_menu_bar();
  paint_menu_bar();
  EXPECT_EQ(title_table[1].state, entry_hidden);
  EXPECT_EQ(title_table[1].bar_start_column, 0);
  EXPECT_EQ(title_table[2].state, entry_disabled);
  EXPECT_EQ(title_table[2].bar_start_column, 2);
  EXPECT_EQ(title_table[3].bar_start_column, 9);
  EXPECT_EQ(cells(1, 1, 15), "  Empty  Last  ");
  EXPECT_TRUE(span_has(1, 3, 7, disabled_attr));
  EXPECT_TRUE(span_has(1, 10, 13, bar_attr));
  PullDownState state;
  open_pull_down(2, state);  // disabled: never opens
  EXPECT_EQ(state.pull_down_open, false_flag);
  // A row is 80 cells of two bytes, so offset 160 is the start of row 2.
  EXPECT_EQ(display().substr(160), before_.substr(160));  // row 1 repainted
}

TEST_F(MenuBar, ABarEndingAtColumn80FitsAndOneMoreColumnEndsTheProgram) {
  start(pc::Script());
  // Four titles of 15 letters take 17 columns each, 2 to 69. A last title of 9 letters then fills
  // 70 to 80, and one of 10 would need column 81.
  auto lay_out = [](int last_length) {
    reset_menus();
    for (int m = 1; m <= 4; ++m) define(m, 0, 1, std::string(15, static_cast<char>('A' + m)));
    define(5, 0, 1, std::string(last_length, 'Z'));
    arrange_menu_bar();
  };
  lay_out(9);
  EXPECT_EQ(title_table[5].bar_end_column, 80);
  EXPECT_EQ(menu_at_column(80), 5);
  // The end of the program arrives as an exception, so its status and report can be checked here.
  try {
    lay_out(10);
    FAIL() << "the program went on";
  } catch (const pc::ProgramEnd& end) {
    EXPECT_EQ(end.status, pc::exit_failure);
    EXPECT_EQ(end.report, "Menu bar longer than screen!  Cannot function!");
  }
  EXPECT_EQ(bells(), 1);
  // The report has 46 characters; column 47 and row 2 show that the rest of the screen was
  // cleared.
  EXPECT_EQ(cells(1, 1, 47), "Menu bar longer than screen!  Cannot function!" + std::string(" "));
  EXPECT_EQ(cells(2, 1, 80), std::string(80, ' '));
}

TEST_F(MenuBar, BoxesNearTheRightEdgeMoveLeftAndKeepTheSavedAreaOnScreen) {
  start(pc::Script());
  reset_menus();
  define(1, 0, 1, std::string(15, 'A'));
  define(1, 1, 1, "x");
  define(2, 0, 1, std::string(15, 'B'));
  define(2, 1, 1, "x");
  define(3, 0, 1, std::string(15, 'C'));
  define(3, 1, 1, "x");
  define(4, 0, 1, std::string(15, 'D'));  // starts at column 53
  define(4, 1, 1, std::string(30, 'w'));
  define(5, 0, 1, "E");  // starts at column 70
  define(5, 1, 1, "abc");
  arrange_menu_bar();
  // From its title this box would run from column 52 to 85. It moves left until its right border
  // is at 78, which leaves columns 79 and 80 for the shadow: 78 - 33 = 45.
  EXPECT_EQ(title_table[4].box_left_column, 45);
  EXPECT_EQ(title_table[4].box_right_column, 78);
  // This box fits where it is: 3 letters and 4 columns of blanks and borders, from 69 to 75.
  EXPECT_EQ(title_table[5].box_left_column, 69);
  EXPECT_EQ(title_table[5].box_right_column, 75);
  paint_menu_bar();
  // The bar differs from the one the fixture started with, so the screen to compare with is taken
  // again, before anything opens.
  before_ = display();

  PullDownState state;
  // Widening to 16 columns would reach column 84; it stops at 78 so that the saved shadow columns
  // end at 80.
  open_pull_down(5, state);
  EXPECT_EQ(title_table[5].box_right_column, 78);  // widened only up to the edge
  EXPECT_FALSE(state.backgrounds[5].empty());
  EXPECT_EQ(cells(2, 69, 75), "┌─────┐");
  close_pull_down(5, state);
  open_pull_down(4, state);
  std::string top = "┌";
  // The box is 34 columns wide, less its two corners.
  for (int i = 0; i < 32; ++i) top += "─";
  EXPECT_EQ(cells(2, 45, 78), top + "┐");
  EXPECT_TRUE(span_has(3, 79, 80, testing::shadow_cell_attribute));
  close_pull_down(4, state);
  EXPECT_TRUE(screen_is(before_));
}

// The tallest box tested: item 20 is in row 22, the border in 23 and the shadow in 24, so row 25
// must stay untouched.
TEST_F(MenuBar, TwentyItemsFillRowsThreeToTwentyFour) {
  start(pc::Script());
  reset_menus();
  define(1, 0, 1, "Big");
  for (int k = 1; k <= 20; ++k) define(1, k, 1, "Item" + std::to_string(k));
  arrange_menu_bar();
  EXPECT_EQ(item_table[1][20].row, 22);
  EXPECT_EQ(title_table[1].box_bottom_row, 24);
  PullDownState state;
  open_pull_down(1, state);
  EXPECT_EQ(cells(22, 1, 10), "│ Item20 │");
  EXPECT_EQ(cells(23, 1, 10), "└────────┘");
  EXPECT_TRUE(span_has(24, 3, 12, testing::shadow_cell_attribute));
  EXPECT_EQ(attribute(25, 3), testing::desktop_attribute);
  close_pull_down(1, state);
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuBar, HiddenItemsLeaveNoGapInRowsOrSlots) {
  start(pc::Script());
  // File: New 1, Open 2, "-" 3, hidden 4, Quit 5.
  const int rows[] = {0, 3, 4, 5, 0, 6};
  // Item 4 is hidden and its row is not checked; the 0 in the list only keeps the numbers in step.
  for (int k = 1; k <= 5; ++k) {
    if (k != 4) {
      EXPECT_EQ(item_table[1][k].row, rows[k]) << k;
    }
  }
  // Slots number the visible items from the top, so slot 4, in row 6, leads to item 5. Unused
  // slots hold 0.
  const int slots[] = {0, 1, 2, 3, 5, 0, 0};
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(item_table[1][k].slot_item, slots[k]) << k;
  EXPECT_EQ(item_table[1][20].slot_item, 0);
  EXPECT_EQ(title_table[1].box_bottom_row, 8);
}

// The shadow lies one row lower and two columns further right than the box: columns 9 and 10 from
// row 3, and row 8 from column 3. The corners at row 2, column 9 and row 8, column 2 therefore
// keep the desktop's colour.
TEST_F(MenuBar, PullDownDrawing) {
  start(pc::Script());
  PullDownState state;
  open_pull_down(1, state);
  EXPECT_EQ(state.pull_down_open, true_flag);
  EXPECT_EQ(cells(1, 2, 7), " File ");
  EXPECT_TRUE(span_has(1, 2, 7, cursor_attr));
  EXPECT_EQ(cells(2, 1, 8), "┌──────┐");
  EXPECT_EQ(cells(3, 1, 8), "│ New  │");
  EXPECT_EQ(cells(4, 1, 8), "│ Open │");
  EXPECT_EQ(cells(5, 1, 8), "├──────┤");
  EXPECT_EQ(cells(6, 1, 8), "│ Quit │");
  EXPECT_EQ(cells(7, 1, 8), "└──────┘");
  EXPECT_EQ(attribute(3, 3), access_attr);  // N
  EXPECT_TRUE(span_has(3, 4, 8, bar_attr));
  EXPECT_TRUE(span_has(4, 3, 6, disabled_attr));  // Open, no access letter
  EXPECT_TRUE(span_has(5, 1, 8, bar_attr));
  EXPECT_TRUE(span_has(3, 9, 10, testing::shadow_cell_attribute));
  EXPECT_TRUE(span_has(8, 3, 10, testing::shadow_cell_attribute));
  EXPECT_EQ(attribute(8, 2), testing::desktop_attribute);
  EXPECT_EQ(attribute(2, 9), testing::desktop_attribute);
  close_pull_down(1, state);
  EXPECT_EQ(state.pull_down_open, false_flag);

  open_pull_down(2, state);  // the tick, and a letter away from position 1
  // The tick takes the blank before the text, so ticked and plain items both start at column 9.
  EXPECT_EQ(cells(3, 7, 14), "│ Cut  │");
  EXPECT_EQ(cells(4, 7, 14), "│»Copy │");
  EXPECT_EQ(attribute(3, 11), access_attr);  // t
  EXPECT_EQ(attribute(3, 9), bar_attr);
  EXPECT_EQ(attribute(4, 9), access_attr);  // C of the ticked item
  close_pull_down(2, state);
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuBar, HighlightAndPlainLooks) {
  start(pc::Script(), pc::MouseSetup::present);
  PullDownState state;
  // For a title the flag decides whether the access letter stands out.
  draw_highlight(1, 0, true_flag);
  EXPECT_TRUE(span_has(1, 2, 2, cursor_attr));
  EXPECT_EQ(attribute(1, 3), cursor_access_attr);
  EXPECT_TRUE(span_has(1, 4, 7, cursor_attr));
  draw_highlight(1, 0, false_flag);
  EXPECT_TRUE(span_has(1, 2, 7, cursor_attr));
  draw_plain(1, 0);
  EXPECT_EQ(attribute(1, 3), access_attr);
  EXPECT_TRUE(span_has(1, 4, 7, bar_attr));

  open_pull_down(2, state);
  // For an item the letter stands out even with false, unlike for a title.
  draw_highlight(2, 2, false_flag);
  EXPECT_EQ(cells(4, 8, 13), "»Copy ");
  EXPECT_EQ(attribute(4, 9), cursor_access_attr);
  EXPECT_TRUE(span_has(4, 10, 13, cursor_attr));
  EXPECT_EQ(attribute(4, 8), cursor_attr);
  draw_plain(2, 2);
  EXPECT_EQ(cells(4, 8, 13), "»Copy ");
  EXPECT_EQ(attribute(4, 9), access_attr);
  EXPECT_TRUE(span_has(4, 10, 13, bar_attr));
  close_pull_down(2, state);

  open_pull_down(1, state);
  // Taken after opening, so that the two calls that must draw nothing are compared with the open
  // pull-down.
  const std::string open_look = display();
  draw_highlight(1, 3, true_flag);  // a separator: nothing
  draw_highlight(0, 0, true_flag);  // no menu: nothing
  EXPECT_EQ(display(), open_look);
  draw_highlight(1, 2, true_flag);  // disabled: highlighted, no letter
  EXPECT_TRUE(span_has(4, 2, 7, cursor_attr));
  draw_plain(1, 2);
  EXPECT_TRUE(span_has(4, 2, 7, disabled_attr));
  close_pull_down(1, state);

  show_access_letters();
  // The first letters of the four enabled titles; the disabled one at column 15 keeps its colour.
  for (int column : {3, 9, 21, 27}) EXPECT_EQ(attribute(1, column), access_attr) << column;
  EXPECT_EQ(attribute(1, 15), disabled_attr);
  hide_access_letters();
  EXPECT_TRUE(screen_is(before_));
  EXPECT_EQ(pc::machine().mouse.visibility, 0);  // hides and shows in pairs

  // Drawn alone, a disabled title has its colour on the blanks too, columns 14 to 19; in the
  // painted bar column 19 has the bar's colour.
  draw_plain(3, 0);  // a disabled title: no letter
  EXPECT_TRUE(span_has(1, 14, 19, disabled_attr));
}

// The second opening with the same state draws over the Z but saves nothing new, so closing brings
// back the first saved screen, without the Z. Code that changes the screen beneath a menu between
// two openings loses that change unless it uses a fresh state.
TEST_F(MenuBar, TheScreenBeneathIsSavedOnlyAtTheFirstOpening) {
  start(pc::Script());
  PullDownState state;
  open_pull_down(1, state);
  close_pull_down(1, state);
  set_cursor(4, 3);
  print_text("Z");
  open_pull_down(1, state);
  close_pull_down(1, state);
  EXPECT_TRUE(screen_is(before_));
  close_pull_down(1, state);  // nothing open: nothing happens
  EXPECT_TRUE(screen_is(before_));
}

}  // namespace
}  // namespace morvo
