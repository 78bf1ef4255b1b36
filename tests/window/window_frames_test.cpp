/*
 * Opens, raises and closes windows on a painted desktop and compares the display memory with what
 * it was or should be. Opening a window saves the cells under it, draws the frame, clears the
 * interior and darkens a shadow to the right and below; closing puts the saved cells back. The top
 * window alone has a shadow, so the shadow moves when the stack changes. Several tests reach the
 * same stack in two ways and demand the same screen, and window_invariants_hold() checks the
 * manager's state along the way.
 */
#include "window/window_frames.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"
#include "pc/scripted_front_end.h"
#include "window/buttons.h"
#include "window/edit_fields.h"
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
using WindowFrames = testing::WindowDesktop;

constexpr int frame_attribute = 0x3F;  // frame 15 on 3
constexpr int title_attribute = 0x3C;  // highlight 12 on 3

void open_framed(int handle, int top, int left, int bottom, int right, int border = 1,
                 std::string_view title = "", int modal = 0) {
  // The four coordinates are those of the interior; the frame lies one cell outside them on each
  // side.
  open_window(handle, top, left, bottom, right, 14, 1, 15, 3, 12, 0, 0, 0, modal, border, title);
}

// Columns first..last of a row as UTF-8.
std::string cells(int row, int first, int last) {
  return pc::cp437_to_utf8(pc::screen_row(pc::machine(), row).substr(first - 1, last - first + 1));
}

TEST(FrameStyle, NumberFromFlags) {
  struct Case {
    int movable, close_box, resizable, modal, border, expected;
  };
  // The number is a sum: movable 1, close box 2, resizable 4, single border 8, double border 16.
  // Any nonzero flag counts as set, so -1, 5 and 1 with border 2 give 1 + 2 + 4 + 16 = 23. Modal
  // makes the number negative, and a sum of 0 becomes 99, which unlike 0 can carry a minus sign.
  // Border 3 adds nothing.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 99},  {0, 0, 0, -1, 0, -99}, {1, 0, 0, 0, 0, 1},  {0, 1, 0, 0, 0, 2},
      {0, 0, 1, 0, 0, 4},   {0, 0, 0, 0, 1, 8},    {0, 0, 0, 0, 2, 16}, {0, 0, 0, 0, 3, 99},
      {-1, 5, 1, 0, 2, 23}, {1, 1, 1, 1, 1, -15},  {0, 0, 0, 1, 1, -8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame_style_number(c.movable, c.close_box, c.resizable, c.modal, c.border),
              c.expected);
  }
}

TEST(FrameStyle, TextForEveryStyle) {
  // Each text is twelve frame characters and "ST". In the style number, 1 puts ░ in second place,
  // 2 puts = in first place, 4 puts + in ninth place, and 8 or 16 chooses the lines. Style 13 = 8
  // + 4 + 1 is thus a single frame with ░ and +.
  const char* const texts[] = {
      "            ST", " ░          ST", "=           ST", "=░          ST", "        +   ST",
      " ░      +   ST", "=       +   ST", "=░      +   ST", "┌─┐│ │└─┘├─┤ST", "┌░┐│ │└─┘├─┤ST",
      "=─┐│ │└─┘├─┤ST", "=░┐│ │└─┘├─┤ST", "┌─┐│ │└─+├─┤ST", "┌░┐│ │└─+├─┤ST", "=─┐│ │└─+├─┤ST",
      "=░┐│ │└─+├─┤ST", "╔═╗║ ║╚═╝╠═╣ST", "╔░╗║ ║╚═╝╠═╣ST", "=═╗║ ║╚═╝╠═╣ST", "=░╗║ ║╚═╝╠═╣ST",
      "╔═╗║ ║╚═+╠═╣ST", "╔░╗║ ║╚═+╠═╣ST", "=═╗║ ║╚═+╠═╣ST", "=░╗║ ║╚═+╠═╣ST",
  };
  for (int style = 0; style <= 23; ++style) {
    EXPECT_EQ(pc::cp437_to_utf8(frame_style_text(style)), texts[style]) << style;
    EXPECT_EQ(frame_style_text(-style), frame_style_text(style)) << style;
    EXPECT_EQ(text_length(frame_style_text(style)), 14);
  }
  // 24 is the first number past the table. It falls back to the blank text of style 0, as does 99,
  // the number of a frame without border and marks.
  EXPECT_EQ(frame_style_text(24), frame_style_text(0));
  EXPECT_EQ(frame_style_text(99), frame_style_text(0));
  EXPECT_EQ(frame_style_text(-99), frame_style_text(0));
}

