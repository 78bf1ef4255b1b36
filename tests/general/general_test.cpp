/*
 * Checks the screen and keyboard helpers against a scripted PC. The screen tests paint known
 * contents, call one helper, then read back characters and attributes, both inside the target area
 * and just outside it. They share a fixture with a mouse, because drawing and scrolling also have
 * to leave the pointer's visibility count right. The keyboard tests set or script the shift state,
 * or turn key codes back into characters, and need no mouse.
 */
#include "general/general.h"

#include <gtest/gtest.h>

#include <array>

#include "console/console.h"
#include "mouse/mouse.h"
#include "pc/keys.h"
#include "support/scripted_pc.h"

namespace morvo {
namespace {

using testing::ScriptedPc;

// Joins the attributes of every row, so that one comparison covers the colours of the whole
// screen.
std::string all_attributes(const ScriptedPc& pc) {
  std::string out;
  for (int r = 1; r <= pc::screen_rows; ++r) out += pc.attributes(r);
  return out;
}

// The machine has to exist before the mouse module is reset and the mouse started on it.
// with_mouse is static because it runs in the initializer list, before pc is built.
class General : public ::testing::Test {
 protected:
  General() : pc({}, with_mouse()) {
    reset_mouse_module();
    mouse_reset();
  }
  static pc::MachineSetup with_mouse() {
    pc::MachineSetup setup;
    setup.mouse = pc::MouseSetup::present;
    return setup;
  }
  ScriptedPc pc;
};

// Shows the box layout at its smallest: two size bytes, both 0 for a single cell, then a character
// and attribute pair per cell, then two spaces. That makes 2 + 2 + 2 = 6 bytes.
TEST_F(General, SaveBackgroundOfOneCell) {
  testing::paint_test_pattern();
  ScreenBox box;
  save_background(1, 1, 1, 1, box);
  ASSERT_EQ(box.size(), 6u);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 0);
  EXPECT_EQ(static_cast<unsigned char>(box[2]), pc::cell_char(1, 1));
  EXPECT_EQ(static_cast<unsigned char>(box[3]), pc::cell_attribute(1, 1));
  EXPECT_EQ(box.substr(4), "  ");
}

TEST_F(General, SaveAndRestoreGiveBackTheArea) {
  testing::paint_test_pattern();
  const std::string picture = pc.picture();
  const std::string attributes = all_attributes(pc);
  ScreenBox box;
  save_background(3, 10, 5, 19, box);
  EXPECT_EQ(box.size(), 4u + 2 * 10 * 3);
  // Black-on-black spaces wipe both characters and colours, so a restore that did nothing, or
  // brought back only one of them, would fail.
  set_color(0, 0);
  for (int r = 3; r <= 5; ++r) {
    set_cursor(r, 10);
    print_text(spaces(10));
  }
  restore_background(3, 10, box);
  EXPECT_EQ(pc.picture(), picture);
  EXPECT_EQ(all_attributes(pc), attributes);

  // Elsewhere it covers exactly its own size.
  set_color(7, 0);
  clear_screen();
  restore_background(10, 40, box);
  EXPECT_EQ(pc::cell_char(10, 40), static_cast<unsigned char>(box[2]));
  // Cells are stored row by row. The third row's tenth cell is number 10 x 2 + 9 = 29 from zero,
  // so its attribute is at 2 + 58 + 1 = 61, just before the two closing spaces.
  EXPECT_EQ(pc::cell_attribute(12, 49), static_cast<unsigned char>(box[2 + 2 * (10 * 2 + 9) + 1]));
  EXPECT_EQ(pc.text(10, 39, 39), " ");
  EXPECT_EQ(pc.text(10, 50, 50), " ");
  EXPECT_EQ(pc.row(13), std::string(80, ' '));
}

TEST_F(General, BackgroundBoundsAreGuarded) {
  testing::paint_test_pattern();
  ScreenBox box = "old";
  save_background(1, 1, 1, 81, box);
  save_background(1, 1, 26, 1, box);
  save_background(0, 1, 1, 1, box);
  save_background(1, 0, 1, 1, box);
  // A refused save leaves the caller's box as it was, without even emptying it.
  EXPECT_EQ(box, "old");
  ScreenBox cell;
  save_background(2, 2, 2, 2, cell);
  clear_screen();
  restore_background(0, 1, cell);
  restore_background(1, 81, cell);
  restore_background(26, 1, cell);
  restore_background(1, 0, cell);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(pc.row(r), std::string(80, ' '));
  // The bottom right corner is still valid for a box of one cell.
  restore_background(25, 80, cell);
  EXPECT_EQ(pc::cell_char(25, 80), static_cast<unsigned char>(cell[2]));
}

TEST_F(General, DrawBoxFilledAndOpen) {
  set_color(7, 0);
  clear_screen();
  set_cursor(4, 1);
  print_text(repeat_char(80, 'x'));
  draw_box(3, 2, 6, 7, 15, 1, single_border, 0);
  EXPECT_EQ(pc.text(3, 2, 7), "┌────┐");
  EXPECT_EQ(pc.text(4, 1, 8), "x│xxxx│x");
  EXPECT_EQ(pc.text(6, 2, 7), "└────┘");
  // The background is the high hex digit and the foreground the low one, so 15 on 1 gives 0x1F.
  // Inside, the old 0x07 remains because a fill of 0 leaves the interior alone.
  EXPECT_EQ(pc.attribute(3, 2), 0x1F);
  EXPECT_EQ(pc.attribute(4, 3), 0x07);
  // The cursor ends on the first cell inside the frame, one row and one column in from the top
  // left corner.
  EXPECT_EQ(pc.machine().cursor.row, 4);
  EXPECT_EQ(pc.machine().cursor.column, 3);
  EXPECT_EQ(pc.machine().mouse.visibility, -1);

  // Nine characters are used, in reading order with the fill in the middle; anything after them is
  // ignored. The literal is split because the e of "extra" is a hex digit and would otherwise be
  // taken into the last escape.
  const Text double_set =
      "\xC9\xCD\xBB\xBA\xB0\xBA\xC8\xCD\xBC"
      "extra";
  draw_box(10, 70, 25, 80, 0, 7, double_set, -1);
  EXPECT_EQ(pc.text(10, 70, 80), "╔═════════╗");
  EXPECT_EQ(pc.text(17, 70, 80), "║░░░░░░░░░║");
  EXPECT_EQ(pc.text(25, 70, 80), "╚═════════╝");
  EXPECT_EQ(pc.attribute(17, 75), 0x70);
  EXPECT_EQ(pc.text(9, 70, 80), std::string(11, ' '));
}

TEST_F(General, DrawBoxRefusesBadRectanglesAndShortBorders) {
  set_color(7, 0);
  clear_screen();
  const std::string empty = pc.picture();
  const long calls = pc.machine().mouse.calls;
  draw_box(1, 1, 5, 10, 7, 0, single_border, 0);   // row 1 is the menu bar's
  draw_box(2, 1, 3, 10, 7, 0, single_border, 0);   // two rows high
  draw_box(2, 1, 10, 2, 7, 0, single_border, 0);   // two columns wide
  draw_box(2, 0, 10, 10, 7, 0, single_border, 0);  // off the left
  draw_box(2, 75, 10, 81, 7, 0, single_border, 0);
  draw_box(20, 1, 26, 10, 7, 0, single_border, 0);
  EXPECT_EQ(pc.picture(), empty);
  // An unchanged call count means that bad rectangles are turned away before the mouse is touched.
  EXPECT_EQ(pc.machine().mouse.calls, calls);

  // Eight characters are one short of a full set, so the single border is used instead. Three by
  // three is the smallest box accepted.
  draw_box(2, 1, 4, 3, 7, 0, "########", 1);
  EXPECT_EQ(pc.text(2, 1, 3), "┌─┐");
  EXPECT_EQ(pc.text(3, 1, 3), "│ │");
  EXPECT_EQ(pc.text(4, 1, 3), "└─┘");
}

// Row r's columns as one character each: 'a' + r at columns 10-20.
void letter_rows() {
  set_color(7, 0);
  clear_screen();
  // Row 2 holds 'c' and row 8 holds 'i', so the letter found after a scroll tells which row it
  // came from.
  for (int r = 2; r <= 8; ++r) {
    set_cursor(r, 10);
    print_text(repeat_char(11, 'a' + r));
  }
}

TEST_F(General, ScrollAreaUpDownAndBlank) {
  letter_rows();
  // Variables are passed because scroll_area may write the corners back, as the reversed-corner
  // test shows.
  int top = 3, left = 10, bottom = 5, right = 20;
  scroll_area(top, left, bottom, right, 1, 2);
  EXPECT_EQ(pc.text(2, 10, 20), std::string(11, 'c'));
  // A positive count moves rows up: d, e, f in rows 3 to 5 become e, f, blank. The neighbouring
  // rows 2 and 6 must not change.
  EXPECT_EQ(pc.text(3, 10, 20), std::string(11, 'e'));
  EXPECT_EQ(pc.text(4, 10, 20), std::string(11, 'f'));
  EXPECT_EQ(pc.text(5, 10, 20), std::string(11, ' '));
  EXPECT_EQ(pc.attribute(5, 10), 0x20);
  EXPECT_EQ(pc.text(6, 10, 20), std::string(11, 'g'));

  letter_rows();
  scroll_area(top, left, bottom, right, -2, 9);
  EXPECT_EQ(pc.text(3, 10, 20), std::string(11, ' '));
  EXPECT_EQ(pc.text(4, 10, 20), std::string(11, ' '));
  // Background 9 comes out as 1, since just the low three bits are kept: 9 - 8 = 1.
  EXPECT_EQ(pc.attribute(4, 20), 0x10);
  EXPECT_EQ(pc.text(5, 10, 20), std::string(11, 'd'));
  EXPECT_EQ(pc.text(6, 10, 20), std::string(11, 'g'));

  letter_rows();
  // A count of 0 blanks the whole area instead of moving nothing.
  scroll_area(top, left, bottom, right, 0, 1);
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(pc.text(r, 10, 20), spaces(11));
    for (int c = 10; c <= 20; ++c) EXPECT_EQ(pc.attribute(r, c), 0x10);
    EXPECT_EQ(pc.attribute(r, 21), 0x07);
  }
  EXPECT_EQ(pc.text(6, 10, 20), std::string(11, 'g'));
  EXPECT_EQ(pc.machine().mouse.visibility, -1);
}

