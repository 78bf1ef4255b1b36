/*
 * Prints, scrolls, clears and draws lines in a window, then reads the results back from the
 * emulated screen and from the window's cursor fields. The parameterised cases cover each print
 * mode with the text and cursor it must leave, and the tests after them cover colours, scrolling,
 * separators and boxes. They work on window 1 at a fixed place, so a helper can turn interior
 * positions into screen cells. Cursor positions count from 1 within the interior, and one column
 * past its right edge is allowed.
 */
#include "window/window_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/cp437.h"
#include "pc/scripted_front_end.h"
#include "window/window_frames.h"
#include "window/window_tables.h"
#include "window_invariants.h"

namespace morvo {
namespace {

using testing::display_bytes;
using testing::paint_test_desktop;
using testing::screen_is;
using WindowText = testing::WindowDesktop;

constexpr int interior_top = 5;
constexpr int interior_left = 10;
// The background is in the high four bits: 14 on 1 gives 1 * 16 + 14 = 0x1E, and the frame's 15 on
// 3 gives the 0x3F that the tests below expect.
constexpr int text_attribute = 0x1E;   // 14 on 1
constexpr int blank_attribute = 0x30;  // cleared in the frame background 3

// Turns a size into interior corners: width 6 covers screen columns 10 to 15, with the frame on 9
// and 16. The handle is always 1, so a second call reuses the window already open.
void open_text_window(int width, int height = 4, int border = 1) {
  open_window(1, interior_top, interior_left, interior_top + height - 1, interior_left + width - 1,
              14, 1, 15, 3, 12, 0, 0, 0, 0, border, "");
}

// The row is cut while it still has one byte per cell, and converted afterwards. In UTF-8 a
// line-drawing character takes several bytes, so cutting later would split it. Window 1 must be
// open, since the width comes from its entry.
std::string interior_row(int row) {
  const int width = window_width(1);
  return pc::cp437_to_utf8(pc::screen_row(pc::machine(), interior_top + row - 1)
                               .substr(interior_left - 1, static_cast<std::size_t>(width)));
}

// Takes screen columns counted from 1, both ends included, so unlike interior_row it can also
// reach the frame.
std::string cells(int row, int first, int last) {
  return pc::cp437_to_utf8(pc::screen_row(pc::machine(), row).substr(first - 1, last - first + 1));
}

struct PrintCase {
  const char* name;
  int width;
  int column;  // window cursor column before printing, on row 1
  // For non-empty text the sign of modes 1 to 3 decides where the cursor ends: positive ends the
  // line, negative stays behind the last character. Printing "ab" from column 2 in mode -1 leaves
  // column 4.
  int mode;
  std::string text;
  // May list fewer rows than the window has; rows left out are not checked.
  std::vector<std::string> rows;  // interior rows afterwards
  int cursor_row, cursor_column;
};

class Printing : public testing::WindowDesktop, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(Printing, PlacesTextAndCursor) {
  const PrintCase& c = GetParam();
  open_text_window(c.width);
  // The column may be width + 1, as in CutWithNoRoom, where column 7 of width 6 leaves no cell to
  // print in.
  set_window_cursor(1, c.column);
  window_print(c.mode, c.text);
  for (std::size_t r = 0; r < c.rows.size(); ++r) {
    EXPECT_EQ(interior_row(static_cast<int>(r) + 1), c.rows[r]) << "row " << r + 1;
  }
  EXPECT_EQ(window_table[1].cursor_row, c.cursor_row);
  EXPECT_EQ(window_table[1].cursor_column, c.cursor_column);
  EXPECT_TRUE(pointer_shown());
}

// 17 characters for a width of 8: the blanks that do not fit must vanish instead of taking a
// second row.
const std::string seven_and_ten_blanks = "abcdefg" + std::string(10, ' ');

// Centred text starts at column (width - length) / 2, with halves rounded to even and 1 as the
// least. For "abc" in 20 columns, 8.5 becomes 8, which leaves 7 blanks before it; for 7 characters
// in 8 columns, 0.5 becomes 0 and is raised to 1, off the frame. In word wrap, a word that would
// end exactly at the edge moves to the next row, as "de" does after "abc", unless it starts the
// row, as "abcdef" does.
INSTANTIATE_TEST_SUITE_P(
    Modes, Printing,
    ::testing::Values(
        PrintCase{"CutEndsLine", 6, 1, 1, "abcdefghij", {"abcdef", "      "}, 2, 1},
        PrintCase{"CutStaysPastTheEdge", 6, 1, -1, "abcdefghij", {"abcdef", "      "}, 1, 7},
        PrintCase{"CutStaysAfterText", 6, 2, -1, "ab", {" ab   "}, 1, 4},
        PrintCase{"CutWithNoRoom", 6, 7, 1, "abc", {"      ", "      "}, 2, 1},
        PrintCase{"WrapTwoLinesAndThree",
                  6,
                  1,
                  2,
                  "abcdefghijklmno",
                  {"abcdef", "ghijkl", "mno   ", "      "},
                  4,
                  1},
        PrintCase{"WrapStays", 6, 1, -2, "abcdefgh", {"abcdef", "gh    "}, 2, 3},
        PrintCase{"WrapFromMidLine", 6, 4, 2, "abcde", {"   abc", "de    "}, 3, 1},
        PrintCase{"WordEndingAtTheEdgeMoves", 6, 1, 3, "abc de fgh", {"abc   ", "de fgh"}, 3, 1},
        PrintCase{"LongWordIsCut", 6, 1, 3, "abcdefghij", {"abcdef", "ghij  "}, 3, 1},
        PrintCase{"FullWordWithBlankAfterStays", 6, 1, 3, "abcdef ghi", {"abcdef", "ghi   "}, 3, 1},
        PrintCase{
            "TrailingBlanksDropped", 8, 1, 3, seven_and_ten_blanks, {"abcdefg ", "        "}, 2, 1},
        PrintCase{"WordWrapStays", 6, 1, -3, "ab", {"ab    "}, 1, 3},
        PrintCase{"WordWrapStaysOnLastLine", 6, 1, -3, "ab cdefg", {"ab    ", "cdefg "}, 2, 6},
        PrintCase{"CentredOdd", 21, 1, 4, "0123456789", {"     0123456789      "}, 2, 1},
        PrintCase{"CentredEven", 20, 1, 4, "0123456789", {"    0123456789      "}, 2, 1},
        PrintCase{"CentredHalfToEven", 20, 1, 4, "abc", {"       abc          "}, 2, 1},
        PrintCase{"CentredOneShortStaysOffTheFrame", 8, 1, 4, "abcdefg", {"abcdefg "}, 2, 1},
        PrintCase{"CentredTooLong", 6, 3, 4, "abcdefgh", {"abcdef"}, 2, 1},
        PrintCase{"CentredAsLongAsWindow", 6, 1, 4, "abcdef", {"abcdef"}, 2, 1},
        PrintCase{"EmptyCutEndsLine", 6, 3, 1, "", {"      "}, 2, 1},
        PrintCase{"EmptyCentredEndsLine", 6, 3, 4, "", {"      "}, 2, 1},
        PrintCase{"EmptyStayingCut", 6, 3, -1, "", {"      "}, 1, 3},
        PrintCase{"EmptyWrap", 6, 3, 2, "", {"      "}, 1, 3},
        PrintCase{"EmptyWordWrap", 6, 3, 3, "", {"      "}, 1, 3},
        PrintCase{"NoStayingCentred", 6, 1, -4, "abc", {"      "}, 1, 1},
        PrintCase{"UnknownMode", 6, 1, 5, "abc", {"      "}, 1, 1},
        PrintCase{"ModeZero", 6, 1, 0, "abc", {"      "}, 1, 1}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

TEST_F(WindowText, PrintedTextTakesTheWindowColours) {
  open_text_window(6);
  window_print(print_mode_cut, "ab");
  EXPECT_EQ(pc::cell_attribute(interior_top, interior_left), text_attribute);
  // This cell was not printed on and still has the attribute from opening the window, which
  // differs from the one that clearing and scrolling leave.
  EXPECT_EQ(pc::cell_attribute(interior_top, interior_left + 2), 0x3F);  // frame colours
  // The new colours apply to later printing, which is on row 2 because the first print ended its
  // line: 10 on 4 gives 0x4A.
  set_window_colors(10, 4);
  window_print(print_mode_cut, "cd");
  EXPECT_EQ(pc::cell_attribute(interior_top + 1, interior_left + 1), 0x4A);
}

TEST_F(WindowText, EndingTheLastLineScrollsTheInterior) {
  open_text_window(6, 3);
  window_print(print_mode_cut, "one");
  window_print(print_mode_cut, "two");
  // Ending the third line in a window of three rows scrolls once, so "one" is lost and the cursor
  // stays on an empty row 3.
  window_print(print_mode_cut, "three");
  EXPECT_EQ(interior_row(1), "two   ");
  EXPECT_EQ(interior_row(2), "three ");
  EXPECT_EQ(interior_row(3), "      ");
  EXPECT_EQ(pc::cell_attribute(interior_top + 2, interior_left), blank_attribute);
  EXPECT_EQ(window_table[1].cursor_row, 3);
  EXPECT_EQ(window_table[1].cursor_column, 1);
  // A wrap running past the last row scrolls at every line end.
  window_print(print_mode_wrap, "abcdefghijklm");
  // The 13 characters take three lines, "abcdef", "ghijkl" and "m", each written on row 3 and then
  // scrolled up. After three scrolls the first has left the window and the other two are on rows 1
  // and 2.
  EXPECT_EQ(interior_row(1), "ghijkl");
  EXPECT_EQ(interior_row(2), "m     ");
  EXPECT_EQ(interior_row(3), "      ");
  // The frame is untouched.
  EXPECT_EQ(cells(interior_top - 1, interior_left - 1, interior_left + 6), "┌──────┐");
  EXPECT_EQ(cells(interior_top + 3, interior_left - 1, interior_left + 6), "└──────┘");
}

TEST_F(WindowText, ClearAndScrollKeepTheCursor) {
  open_text_window(6, 3);
  window_print(print_mode_cut, "one");
  window_print(print_mode_cut, "two");
  // The staying print puts the cursor at row 3, column 2, a place that neither scrolling nor
  // clearing would set by itself, so a cursor that moved would show.
  window_print(-print_mode_cut, "x");
  scroll_window(1);
  EXPECT_EQ(interior_row(1), "two   ");
  EXPECT_EQ(interior_row(2), "x     ");
  EXPECT_EQ(window_table[1].cursor_row, 3);
  EXPECT_EQ(window_table[1].cursor_column, 2);
  clear_window();
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(interior_row(row), "      ");
    EXPECT_EQ(pc::cell_attribute(interior_top + row - 1, interior_left + 5), blank_attribute);
  }
  EXPECT_EQ(window_table[1].cursor_row, 3);
  EXPECT_EQ(window_table[1].cursor_column, 2);
  EXPECT_TRUE(pointer_shown());
}

TEST_F(WindowText, SeparatorJoinsTheFrame) {
  struct Case {
    int border;
    const char* line;
  };
  const Case cases[] = {{1, "├──────┤"}, {2, "╠══════╣"}, {0, "────────"}};
  for (const Case& c : cases) {
    // Opening handle 1 again replaces the window, so each border style starts with a fresh frame.
    open_text_window(6, 4, c.border);
    draw_window_separator(2);
    EXPECT_EQ(cells(interior_top + 1, interior_left - 1, interior_left + 6), c.line) << c.border;
    EXPECT_EQ(pc::cell_attribute(interior_top + 1, interior_left - 1), 0x3F);
    EXPECT_EQ(pc::cell_attribute(interior_top + 1, interior_left + 6), 0x3F);
  }
  // Painting over the window too makes a stray write show up anywhere on the screen. Rows 0 and 5
  // lie just outside the interior's rows 1 to 4.
  paint_test_desktop();
  const std::string before = display_bytes();
  draw_window_separator(0);
  draw_window_separator(5);
  EXPECT_TRUE(screen_is(before));
  EXPECT_TRUE(pointer_shown());
}

TEST_F(WindowText, BoxInsideTheWindowKeepsItsInterior) {
  open_text_window(10, 4);
  set_window_cursor(2, 3);
  window_print(-print_mode_cut, "xy");
  // Corners are interior positions, top and left first. The text starts at row 2, column 3, the
  // first cell inside the box, so it must survive the drawing.
  draw_window_box(1, 2, 3, 7);
  EXPECT_EQ(interior_row(1), " ┌────┐   ");
  EXPECT_EQ(interior_row(2), " │xy  │   ");
  EXPECT_EQ(interior_row(3), " └────┘   ");
  EXPECT_EQ(pc::cell_attribute(interior_top, interior_left + 1), 0x3F);
  // Too small to draw.
  draw_window_box(4, 1, 4, 10);
  EXPECT_EQ(interior_row(4), "          ");
}

TEST_F(WindowText, NothingWithoutAWindow) {
  // No window has been opened, so each call below must leave the desktop as painted. The entry of
  // window 1 is checked as well, because a cursor stored there would not show on the screen.
  paint_test_desktop();
  const std::string before = display_bytes();
  window_print(print_mode_cut, "abc");
  window_print(print_mode_centred, "abc");
  clear_window();
  scroll_window(1);
  draw_window_separator(1);
  draw_window_box(1, 1, 3, 3);
  set_window_cursor(2, 2);
  set_window_colors(1, 2);
  EXPECT_TRUE(screen_is(before));
  EXPECT_EQ(window_table[1].cursor_row, 0);
}

}  // namespace
}  // namespace morvo