TEST_F(WindowFrames, OpenDrawsFrameAndClearedInterior) {
  paint_test_desktop();
  const std::string before = display_bytes();
  open_framed(1, 5, 10, 7, 19);
  EXPECT_EQ(cells(4, 9, 20), "┌──────────┐");
  for (int row = 5; row <= 7; ++row) {
    EXPECT_EQ(cells(row, 9, 20), "│          │");
  }
  EXPECT_EQ(cells(8, 9, 20), "└──────────┘");
  // The interior is included: it is cleared in the frame colours, not in the 14 on 1 that
  // open_framed() also passes.
  for (int row = 4; row <= 8; ++row) {
    for (int column = 9; column <= 20; ++column) {
      EXPECT_EQ(pc::cell_attribute(row, column), frame_attribute) << row << "," << column;
    }
  }
  const WindowRecord& w = window_table[1];
  EXPECT_EQ(w.style, 8);
  EXPECT_EQ(w.cursor_row, 1);
  EXPECT_EQ(w.cursor_column, 1);
  EXPECT_EQ(get_current_window(), 1);
  EXPECT_EQ(window_count, 1);
  EXPECT_TRUE(pointer_shown());
  EXPECT_TRUE(window_invariants_hold());
  close_window(1);
  // The comparison takes in the cells outside the frame, so the shadow has to be gone as well.
  EXPECT_TRUE(screen_is(before));
  EXPECT_EQ(get_current_window(), 0);
  EXPECT_TRUE(pointer_shown());
  EXPECT_TRUE(window_invariants_hold());
}

TEST_F(WindowFrames, NoBorderFrameShowsOnlyItsMarks) {
  open_window(1, 5, 10, 7, 19, 14, 1, 15, 3, 12, 1, 1, 1, 1, 0, "");
  // The three marks add up to 1 + 2 + 4 = 7, and modal negates the sum. On the top line = takes
  // the left corner, ░ fills the ten cells over the interior, and the right corner stays blank.
  EXPECT_EQ(window_table[1].style, -7);
  EXPECT_EQ(cells(4, 9, 20), "=░░░░░░░░░░ ");
  EXPECT_EQ(cells(6, 9, 20), std::string(12, ' '));
  EXPECT_EQ(cells(8, 9, 20), "           +");
  EXPECT_TRUE(window_is_resizable(1));
}

TEST_F(WindowFrames, ReversedCornersOpenTheSameWindow) {
  open_framed(1, 9, 30, 5, 10);
  // The call gave the bottom right corner first. The record holds the corners sorted, so top <=
  // bottom and left <= right are true in the table.
  const WindowRecord& w = window_table[1];
  EXPECT_EQ(w.top, 5);
  EXPECT_EQ(w.left, 10);
  EXPECT_EQ(w.bottom, 9);
  EXPECT_EQ(w.right, 30);
  EXPECT_EQ(cells(4, 9, 9), "┌");
}

TEST_F(WindowFrames, OutOfAreaDoesNothingAtAll) {
  open_framed(1, 5, 10, 8, 30);
  paint_test_desktop();
  const std::string before = display_bytes();
  struct Case {
    int top, left, bottom, right;
  };
  // The interior has to lie in rows 3 to 24 and columns 2 to 79, so that the frame fits in rows 2
  // to 25 and columns 1 to 80. Each case is one cell outside on one side.
  const Case cases[] = {{2, 10, 8, 30}, {5, 1, 8, 30}, {5, 10, 8, 80}, {5, 10, 25, 30}};
  for (const Case& c : cases) {
    // Handle 1 is already open. The area has to be checked before the old window is closed, or a
    // refused call would lose it.
    open_framed(1, c.top, c.left, c.bottom, c.right);
    open_framed(2, c.top, c.left, c.bottom, c.right);
  }
  EXPECT_TRUE(screen_is(before));
  EXPECT_EQ(window_count, 1);
  EXPECT_EQ(window_table[1].top, 5);
  EXPECT_EQ(window_table[2].handle, free_handle);
}