TEST_F(General, ScrollAreaSwapsReversedCornersBack) {
  letter_rows();
  int top = 6, left = 20, bottom = 3, right = 10;
  scroll_area(top, left, bottom, right, 1, 0);
  // The corners are exchanged in the caller's own variables, not just inside the call.
  EXPECT_EQ(top, 3);
  EXPECT_EQ(bottom, 6);
  EXPECT_EQ(left, 10);
  EXPECT_EQ(right, 20);
  EXPECT_EQ(pc.text(3, 10, 20), std::string(11, 'e'));
  EXPECT_EQ(pc.text(5, 10, 20), std::string(11, 'g'));
  EXPECT_EQ(pc.text(6, 10, 20), std::string(11, ' '));
  EXPECT_EQ(pc.text(7, 10, 20), std::string(11, 'h'));
}

TEST_F(General, ScrollAreaRefusesRowOneAndOffScreen) {
  letter_rows();
  const std::string picture = pc.picture();
  for (auto [t, l, b, r] : {std::array{1, 10, 5, 20}, std::array{2, 0, 5, 20},
                            std::array{2, 10, 26, 20}, std::array{2, 10, 5, 81}}) {
    // A count of 0 would blank the area, so even a partly performed scroll would alter the
    // picture.
    scroll_area(t, l, b, r, 0, 4);
    EXPECT_EQ(pc.picture(), picture);
  }
}

