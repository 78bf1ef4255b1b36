/*
 * Opens one-line text fields inside windows and checks both sides of them: the cells and colours
 * on the simulated screen, and the records in edit_field_table. A window is opened first, because
 * a field takes its place and its fallback colours from the current window. cells() and
 * attribute() turn interior coordinates into screen ones, so expectations use the same row and
 * column as the open_edit_field() call. Ids belong to a window, while the table is shared by the
 * windows and stays packed from entry 1.
 */
#include "window/edit_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"
#include "pc/scripted_front_end.h"
#include "window/window_frames.h"
#include "window/window_tables.h"
#include "window_invariants.h"

namespace morvo {
namespace {

using testing::display_bytes;
using testing::screen_is;
using testing::window_invariants_hold;
using EditFields = testing::WindowDesktop;

// Interior from row 5, column 10: interior (r, c) is screen (4 + r, 9 + c).
constexpr int interior_top = 5;
constexpr int interior_left = 10;
constexpr int frame_colours = 0x3F;  // frame 15 on 3

void open_dialog(int handle = 1, int top = interior_top, int resizable = 0) {
  // The interior covers rows top to top + 6 and columns 10 to 60. The frame colours 15 on 3 give 3
  // x 16 + 15 = 0x3F.
  open_window(handle, top, interior_left, top + 6, 60, 0, 7, 15, 3, 15, 0, 0, resizable, 0, 1, "");
}

std::string cells(int row, int first, int count) {
  // Column 3 of the interior is screen column 12, index 10 + 3 - 2 = 11 of the row string. The
  // conversion to UTF-8 comes last, because substr has to count one byte per cell.
  return pc::cp437_to_utf8(pc::screen_row(pc::machine(), interior_top + row - 1)
                               .substr(interior_left + first - 2, count));
}

int attribute(int row, int column) {
  return pc::cell_attribute(interior_top + row - 1, interior_left + column - 1);
}

TEST_F(EditFields, ShowsTheStartOfItsTextInItsColours) {
  open_dialog();
  open_edit_field(1, "12", 2, 3, 0, 7, 6, 5);
  EXPECT_EQ(cells(2, 3, 7), "12     ");
  for (int column = 3; column <= 8; ++column) {
    EXPECT_EQ(attribute(2, column), 0x70) << column;
  }
  // Six cells from column 3 end at column 8, so column 9 must still have the window's colours.
  EXPECT_EQ(attribute(2, 9), frame_colours);
  EXPECT_EQ(get_edit_field_text(1), "12");
  const EditFieldRecord& f = edit_field_table[1];
  // The record is filled to 255 characters: the text, a NUL that marks its end, and 252 blanks.
  EXPECT_EQ(f.text, Text("12") + '\0' + Text(252, ' '));
  EXPECT_EQ(f.window, 1);
  EXPECT_EQ(f.row, 2);
  EXPECT_EQ(f.column, 3);
  EXPECT_EQ(f.width, 6);
  EXPECT_EQ(f.max_length, 5);
  EXPECT_TRUE(pointer_shown());
}

TEST_F(EditFields, ContentIsKeptWhateverTheWidth) {
  open_dialog();
  struct Case {
    std::string text;
    const char* shown;  // the 6 cells of the strip
  };
  // The content ends at the stored NUL and is not trimmed, so the blanks after "ab" come back
  // although the strip pads with blanks too.
  const Case cases[] = {
      {"abcdefghij", "abcdef"}, {"ab  ", "ab    "}, {"", "      "}, {"a b c d", "a b c "}};
  for (const Case& c : cases) {
    open_edit_field(1, c.text, 2, 3, 0, 7, 6, 40);
    EXPECT_EQ(cells(2, 3, 6), c.shown);
    EXPECT_EQ(get_edit_field_text(1), c.text);
  }
  const std::string long_text(300, 'x');
  open_edit_field(1, long_text, 2, 3, 0, 7, 6, 40);
  // Neither the width of 6 nor the maximum of 40 cuts a text given at opening. The 255 characters
  // of the record do, and a text that fills them has no NUL.
  EXPECT_EQ(edit_field_table[1].text, std::string(255, 'x'));
  EXPECT_EQ(get_edit_field_text(1), std::string(255, 'x'));
}

TEST_F(EditFields, BlackOnBlackTakesTheFrameColours) {
  open_dialog();
  struct Case {
    int foreground, background, attribute;
  };
  // The fallback needs both colours to be 0; 4 on 0 is used as given.
  const Case cases[] = {{0, 0, frame_colours}, {0, 7, 0x70}, {4, 0, 0x04}, {15, 1, 0x1F}};
  for (const Case& c : cases) {
    open_edit_field(1, "x", 2, 3, c.foreground, c.background, 4, 4);
    EXPECT_EQ(attribute(2, 3), c.attribute);
    EXPECT_EQ(attribute(2, 6), c.attribute);
  }
  EXPECT_EQ(edit_field_count, 1);
}

TEST_F(EditFields, ReplacingAnIdBlanksTheOldStrip) {
  open_dialog();
  open_edit_field(1, "old text", 2, 3, 0, 7, 10, 20);
  open_edit_field(1, "new", 4, 5, 0, 7, 4, 20);
  EXPECT_EQ(edit_field_count, 1);
  EXPECT_EQ(cells(2, 3, 10), std::string(10, ' '));
  // The old strip had 10 cells from column 3, so columns 3 and 12 are its two ends.
  EXPECT_EQ(attribute(2, 3), frame_colours);
  EXPECT_EQ(attribute(2, 12), frame_colours);
  EXPECT_EQ(cells(4, 5, 4), "new ");
  EXPECT_EQ(get_edit_field_text(1), "new");
}

TEST_F(EditFields, ClosingTheFirstKeepsTheSecondIntact) {
  open_dialog();
  open_edit_field(1, "one", 2, 3, 0, 7, 6, 5);
  open_edit_field(2, "two ", 4, 8, 14, 1, 9, 12);
  close_edit_field(1);
  EXPECT_EQ(cells(2, 3, 6), "      ");
  EXPECT_EQ(attribute(2, 3), frame_colours);
  ASSERT_EQ(edit_field_count, 1);
  // The second field moves down to entry 1 but keeps its id, so an entry number must not be held
  // across a close.
  const EditFieldRecord& f = edit_field_table[1];
  EXPECT_EQ(f.id, 2);
  EXPECT_EQ(f.foreground, 14);
  EXPECT_EQ(f.background, 1);
  EXPECT_EQ(f.row, 4);
  EXPECT_EQ(f.column, 8);
  EXPECT_EQ(f.width, 9);
  EXPECT_EQ(f.max_length, 12);
  EXPECT_EQ(get_edit_field_text(2), "two ");
  EXPECT_EQ(cells(4, 8, 9), "two      ");
  close_edit_field(5);  // unknown: nothing
  EXPECT_EQ(edit_field_count, 1);
  EXPECT_EQ(get_edit_field_text(5), "");
}

TEST_F(EditFields, CloseAllTakesOnlyTheCurrentWindows) {
  open_dialog(1);
  open_edit_field(1, "a1", 2, 3, 0, 7, 6, 5);
  open_dialog(2, 14);
  open_edit_field(1, "b1", 2, 3, 0, 7, 6, 5);
  raise_window(1);
  open_edit_field(2, "a2", 4, 3, 0, 7, 6, 5);
  // Window 1 is current here, so 0 closes its two fields and leaves the one in window 2, although
  // that shares id 1.
  close_edit_field(0);
  ASSERT_EQ(edit_field_count, 1);
  EXPECT_EQ(edit_field_table[1].window, 2);
  EXPECT_EQ(get_edit_field_text(1), "");
  raise_window(2);
  EXPECT_EQ(get_edit_field_text(1), "b1");
  EXPECT_TRUE(window_invariants_hold());
}

TEST_F(EditFields, ResizableWindowPrintsItsMessage) {
  open_dialog(1, interior_top, 1);
  open_edit_field(1, "12", 2, 3, 0, 7, 6, 5);
  EXPECT_EQ(edit_field_count, 0);
  EXPECT_NE(pc::screen_picture(pc::machine())
                .find("EditField cannot be opened on a window that can be re-sized!"),
            std::string::npos);
  EXPECT_TRUE(pointer_shown());
}

TEST_F(EditFields, RedrawFromAnyPosition) {
  open_dialog();
  open_edit_field(1, "abcdefghij", 2, 3, 0, 7, 6, 20);
  // The last argument is the 1-based position of the first character shown: 3 starts at "c", and 8
  // leaves "hij" and three blanks of padding.
  draw_edit_field(1, "abcdefghij", 3);
  EXPECT_EQ(cells(2, 3, 6), "cdefgh");
  draw_edit_field(1, "abcdefghij", 8);
  EXPECT_EQ(cells(2, 3, 7), "hij    ");
  EXPECT_EQ(attribute(2, 8), 0x70);
  EXPECT_EQ(attribute(2, 9), frame_colours);
  const std::string before = display_bytes();
  draw_edit_field(2, "x", 1);  // no such entry
  EXPECT_TRUE(screen_is(before));
  EXPECT_TRUE(pointer_shown());
}

TEST_F(EditFields, StoredForm) {
  // The length 3 is given because a plain literal would stop at its NUL.
  EXPECT_EQ(edit_field_content(edit_field_stored_text(std::string_view("a\0b", 3))), "a");
  EXPECT_EQ(edit_field_content(std::string(255, 'y')), std::string(255, 'y'));
  // With 254 characters there is room for the NUL but for no padding.
  EXPECT_EQ(edit_field_stored_text(std::string(254, 'z')), std::string(254, 'z') + '\0');
}

}  // namespace
}  // namespace morvo
