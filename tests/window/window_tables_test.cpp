/*
 * Drives the window, button and edit field tables through the calls that change them, then
 * compares entries, counts and lookups with values worked out by hand. Each test starts from the
 * fixture's freshly started window manager, so entry numbers and stacking follow from the test's
 * own calls. Controls go to the current window, which is why a window is opened first and why
 * raising another one changes what a lookup finds. Entries are numbered from 1, and lookups give 0
 * when nothing matches.
 */
#include "window/window_tables.h"

#include <gtest/gtest.h>

#include "window/buttons.h"
#include "window/edit_fields.h"
#include "window/window_frames.h"
#include "window_invariants.h"

namespace morvo {
namespace {

using testing::window_invariants_hold;
using WindowTables = testing::WindowDesktop;

// Fixes colours, flags, border and title so that the tests differ just in handle and position. The
// corners are those of the interior; the frame lies one cell further out.
void open_plain(int handle, int top, int left, int bottom, int right) {
  open_window(handle, top, left, bottom, right, 7, 0, 0, 7, 15, 0, 0, 0, 0, 1, "");
}

TEST_F(WindowTables, StartUpStateHasNoWindow) {
  EXPECT_EQ(get_current_window(), -1);
  EXPECT_EQ(free_window_handle(), 1);
  for (int h = 1; h <= max_windows; ++h) {
    EXPECT_EQ(window_table[h].handle, free_handle);
    EXPECT_EQ(window_width(h), 0);
    EXPECT_EQ(window_height(h), 0);
    EXPECT_EQ(window_stack[h], -1);
    EXPECT_EQ(window_table[h].title, Text(15, ' '));
  }
  EXPECT_EQ(button_table[1].id, -1);
  EXPECT_EQ(button_table[50].window, -1);
  EXPECT_EQ(edit_field_table[20].text, Text(255, ' '));
  EXPECT_EQ(window_at(10, 10), 0);
  // Unused button entries carry id -1, so a search for -1 must not take one of them for a match.
  EXPECT_EQ(find_button(-1), 0);
  EXPECT_TRUE(window_invariants_hold());
}

TEST_F(WindowTables, FreeHandleIsTheLowestFreeEntry) {
  for (int h = 1; h <= max_windows; ++h) {
    // Every window has the same size and is shifted by one cell from the last. Window 5 covers
    // columns 7 to 25 and rows 8 to 11, hence width 19 and height 4.
    open_plain(h, 3 + h, 2 + h, 6 + h, 20 + h);
  }
  EXPECT_EQ(free_window_handle(), 0);
  EXPECT_EQ(window_width(5), 19);
  EXPECT_EQ(window_height(5), 4);
  close_window(4);
  EXPECT_EQ(free_window_handle(), 4);
  EXPECT_EQ(window_width(4), 0);
  EXPECT_TRUE(window_invariants_hold());
}

TEST_F(WindowTables, WindowAtCountsTheFrameButNotTheShadow) {
  open_plain(1, 5, 10, 8, 30);      // frame rows 4..9, columns 9..31
  EXPECT_EQ(window_at(6, 32), 0);   // right shadow strip
  EXPECT_EQ(window_at(10, 15), 0);  // bottom shadow strip
  EXPECT_EQ(window_at(9, 31), 1);   // bottom-right frame corner
  open_plain(2, 7, 25, 12, 40);     // frame rows 6..13, columns 24..41
  struct Case {
    int row, column, expected;
  };
  // Window 2 was opened last and is on top. The two frames share rows 6 to 9 and columns 24 to 31,
  // so (8, 28) lies in both and the stack decides.
  const Case cases[] = {
      {4, 9, 1},    // window 1's top-left frame corner
      {9, 15, 1},   // window 1's bottom frame line, clear of window 2
      {8, 28, 2},   // overlap: window 2 is higher on the stack
      {6, 24, 2},   // window 2's top-left frame corner
      {13, 41, 2},  // window 2's bottom-right frame corner
      {14, 30, 0},  // window 2's bottom shadow strip
      {7, 42, 0},   // window 2's right shadow strip
      {3, 9, 0},    // above everything
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_at(c.row, c.column), c.expected) << c.row << "," << c.column;
  }
  raise_window(1);
  EXPECT_EQ(window_at(8, 28), 1);
  // Window 1's shadow now lies over window 2, which is still found there.
  EXPECT_EQ(window_at(7, 32), 2);
}

TEST_F(WindowTables, FindOnlyTheCurrentWindowsObjects) {
  open_plain(1, 5, 10, 12, 40);
  open_button(7, 1, "One", 1, 1, 0, 0, button_push);
  open_edit_field(3, "x", 3, 1, 0, 7, 5, 5);
  open_plain(2, 15, 10, 20, 40);
  open_button(7, 1, "Two", 1, 1, 0, 0, button_push);
  open_edit_field(3, "y", 3, 1, 0, 7, 5, 5);
  // The result is the entry's index in the table, not the id: both windows own an id 7, and window
  // 2's button was opened second.
  EXPECT_EQ(find_button(7), 2);
  EXPECT_EQ(find_edit_field(3), 2);
  EXPECT_EQ(find_button(8), 0);
  raise_window(1);
  EXPECT_EQ(find_button(7), 1);
  EXPECT_EQ(find_edit_field(3), 1);
  EXPECT_EQ(get_edit_field_text(3), "x");
  EXPECT_TRUE(window_invariants_hold());
}

TEST_F(WindowTables, RemovalKeepsTheLaterEntriesIntact) {
  open_plain(1, 5, 10, 20, 60);
  open_button(1, 1, "A", 1, 1, 0, 0, button_push);
  open_button(2, 2, "B", 3, 4, 0, 0, button_check_box);
  open_button(3, 5, "", 2, 30, 12, 0, button_vertical_scroll_bar);
  // Removing entry 1 moves entries 2 and 3 down by one. The fields are checked one by one because
  // the move has to carry whole records, not just ids.
  close_button(1);
  ASSERT_EQ(button_count, 2);
  const ButtonRecord& b = button_table[1];
  EXPECT_EQ(b.id, 2);
  EXPECT_EQ(b.window, 1);
  EXPECT_EQ(b.label, fixed_text("B", label_width));
  EXPECT_EQ(b.state, 2);
  EXPECT_EQ(b.top, 3);
  EXPECT_EQ(b.left, 4);
  EXPECT_EQ(b.kind, button_check_box);
  const ButtonRecord& bar = button_table[2];
  EXPECT_EQ(bar.id, 3);
  EXPECT_EQ(bar.state, 5);
  EXPECT_EQ(bar.bottom, 12);
  EXPECT_EQ(bar.kind, button_vertical_scroll_bar);
  EXPECT_EQ(find_button(3), 2);
  // Out-of-range indices leave the table alone.
  remove_button_entry(0);
  remove_button_entry(3);
  remove_edit_field_entry(1);
  EXPECT_EQ(button_count, 2);
  EXPECT_EQ(edit_field_count, 0);
}

TEST_F(WindowTables, ResetClearsEverything) {
  open_plain(1, 5, 10, 8, 30);
  open_button(1, 1, "A", 1, 1, 0, 0, button_push);
  // The reset runs with a window still open, so it has to drop the saved screen images itself. It
  // leaves 0 as the current window, while the started state has -1.
  reset_window_module();
  EXPECT_EQ(current_window, 0);
  EXPECT_EQ(window_count, 0);
  EXPECT_EQ(button_count, 0);
  EXPECT_EQ(window_table[1].handle, 0);
  EXPECT_TRUE(saved_screens[1][under_image].empty());
  EXPECT_TRUE(saved_screens[shadow_images][shadow_right_strip].empty());
}

}  // namespace
}  // namespace morvo
