/*
 * Opens buttons of the different kinds in a real window and checks the cells they draw, the state
 * they keep and their place in the button table. Calls act on the current window, so a dialog is
 * opened first, and ids are looked up within that window. Most checks read the emulated display
 * through helpers that take interior coordinates, counted from 1. Button records lie packed in a
 * global table with button_count entries, which is why several tests check the slots as well as
 * the screen.
 */
#include "window/buttons.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/cp437.h"
#include "pc/ending.h"
#include "pc/scripted_front_end.h"
#include "window/window_frames.h"
#include "window/window_tables.h"
#include "window_invariants.h"

namespace morvo {
namespace {

using testing::display_bytes;
using testing::screen_is;
using testing::start_window_manager;
using testing::window_invariants_hold;
using Buttons = testing::WindowDesktop;

// Interior from row 5, column 10: interior (r, c) is screen (4 + r, 9 + c).
constexpr int interior_top = 5;
constexpr int interior_left = 10;
constexpr int normal = 0x70;   // text 0 on 7
constexpr int bracket = 0x7F;  // highlight 15 on 7
constexpr int pressed = 0x07;  // reversed
// Cells without a button carry the frame colours, 3 * 16 + 15, so an erased button can be told
// from blanks drawn in the text colours.
constexpr int erased = 0x3F;   // frame 15 on 3
constexpr int bar = 0x70;      // scroll bars: 0 on 7 always

void open_dialog(int handle = 1, int resizable = 0) {
  // The interior covers rows 5 to 20 and columns 10 to 60, which is 16 rows of 51 cells.
  open_window(handle, interior_top, interior_left, 20, 60, 0, 7, 15, 3, 15, 0, 0, resizable, 0, 1,
              "");
}

int screen_row(int row) {
  return interior_top + row - 1;
}
int screen_column(int column) {
  return interior_left + column - 1;
}

// Interior cells of one row as UTF-8.
std::string cells(int row, int first, int count) {
  // Cut before the conversion, while each cell is one byte; arrows and shades take three bytes in
  // UTF-8 and would spoil the count.
  return pc::cp437_to_utf8(
      pc::screen_row(pc::machine(), screen_row(row)).substr(screen_column(first) - 1, count));
}

int attribute(int row, int column) {
  return pc::cell_attribute(screen_row(row), screen_column(column));
}

// One letter a cell: n normal, b focused bracket, p pressed, e erased.
std::string attributes(int row, int first, int count) {
  std::string out;
  for (int c = first; c < first + count; ++c) {
    // Scroll bar cells read as n too, since bar and normal are the same value.
    out += attribute(row, c) == normal    ? 'n'
           : attribute(row, c) == bracket ? 'b'
           : attribute(row, c) == pressed ? 'p'
           : attribute(row, c) == erased  ? 'e'
                                          : '?';
  }
  return out;
}

void put_char(int row, int column, char c) {
  // Writes the character byte behind the button module's back and leaves the attribute alone.
  // Interior (2, 9) is screen (6, 18), so the offset is (5 * 80 + 17) * 2 = 834.
  pc::machine().display[static_cast<std::size_t>(
      ((screen_row(row) - 1) * 80 + screen_column(column) - 1) * 2)] = static_cast<std::uint8_t>(c);
}

TEST_F(Buttons, PushButtonLooks) {
  open_dialog();
  open_button(1, push_normal, "OK", 2, 3, 0, 0, button_push);
  // The button takes its label plus four cells, here columns 3 to 8; the seventh cell read must
  // still be plain window.
  EXPECT_EQ(cells(2, 3, 7), "< OK > ");
  EXPECT_EQ(attributes(2, 3, 7), "nnnnnne");
  // Focus highlights the two brackets only, while pressing reverses all six cells.
  set_button_state(1, push_focused);
  EXPECT_EQ(cells(2, 3, 6), "< OK >");
  EXPECT_EQ(attributes(2, 3, 6), "bnnnnb");
  set_button_state(1, push_pressed);
  EXPECT_EQ(cells(2, 3, 6), "< OK >");
  EXPECT_EQ(attributes(2, 3, 6), "pppppp");
  EXPECT_EQ(get_button_state(1), push_pressed);
  set_button_state(1, 4);  // refused
  EXPECT_EQ(get_button_state(1), push_pressed);
  EXPECT_EQ(scroll_bar_length(1), 0);
  EXPECT_TRUE(pointer_shown());
}

TEST_F(Buttons, SwitchLooks) {
  open_dialog();
  struct Case {
    int kind, state;
    const char* look;
  };
  const Case cases[] = {{button_check_box, 1, "[ ] Box"},
                        {button_check_box, 2, "[X] Box"},
                        {button_option, 1, "( ) Box"},
                        {button_option, 2, "(♦) Box"}};
  for (const Case& c : cases) {
    // Reopening id 5 replaces the button each time, so the count ends at 1 after four rounds.
    open_button(5, c.state, "Box", 3, 1, 0, 0, c.kind);
    EXPECT_EQ(cells(3, 1, 8), std::string(c.look) + " ") << c.look;
    EXPECT_EQ(attributes(3, 1, 8), "nnnnnnne");
  }
  EXPECT_EQ(button_count, 1);
}

TEST_F(Buttons, TrailingBlanksAreNeitherShownNorErased) {
  open_dialog();
  open_button(1, push_normal, "OK   ", 2, 3, 0, 0, button_push);
  EXPECT_EQ(button_table[1].label, fixed_text("OK", label_width));
  EXPECT_EQ(cells(2, 3, 7), "< OK > ");
  // Marks the cell just after "< OK >". If the three trailing blanks of the label counted, the
  // button would reach column 11 and closing it would wipe the mark.
  put_char(2, 9, '#');
  close_button(1);
  EXPECT_EQ(cells(2, 3, 7), "      #");
  EXPECT_EQ(attributes(2, 3, 6), "eeeeee");
  EXPECT_EQ(button_count, 0);
}

TEST_F(Buttons, OpeningAnOpenIdReplacesTheButton) {
  open_dialog();
  open_button(1, push_normal, "A long label", 2, 3, 0, 0, button_push);
  open_button(2, switch_off, "Other", 6, 3, 0, 0, button_check_box);
  open_button(1, push_focused, "OK", 4, 3, 0, 0, button_push);
  EXPECT_EQ(button_count, 2);
  // The old label has 12 characters, so 12 + 4 = 16 cells must be cleared.
  EXPECT_EQ(cells(2, 3, 16), std::string(16, ' '));
  EXPECT_EQ(attributes(2, 3, 16), std::string(16, 'e'));
  EXPECT_EQ(cells(4, 3, 6), "< OK >");
  EXPECT_EQ(get_button_state(1), push_focused);
  // Replacing removes the old record and appends the new one: button 2 moves down to slot 1 and
  // button 1 comes back in slot 2.
  EXPECT_EQ(find_button(1), 2);
  EXPECT_EQ(cells(6, 3, 9), "[ ] Other");
}

TEST_F(Buttons, VerticalScrollBar) {
  open_dialog();
  open_button(1, 3, "", 5, 2, 14, 0, button_vertical_scroll_bar);
  // Rows 5 to 14 are ten cells; two hold the arrows, so the track has 8 positions. Position p lies
  // on row 5 + p, which puts state 3 on row 8.
  EXPECT_EQ(scroll_bar_length(1), 8);
  std::string column;
  for (int row = 5; row <= 14; ++row) {
    column += cells(row, 2, 1);
    EXPECT_EQ(attribute(row, 2), bar);
  }
  EXPECT_EQ(column, "↑░░█░░░░░↓");
  EXPECT_EQ(cells(15, 2, 1), " ");
  set_button_state(1, 8);
  column.clear();
  for (int row = 5; row <= 14; ++row) {
    column += cells(row, 2, 1);
  }
  EXPECT_EQ(column, "↑░░░░░░░█↓");
  close_button(1);
  for (int row = 5; row <= 14; ++row) {
    EXPECT_EQ(cells(row, 2, 1), " ");
    EXPECT_EQ(attribute(row, 2), erased);
  }
}

TEST_F(Buttons, ScrollBarStateIsClampedOnOpening) {
  open_dialog();
  struct Case {
    int kind, state, expected;
  };
  // One rectangle serves both kinds: rows 5 to 14 allow 1 to 8, columns 10 to 30 allow 1 to 19.
  // States outside are moved to the nearer end instead of ending the program.
  const Case cases[] = {{button_vertical_scroll_bar, 0, 1},
                        {button_vertical_scroll_bar, -5, 1},
                        {button_vertical_scroll_bar, 20, 8},
                        {button_horizontal_scroll_bar, 0, 1},
                        {button_horizontal_scroll_bar, 30, 19}};
  for (const Case& c : cases) {
    open_button(1, c.state, "", 5, 10, 14, 30, c.kind);
    EXPECT_EQ(get_button_state(1), c.expected);
  }
}

TEST_F(Buttons, HorizontalScrollBar) {
  open_dialog();
  open_button(1, 1, "", 2, 10, 0, 30, button_horizontal_scroll_bar);
  EXPECT_EQ(scroll_bar_length(1), 19);
  EXPECT_EQ(
      cells(2, 9, 23), " ←█" + [] {
        std::string track;
        for (int i = 0; i < 18; ++i) track += "░";
        return track;
      }() + "→ ");
  EXPECT_EQ(attribute(2, 11), bar);
  set_button_state(1, 19);
  EXPECT_EQ(cells(2, 11, 1), "░");
  EXPECT_EQ(cells(2, 29, 2), "█→");
  // Out of the track the position is stored but no thumb leaves the bar.
  set_button_state(1, 25);
  EXPECT_EQ(get_button_state(1), 25);
  EXPECT_EQ(cells(2, 29, 4), "░→  ");
  // Position 25 would fall on column 10 + 25 = 35, well past the right arrow at column 30; that
  // cell must be untouched.
  EXPECT_EQ(attribute(2, 35), erased);
  close_button(1);
  EXPECT_EQ(cells(2, 10, 21), std::string(21, ' '));
  EXPECT_EQ(cells(2, 31, 1), " ");
}

TEST_F(Buttons, ToggleAndRefusedStatesRedraw) {
  open_dialog();
  open_button(1, switch_on, "Box", 2, 1, 0, 0, button_check_box);
  toggle_button(1);
  EXPECT_EQ(get_button_state(1), switch_off);
  EXPECT_EQ(cells(2, 1, 3), "[ ]");
  // A stray mark inside the brackets: its disappearance proves that the refused state still caused
  // a redraw.
  put_char(2, 2, '#');
  set_button_state(1, 3);  // refused, but redrawn
  EXPECT_EQ(get_button_state(1), switch_off);
  EXPECT_EQ(cells(2, 1, 3), "[ ]");
  open_button(2, push_normal, "OK", 4, 1, 0, 0, button_push);
  toggle_button(2);
  // Toggling a normal push button gives it the focus; a pressed one stays pressed.
  EXPECT_EQ(attributes(4, 1, 6), "bnnnnb");
  set_button_state(2, push_pressed);
  toggle_button(2);
  EXPECT_EQ(get_button_state(2), push_pressed);
  open_button(3, 0, "", 6, 1, 8, 10, button_press_area);
  // A press area keeps state 0 whatever is set or toggled.
  set_button_state(3, 7);
  toggle_button(3);
  EXPECT_EQ(get_button_state(3), 0);
}

TEST_F(Buttons, AreasDrawAndEraseNothing) {
  open_dialog();
  const std::string before = display_bytes();
  // Areas take states such as 99 and -3 that would end the program for a push button or a switch.
  open_button(1, 99, "Area", 2, 2, 4, 20, button_press_area);
  open_button(2, -3, "", 5, 2, 6, 20, button_release_area);
  EXPECT_TRUE(screen_is(before));
  EXPECT_EQ(button_count, 2);
  // Id 0 stands for all buttons of the current window.
  close_button(0);
  EXPECT_TRUE(screen_is(before));
  EXPECT_EQ(button_count, 0);
}

TEST_F(Buttons, CloseAllTakesOnlyTheCurrentWindows) {
  open_dialog(1);
  open_button(1, push_normal, "A1", 1, 1, 0, 0, button_push);
  open_window(2, 15, 20, 22, 70, 0, 7, 15, 3, 15, 0, 0, 0, 0, 1, "");
  // Both windows use ids 1 and 2, and raising them in turn stores the records as A1, B1, A2, B2.
  // Closing window 1's buttons then has to close gaps in the middle of the table without skipping
  // or losing a record.
  open_button(1, push_normal, "B1", 1, 1, 0, 0, button_push);
  raise_window(1);
  open_button(2, push_normal, "A2", 3, 1, 0, 0, button_push);
  raise_window(2);
  open_button(2, switch_on, "B2", 3, 1, 0, 0, button_check_box);
  raise_window(1);
  close_button(0);
  ASSERT_EQ(button_count, 2);
  EXPECT_EQ(button_table[1].window, 2);
  EXPECT_EQ(trim_right(button_table[1].label), "B1");
  EXPECT_EQ(button_table[2].window, 2);
  EXPECT_EQ(button_table[2].state, switch_on);
  EXPECT_TRUE(window_invariants_hold());
}

TEST_F(Buttons, ResizableWindowTakesOnlyScrollBars) {
  open_dialog(1, -1);
  const std::string before = display_bytes();
  // The refusal is silent: no record, no drawing and no program end, though state 1 is valid for a
  // push button or a switch.
  for (int kind = button_push; kind <= button_release_area; ++kind) {
    open_button(1, 1, "OK", 2, 2, 3, 10, kind);
  }
  // Kind 0 ends the program in a fixed window, so the resizable test must come before the check of
  // kind and state.
  open_button(2, 9, "OK", 2, 2, 3, 10, 0);  // not even checked
  EXPECT_EQ(button_count, 0);
  EXPECT_TRUE(screen_is(before));
  open_button(3, 1, "", 2, 2, 6, 0, button_vertical_scroll_bar);
  open_button(4, 1, "", 8, 2, 0, 6, button_horizontal_scroll_bar);
  EXPECT_EQ(button_count, 2);
  EXPECT_EQ(cells(2, 2, 1), "↑");
}

TEST_F(Buttons, InvalidKindOrStateEndsTheProgram) {
  struct Case {
    int kind, state;
  };
  const Case cases[] = {{0, 1},
                        {8, 1},
                        {-1, 1},
                        {button_push, 0},
                        {button_push, 4},
                        {button_check_box, 3},
                        {button_option, 0}};
  for (const Case& c : cases) {
    // Every case starts the window manager afresh, because the one before ended the program with
    // its dialog still open.
    start_window_manager();
    open_dialog();
    try {
      open_button(4, c.state, "OK", 2, 2, 0, 0, c.kind);
      ADD_FAILURE() << "kind " << c.kind << " state " << c.state << " accepted";
    } catch (const pc::ProgramEnd& end) {
      EXPECT_NE(end.status, pc::exit_normal);
      ASSERT_FALSE(end.report.empty());
      // A report without a line break can be searched for as one piece in the screen picture.
      EXPECT_EQ(end.report.find('\n'), std::string::npos);
      EXPECT_NE(pc::screen_picture(pc::machine()).find(pc::cp437_to_utf8(end.report)),
                std::string::npos)
          << "message not on screen";
    }
    // The check has to come before the record is added, or a refused button would stay in the
    // table.
    EXPECT_EQ(button_count, 0);
  }
}

TEST_F(Buttons, UnknownIdsAndNoWindow) {
  const std::string before = display_bytes();
  open_button(1, push_normal, "OK", 2, 2, 0, 0, button_push);  // no window
  EXPECT_EQ(button_count, 0);
  open_dialog();
  open_button(1, push_normal, "OK", 2, 2, 0, 0, button_push);
  const std::string shown = display_bytes();
  // None of the calls with the unknown id 9 may draw, end the program or touch button 1; the
  // queries answer 0.
  draw_button(9);
  set_button_state(9, 2);
  toggle_button(9);
  close_button(9);
  EXPECT_EQ(get_button_state(9), 0);
  EXPECT_EQ(scroll_bar_length(9), 0);
  EXPECT_TRUE(screen_is(shown));
  EXPECT_EQ(button_count, 1);
  close_window(1);
  EXPECT_TRUE(screen_is(before));
  // Closing the window takes its buttons along, so id 1 is unknown again.
  EXPECT_EQ(get_button_state(1), 0);
  close_button(0);
  // Whatever hides the pointer must show it again, on the paths that return early too.
  EXPECT_TRUE(pointer_shown());
}

}  // namespace
}  // namespace morvo
