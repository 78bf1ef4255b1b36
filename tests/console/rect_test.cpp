/*
 * Checks that screen rectangles can be saved to a box, written back and recoloured. A box holds
 * two header bytes, width - 1 and height - 1, then a character and an attribute for each cell, row
 * by row. The tests size the box before copy_rect_out fills it, and most paint a pattern first so
 * that a misplaced cell shows.
 */
#include "console/rect.h"

#include <gtest/gtest.h>

#include "console/console.h"
#include "support/scripted_pc.h"

namespace morvo {
namespace {

using testing::ScriptedPc;

TEST(Rectangles, TopLeftCellBoxLayout) {
  ScriptedPc pc;
  testing::paint_test_pattern();
  ScreenBox box = spaces(4);
  copy_rect_out(1, 1, 1, 1, box);
  ASSERT_EQ(box.size(), 4u);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(static_cast<unsigned char>(box[2]), pc::cell_char(1, 1));
  EXPECT_EQ(static_cast<unsigned char>(box[3]), pc::cell_attribute(1, 1));
}

TEST(Rectangles, SavedAreaComesBackExactly) {
  ScriptedPc pc;
  testing::paint_test_pattern();
  const std::string before = pc.picture();
  std::string attributes_before;
  for (int r = 1; r <= 25; ++r) attributes_before += pc.attributes(r);

  // 10 columns by 3 rows need 2 + 2 x 30 = 62 bytes.
  ScreenBox box = spaces(2 + 2 * 10 * 3);
  copy_rect_out(3, 10, 5, 19, box);
  EXPECT_EQ(box[0], 9);
  EXPECT_EQ(box[1], 2);
  // Row by row, left to right, character then attribute.
  EXPECT_EQ(static_cast<unsigned char>(box[2 + 2 * (10 * 1 + 4)]), pc::cell_char(4, 14));
  // Row 5, column 19 is the last cell, at index 29, so its attribute is byte 3 + 58 = 61, the end
  // of the box.
  EXPECT_EQ(static_cast<unsigned char>(box[3 + 2 * (10 * 2 + 9)]), pc::cell_attribute(5, 19));

  // Black on black blanks change both characters and attributes. The picture holds characters
  // alone, so attributes are compared separately.
  set_color(0, 0);
  for (int r = 3; r <= 5; ++r) {
    set_cursor(r, 10);
    print_text(spaces(10));
  }
  copy_rect_in(3, 10, box);
  std::string attributes_after;
  for (int r = 1; r <= 25; ++r) attributes_after += pc.attributes(r);
  EXPECT_EQ(pc.picture(), before);
  EXPECT_EQ(attributes_after, attributes_before);
}

TEST(Rectangles, FullScreenRoundTripAndOffScreenCellsSkipped) {
  ScriptedPc pc;
  testing::paint_test_pattern();
  const std::string before = pc.picture();
  // 25 x 80 cells of two bytes plus the header make 4002.
  ScreenBox box = spaces(4002);
  copy_rect_out(1, 1, 25, 80, box);
  clear_screen();
  copy_rect_in(1, 1, box);
  EXPECT_EQ(pc.picture(), before);

  // Written back lower right, only the cells that fall on screen appear.
  ScreenBox corner = spaces(2 + 2 * 4);
  copy_rect_out(1, 1, 2, 2, corner);
  clear_screen();
  copy_rect_in(25, 80, corner);
  EXPECT_EQ(pc::cell_char(25, 80), static_cast<unsigned char>(corner[2]));
  // The three cells beyond the corner must not wrap round to the top left.
  EXPECT_EQ(pc::cell_char(1, 1), ' ');
}

TEST(Rectangles, SetAttributeKeepsCharacters) {
  ScriptedPc pc;
  testing::paint_test_pattern();
  const std::string before = pc.picture();
  set_rect_attribute(4, 6, 8, 30, 8);
  EXPECT_EQ(pc.picture(), before);
  // The loops take in a margin of one cell, which must not have attribute 8; this relies on the
  // pattern not using 8 there.
  for (int r = 3; r <= 9; ++r) {
    for (int c = 5; c <= 31; ++c) {
      const bool inside = r >= 4 && r <= 8 && c >= 6 && c <= 30;
      EXPECT_EQ(pc.attribute(r, c) == 8, inside) << r << "," << c;
    }
  }
}

TEST(Rectangles, MonochromeModeUsesItsOwnMemory) {
  pc::MachineSetup setup;
  setup.video_mode = pc::mono_text_mode;
  ScriptedPc pc({}, setup);
  EXPECT_EQ(video_segment(), pc::mono_text_segment);
  set_color(0, 7);
  set_cursor(2, 2);
  print_text("M");
  ScreenBox box = spaces(4);
  copy_rect_out(2, 2, 2, 2, box);
  EXPECT_EQ(box.substr(2), "M\x70");
  set_rect_attribute(2, 2, 2, 2, 0x07);
  EXPECT_EQ(pc.attribute(2, 2), 0x07);
  pc::machine().video_mode = pc::colour_text_mode;
  // The segment follows the machine's mode at the time of the call, so switching modes needs no
  // reset.
  EXPECT_EQ(video_segment(), pc::colour_text_segment);
}

}  // namespace
}  // namespace morvo