TEST_F(WindowFrames, TitleCentredWithTheOddCellOnTheRight) {
  struct Case {
    int right;  // interior from column 10
    const char* title;
    const char* top_line;  // frame columns 9..right + 1
  };
  // A title is drawn with a blank on each side, so "Gold" takes 6 cells: 20 columns leave 7 and 7,
  // 21 leave 7 and 8. The 15-character title needs 17 cells, and at 16 its right blank is dropped.
  const Case cases[] = {
      {29, "Gold", "┌─────── Gold ───────┐"},           // 20 wide
      {30, "Gold", "┌─────── Gold ────────┐"},          // 21 wide
      {25, "Fifteen chars!!", "┌ Fifteen chars!!┐"},    // 16 wide: cut at w
      {26, "Fifteen chars!!", "┌ Fifteen chars!! ┐"},   // 17 wide: just fits
      {27, "Fifteen chars!!", "┌ Fifteen chars!! ─┐"},  // 18 wide: odd cell right
      {29, "   ", "┌────────────────────┐"},            // blank: nothing drawn
      {29, "Trim  ", "┌─────── Trim ───────┐"},
  };
  for (const Case& c : cases) {
    open_framed(1, 5, 10, 8, c.right, 1, c.title);
    EXPECT_EQ(cells(4, 9, c.right + 1), c.top_line) << c.title << " " << c.right;
  }
  // This looks at the last pass, "Trim" in 20 columns. Its six cells begin at column 10 + 7 = 17,
  // and that leading blank already has the title colours.
  EXPECT_EQ(pc::cell_attribute(4, 17), title_attribute);
  EXPECT_EQ(pc::cell_attribute(4, 16), frame_attribute);
  // Kept to 15 characters.
  open_framed(1, 5, 10, 8, 40, 1, "A title longer than fifteen");
  // The cut falls just after the blank behind "longer", and the record keeps that blank.
  EXPECT_EQ(window_table[1].title, "A title longer ");
}

// Shadow cells: characters kept, attribute 8; nothing else darkened.
struct ShadowCase {
  int top, left, bottom, right;
  int right_first, right_last;  // right strip columns, 0 when absent
  int bottom_last;              // bottom strip's last column, 0 when absent
};

class ShadowGeometry : public testing::WindowDesktop,
                       public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowGeometry, StripsAtTheScreenEdges) {
  const ShadowCase& c = GetParam();
  paint_test_desktop();
  const std::string before = display_bytes();
  open_framed(1, c.top, c.left, c.bottom, c.right);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool in_frame =
          row >= c.top - 1 && row <= c.bottom + 1 && column >= c.left - 1 && column <= c.right + 1;
      if (in_frame) {
        continue;
      }
      // The right strip starts one row below the top of the frame, and the bottom strip two
      // columns in from its left edge.
      const bool in_right = c.right_first > 0 && row >= c.top && row <= c.bottom + 1 &&
                            column >= c.right_first && column <= c.right_last;
      const bool in_bottom = c.bottom_last > 0 && row == c.bottom + 2 && column >= c.left + 1 &&
                             column <= c.bottom_last;
      // Rows and columns count from 1, and a cell takes two bytes, character then attribute: row
      // 5, column 32 is at (4 x 80 + 31) x 2 = 702.
      const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
      // The cast matters because char may be signed, and a value of 128 or more would then compare
      // as negative.
      EXPECT_EQ(pc::cell_char(row, column), static_cast<std::uint8_t>(before[at]));
      const int expected =
          in_right || in_bottom ? shadow_attribute : static_cast<std::uint8_t>(before[at + 1]);
      EXPECT_EQ(pc::cell_attribute(row, column), expected) << row << "," << column;
    }
  }
  EXPECT_TRUE(window_invariants_hold());
  close_window(1);
  EXPECT_TRUE(screen_is(before));
}