TEST(ShiftKeyDown, ReadsOneBitOfTheShiftState) {
  pc::reset_machine({});
  pc::machine().shift_state = pc::shift_alt | pc::shift_insert | pc::shift_right_shift;
  // A set bit gives -1, the BASIC form of true, and a clear one 0. Bits 8 and -1 lie outside the
  // range 0 to 7 and also give 0.
  const std::pair<int, int16> cases[] = {{0, -1}, {1, 0},  {2, 0}, {3, -1},
                                         {4, 0},  {7, -1}, {8, 0}, {-1, 0}};
  for (const auto& [bit, down] : cases) EXPECT_EQ(shift_key_down(bit), down) << bit;
}

TEST(ShiftKeyDown, OutOfRangeBitAsksNothing) {
  int shift_polls = 0;
  testing::ScriptedPc pc;
  pc.front_end().on_poll = [&](pc::Machine&, pc::PollKind kind) {
    if (kind == pc::PollKind::shift_state) ++shift_polls;
  };
  shift_key_down(8);
  shift_key_down(-3);
  EXPECT_EQ(shift_polls, 0);
  // A valid bit does poll once, which proves that the counter works and that the zero above means
  // something.
  shift_key_down(alt_bit);
  EXPECT_EQ(shift_polls, 1);
}

TEST(ShiftKeyDown, FollowsTheScriptedAltKey) {
  testing::ScriptedPc pc(pc::Script().alt_down().alt_up());
  // The first loop waits for the scripted press and the second for the release; without both, the
  // test would not end.
  int16 seen = 0;
  while (seen == 0) seen = shift_key_down(alt_bit);
  while (seen != 0) seen = shift_key_down(alt_bit);
  EXPECT_EQ(shift_key_down(insert_bit), 0);
}

TEST(AltKeyChar, ScanCodesBackToCharacters) {
  // Codes 26 and 51 come right after P (25) and M (50), so they check that each letter row stops
  // where it should.
  const std::pair<int, const char*> cases[] = {
      {45, "X"}, {120, "1"}, {129, "0"}, {16, "Q"},  {25, "P"}, {30, "A"}, {38, "L"},
      {44, "Z"}, {50, "M"},  {130, "-"}, {131, "="}, {59, ""},  {26, ""},  {51, ""},
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(alt_key_char(pc::scan_key(static_cast<unsigned char>(code))), text) << code;
  // Round trip: each character is turned into its Alt key and must come back unchanged.
  for (char c : std::string("1234567890QWERTYUIOPASDFGHJKLZXCVBNM-="))
    EXPECT_EQ(alt_key_char(pc::alt_key(c)), Text(1, c));
}

}  // namespace
}  // namespace morvo