// A right side of 77 puts the frame at 78 and leaves the shadow its two columns; 78 leaves one,
// and 79 none, though the bottom strip still runs to column 80. A bottom of 23 puts that strip on
// row 25, and 24 leaves no row for it. The last case is the largest window, which has no shadow.
INSTANTIATE_TEST_SUITE_P(
    Edges, ShadowGeometry,
    ::testing::Values(ShadowCase{5, 10, 12, 60, 62, 63, 63}, ShadowCase{5, 10, 12, 77, 79, 80, 80},
                      ShadowCase{5, 10, 12, 78, 80, 80, 80}, ShadowCase{5, 10, 12, 79, 0, 0, 80},
                      ShadowCase{5, 10, 23, 40, 42, 43, 43}, ShadowCase{5, 10, 24, 40, 42, 43, 0},
                      ShadowCase{3, 2, 24, 79, 0, 0, 0}));

TEST_F(WindowFrames, WindowOverAnotherTakesTheShadowAndGivesItBack) {
  paint_test_desktop();
  open_framed(1, 5, 10, 10, 40);
  window_print(print_mode_cut, "window one");
  const std::string with_a = display_bytes();
  // B covers part of A's shadow and the cells beside it.
  open_framed(2, 8, 30, 14, 60);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // Window 2 has its frame in rows 7 to 15 and columns 29 to 61, and these strips follow from
      // that. Since truth values are compared, no other cell may have the shadow attribute, so the
      // shadow of window 1 must be gone while window 2 is on top.
      const bool b_shadow = (row >= 8 && row <= 15 && column >= 62 && column <= 63) ||
                            (row == 16 && column >= 31 && column <= 63);
      EXPECT_EQ(pc::cell_attribute(row, column) == shadow_attribute, b_shadow)
          << row << "," << column;
    }
  }
  EXPECT_TRUE(window_invariants_hold());
  close_window(2);
  EXPECT_TRUE(screen_is(with_a));
  EXPECT_EQ(get_current_window(), 1);
  EXPECT_TRUE(window_invariants_hold());
}

// Opens the three overlapping windows, each with its own text, in an order.
void open_three(std::initializer_list<int> order) {
  for (int h : order) {
    // The place depends on the handle, not on the order: handle 1 covers rows 7 to 15 and columns
    // 17 to 49, handle 2 rows 10 to 18 and columns 26 to 58. The windows overlap, so a wrong stack
    // order shows on the screen.
    open_framed(h, 4 + 3 * h, 8 + 9 * h, 12 + 3 * h, 40 + 9 * h, 1, "W" + std::to_string(h));
    window_print(print_mode_cut, "text of window " + std::to_string(h));
  }
}

TEST_F(WindowFrames, RaisingTheBottomOfThreeKeepsTheOthersInOrder) {
  paint_test_desktop();
  open_three({1, 2, 3});
  raise_window(1);
  EXPECT_EQ(get_current_window(), 1);
  // Entry 1 is the bottom of the stack and entry 3, the window count, the top.
  EXPECT_EQ(window_stack[1], 2);
  EXPECT_EQ(window_stack[2], 3);
  EXPECT_EQ(window_stack[3], 1);
  EXPECT_TRUE(window_invariants_hold());
  EXPECT_TRUE(pointer_shown());
  const std::string raised = display_bytes();

  // The same screen as opening them in the new order in the first place.
  paint_test_desktop();
  const std::string desktop = display_bytes();
  // The first three windows are painted over, not closed, so the manager is started afresh to keep
  // them out of the second round.
  start_window_manager();
  open_three({2, 3, 1});
  EXPECT_TRUE(screen_is(raised));

  raise_window(1);  // already on top: nothing
  raise_window(5);  // not open: nothing
  EXPECT_TRUE(screen_is(raised));
  close_window(0);
  EXPECT_TRUE(screen_is(desktop));
}

TEST_F(WindowFrames, CloseAllRestoresTheScreenTopFirst) {
  paint_test_desktop();
  const std::string desktop = display_bytes();
  open_three({3, 1, 2});
  open_button(1, 1, "OK", 2, 2, 0, 0, button_push);
  open_edit_field(1, "abc", 3, 2, 0, 7, 6, 10);
  // Handle 0 closes all windows. The order matters because the cells saved under an upper window
  // contain parts of the lower ones.
  close_window(0);
  EXPECT_TRUE(screen_is(desktop));
  EXPECT_EQ(window_count, 0);
  EXPECT_EQ(get_current_window(), 0);
  EXPECT_EQ(button_count, 0);
  EXPECT_EQ(edit_field_count, 0);
  EXPECT_EQ(free_window_handle(), 1);
  EXPECT_TRUE(pointer_shown());
  EXPECT_TRUE(window_invariants_hold());
}

TEST_F(WindowFrames, ClosingACoveredWindowLeavesTheOthers) {
  paint_test_desktop();
  open_three({1, 2, 3});
  // This is the middle window: what it hid of window 1 must reappear, while window 3 above it
  // stays whole.
  close_window(2);
  const std::string after = display_bytes();
  paint_test_desktop();
  start_window_manager();
  open_three({1, 3});
  EXPECT_TRUE(screen_is(after));
  close_window(7);  // not open: nothing
  EXPECT_TRUE(screen_is(after));
}

TEST_F(WindowFrames, OpeningAnOpenHandleReplacesIt) {
  paint_test_desktop();
  const std::string desktop = display_bytes();
  open_framed(1, 5, 10, 10, 40);
  open_button(1, 1, "OK", 2, 2, 0, 0, button_push);
  open_framed(2, 15, 10, 20, 40);
  open_framed(1, 6, 50, 9, 70);
  EXPECT_EQ(window_count, 2);
  // The reopened window goes to the top of the stack, not back to its old place, and the button
  // went with the old window.
  EXPECT_EQ(window_stack[2], 1);
  EXPECT_EQ(button_count, 0);
  EXPECT_EQ(window_table[1].left, 50);
  // Row 5, column 9 was on the left edge of the old window 1, and neither open window covers it,
  // so the desktop's character must be back.
  EXPECT_EQ(cells(5, 9, 9), pc::cp437_to_utf8(Text(1, desktop[((4 * 80) + 8) * 2])));
  close_window(0);
  EXPECT_TRUE(screen_is(desktop));
}

TEST_F(WindowFrames, SaveAndRestoreImages) {
  paint_test_desktop();
  const std::string desktop = display_bytes();
  open_framed(1, 5, 10, 8, 30);
  window_print(print_mode_cut, "inside");
  const std::string shown = display_bytes();
  // The shadow lies outside the window's own area. It has to be taken off first, or the screen
  // would not match the desktop once the cells under the window are back.
  remove_shadow();
  save_window_image(1);
  restore_under_window(1);
  EXPECT_TRUE(screen_is(desktop));
  restore_window_image(1);
  draw_shadow();
  EXPECT_TRUE(screen_is(shown));
  saved_screens[1][window_image].clear();
  // Free handles do nothing.
  save_under_window(2);
  restore_under_window(2);
  save_window_image(0);
  EXPECT_TRUE(saved_screens[2][under_image].empty());
  EXPECT_TRUE(screen_is(shown));
  EXPECT_TRUE(pointer_shown());
}

TEST_F(WindowFrames, ShadowCanBeRemovedOnlyOnce) {
  paint_test_desktop();
  open_framed(1, 5, 10, 8, 30);
  remove_shadow();
  const std::string plain = display_bytes();
  // Something drawn where the shadow was survives a second removal.
  pc::machine().display[((5 - 1) * 80 + 32 - 1) * 2] = '#';
  remove_shadow();
  EXPECT_EQ(pc::cell_char(5, 32), '#');
  // The desktop's character is put back by hand, so that the last comparison can cover the whole
  // screen.
  pc::machine().display[((5 - 1) * 80 + 32 - 1) * 2] =
      static_cast<std::uint8_t>(plain[(4 * 80 + 31) * 2]);
  EXPECT_TRUE(screen_is(plain));
}

}  // namespace
}  // namespace morvo
