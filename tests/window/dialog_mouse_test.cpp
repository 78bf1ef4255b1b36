#include "window/dialog_mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "pc/keys.h"
#include "window/buttons.h"
#include "window/dialog_loop.h"
#include "window/edit_fields.h"
#include "window/window_frames.h"
#include "window/window_tables.h"

namespace morvo {
namespace {

using pc::Script;
using testing::cursor_at;
using DialogMouse = testing::DialogTest;

// Window 1: interior rows 5-14, columns 10-50, text 7 on 1, frame 15 on 1,
// highlight 14, movable with a close box. Its objects on the screen:
//   row 4     close box column 9, title bar columns 10-50
//   row 6     push button 1 "OK" 12-17, push button 2 "Cancel" 21-30
//   rows 7-8  press area 5, columns 19-29
//   row 9     edit field 1 ("abc", width 6) 21-26, hot to 27
//   row 10    check box 3 12-20
//   row 11    option button 8 12-18
//   rows 11-12 release area 7, columns 34-39
//   row 13    horizontal scroll bar 6, columns 12-29
//   rows 5-14 vertical scroll bar 4, column 49
constexpr int pressed_attribute = 0x71;  // text colours reversed
constexpr int nowhere_row = 12;          // (12, 15) holds no object
constexpr int nowhere_column = 15;

void open_mouse_dialog(int modal = 1, int handle = 1) {
  open_window(handle, 5, 10, 14, 50, 7, 1, 15, 1, 14, 1, 1, 0, modal, 1, "Mouse");
  open_button(1, push_focused, "OK", 2, 3, 0, 0, button_push);
  open_button(2, push_normal, "Cancel", 2, 12, 0, 0, button_push);
  open_button(5, 0, "", 3, 10, 4, 20, button_press_area);
  open_button(3, switch_off, "Check", 6, 3, 0, 0, button_check_box);
  open_button(8, switch_on, "Opt", 7, 3, 0, 0, button_option);
  open_button(7, 0, "", 7, 25, 8, 30, button_release_area);
  open_button(6, 1, "", 9, 3, 0, 20, button_horizontal_scroll_bar);
  open_button(4, 1, "", 1, 40, 10, 0, button_vertical_scroll_bar);
  open_edit_field(1, "abc", 5, 12, 0, 7, 6, 10);
}

std::function<void(pc::Machine&)> button_state_is(int id, int state) {
  return [id, state](pc::Machine&) { EXPECT_EQ(get_button_state(id), state) << "button " << id; };
}

void expect_spot(const HotSpot& s, std::vector<int> expected) {
  EXPECT_EQ((std::vector<int>{s.top, s.bottom, s.left, s.right, s.target, s.id, s.button_kind}),
            expected);
}

TEST_F(DialogMouse, HotSpotsFollowTheWindowInTableOrder) {
  begin(Script());
  open_mouse_dialog();
  DialogCall call;
  call.window = 1;
  build_hot_spots(call);
  const std::vector<std::vector<int>> press = {
      {4, 4, 10, 50, target_title_bar, 0, 0},
      {6, 6, 12, 17, target_button, 1, button_push},
      {6, 6, 21, 30, target_button, 2, button_push},
      {7, 8, 19, 29, target_button, 5, button_press_area},
      {10, 10, 12, 20, target_button, 3, button_check_box},
      {11, 11, 12, 18, target_button, 8, button_option},
      {13, 13, 12, 29, target_button, 6, button_horizontal_scroll_bar},
      {5, 14, 49, 49, target_button, 4, button_vertical_scroll_bar},
      {9, 9, 21, 27, target_edit_field, 1, 0},
  };
  const std::vector<std::vector<int>> release = {
      {4, 4, 9, 9, target_close_box, 1, 0},
      {6, 6, 12, 17, target_button, 1, button_push},
      {6, 6, 21, 30, target_button, 2, button_push},
      {10, 10, 12, 20, target_button, 3, button_check_box},
      {11, 11, 12, 18, target_button, 8, button_option},
      {11, 12, 34, 39, target_button, 7, button_release_area},
  };
  ASSERT_EQ(call.press_spots.count, static_cast<int16>(press.size()));
  ASSERT_EQ(call.release_spots.count, static_cast<int16>(release.size()));
  for (std::size_t i = 0; i < press.size(); ++i) {
    expect_spot(call.press_spots.spots[i + 1], press[i]);
  }
  for (std::size_t i = 0; i < release.size(); ++i) {
    expect_spot(call.release_spots.spots[i + 1], release[i]);
  }

  // A resizable window puts its corner first; one without marks has none.
  open_window(2, 16, 60, 20, 70, 7, 1, 15, 1, 14, 1, 1, 1, 1, 1, "");
  open_button(1, 1, "", 1, 1, 5, 0, button_vertical_scroll_bar);
  call.window = 2;
  build_hot_spots(call);
  ASSERT_EQ(call.press_spots.count, 3);
  expect_spot(call.press_spots.spots[1], {21, 21, 71, 71, target_resize_corner, 0, 0});
  expect_spot(call.press_spots.spots[2], {15, 15, 60, 70, target_title_bar, 0, 0});
  expect_spot(call.press_spots.spots[3], {16, 20, 60, 60, target_button, 1, 6});
  ASSERT_EQ(call.release_spots.count, 1);
  expect_spot(call.release_spots.spots[1], {15, 15, 59, 59, target_close_box, 2, 0});
  open_window(3, 3, 2, 4, 8, 7, 1, 15, 1, 14, 0, 0, 0, 1, 1, "");
  call.window = 3;
  build_hot_spots(call);
  EXPECT_EQ(call.press_spots.count, 0);
  EXPECT_EQ(call.release_spots.count, 0);
}

TEST_F(DialogMouse, HotSpotTablesKeepTheirFirstTwenty) {
  begin(Script());
  open_window(1, 3, 2, 24, 79, 7, 1, 15, 1, 14, 1, 1, 0, 1, 1, "");
  for (int id = 1; id <= 25; ++id) {
    open_button(id, push_normal, "", id % 20 + 1, id > 20 ? 40 : 1, 0, 0, button_push);
  }
  DialogCall call;
  call.window = 1;
  build_hot_spots(call);
  EXPECT_EQ(call.press_spots.count, max_hot_spots);
  EXPECT_EQ(call.release_spots.count, max_hot_spots);
  EXPECT_EQ(call.press_spots.spots[max_hot_spots].id, 19);        // after the title bar
  EXPECT_EQ(call.release_spots.spots[max_hot_spots].id, 19);      // after the close box
  EXPECT_EQ(hit_hot_spot(call.press_spots, 3 + 21 % 20, 41), 0);  // button 21 left out
}

TEST_F(DialogMouse, PressLookFollowsTheHeldButton) {
  // Button 1 starts focused (2), button 2 normal (1).
  begin(Script()
            .press(6, 13)
            .check(button_state_is(1, push_pressed))
            .check(cursor_at(6, 13))
            .check([](pc::Machine&) { EXPECT_EQ(pc::cell_attribute(6, 14), pressed_attribute); })
            .move(6, 22)
            .check(button_state_is(1, push_focused))
            .check(button_state_is(2, push_pressed))
            .check(cursor_at(6, 22))
            .release(6, 22));
  open_mouse_dialog();
  EXPECT_EQ(run(1, 0), event_button);
  EXPECT_EQ(dialog_event(event_button_id), 2);
  EXPECT_EQ(get_button_state(1), push_focused);
  EXPECT_EQ(get_button_state(2), push_normal);
  EXPECT_EQ(text(6, 21, 30), "< Cancel >");
  EXPECT_EQ(pc_->attribute(6, 23), 0x17);
  EXPECT_TRUE(pointer_shown());
}

TEST_F(DialogMouse, ReleaseOnNothingReportsNothing) {
  begin(Script()
            .press(6, 22)
            .move(nowhere_row, nowhere_column)
            .check(button_state_is(2, push_normal))
            .check(cursor_at(6, 22))  // the pressed look's place
            .move(6, 22)
            .check(button_state_is(2, push_pressed))
            .release(nowhere_row, nowhere_column)
            .key(pc::key_escape));
  open_mouse_dialog();
  EXPECT_EQ(run(1, 0), event_escape);
  EXPECT_EQ(dialog_event(event_button_id), 0);
  EXPECT_EQ(get_button_state(2), push_normal);
  EXPECT_EQ(text(6, 21, 30), "< Cancel >");
}

TEST_F(DialogMouse, ReleaseChoosesWhereverThePressBegan) {
  const struct {
    int row, column, id;
  } cases[] = {
      {6, 13, 1},   // push button
      {10, 20, 3},  // check box, last cell
      {11, 12, 8},  // option button
      {12, 39, 7},  // release area, last cell
  };
  for (const auto& c : cases) {
    begin(
        Script().press(nowhere_row, nowhere_column).move(c.row, c.column).release(c.row, c.column));
    open_mouse_dialog();
    EXPECT_EQ(run(0, 0), event_button) << c.id;
    EXPECT_EQ(dialog_event(event_button_id), c.id);
  }
  // The loop itself never changes a check box or option button.
  EXPECT_EQ(get_button_state(3), switch_off);
  EXPECT_EQ(get_button_state(8), switch_on);
}

TEST_F(DialogMouse, PressOnACheckBoxPlacesTheCursorOnly) {
  begin(Script().press(10, 18).check(cursor_at(10, 13)).release(10, 18));
  open_mouse_dialog();
  EXPECT_EQ(run(1, 0), event_button);
  EXPECT_EQ(dialog_event(event_button_id), 3);
  EXPECT_EQ(get_button_state(3), switch_off);
  EXPECT_EQ(text(10, 12, 20), "[ ] Check");
}

TEST_F(DialogMouse, ScrollBarsReportTheCellPressed) {
  const struct {
    int row, column, id, position;
  } cases[] = {
      {5, 49, 4, scroll_first_cell},  {14, 49, 4, scroll_last_cell}, {9, 49, 4, 4},  {6, 49, 4, 1},
      {13, 12, 6, scroll_first_cell}, {13, 29, 6, scroll_last_cell}, {13, 15, 6, 3},
  };
  for (const auto& c : cases) {
    begin(Script().press(c.row, c.column));
    open_mouse_dialog();
    EXPECT_EQ(run(1, 0), event_button);
    EXPECT_EQ(dialog_event(event_button_id), c.id);
    EXPECT_EQ(dialog_event(event_scroll_position), c.position) << c.row << "," << c.column;
  }
  // Reported while held, after the push button under the press lost its look.
  begin(Script().press(6, 22).check(button_state_is(2, push_pressed)).move(9, 49));
  open_mouse_dialog();
  EXPECT_EQ(run(1, 0), event_button);
  EXPECT_EQ(dialog_event(event_button_id), 4);
  EXPECT_EQ(dialog_event(event_scroll_position), 4);
  EXPECT_EQ(get_button_state(2), push_normal);
  EXPECT_EQ(pc_->attribute(6, 23), 0x17);
}

TEST_F(DialogMouse, PressAreaGivesThePlaceInsideIt) {
  begin(Script().press(8, 21));
  open_mouse_dialog();
  run_dialog(0, 0);
  EXPECT_EQ(dialog_event(take_event), event_button);
  EXPECT_EQ(dialog_event(event_button_id), 5);
  EXPECT_EQ(dialog_event(event_row), 2);
  EXPECT_EQ(dialog_event(event_column), 3);
  EXPECT_EQ(dialog_event(event_scroll_position), 0);
  // A second take gives the same kind and clears the values.
  EXPECT_EQ(dialog_event(take_event), event_button);
  for (int selector : {event_button_id, event_edit_field_id, event_window_handle, event_row,
                       event_column, event_scroll_position}) {
    EXPECT_EQ(dialog_event(selector), 0) << selector;
  }
}

TEST_F(DialogMouse, CloseBoxWorksOnReleaseOnly) {
  begin(Script().press(4, 9).check(button_state_is(1, push_focused)).release(4, 9));
  open_mouse_dialog();
  EXPECT_EQ(run(1, 0), event_close_box);

  begin(Script().press(4, 9).release(nowhere_row, nowhere_column).key(pc::key_escape));
  open_mouse_dialog();
  EXPECT_EQ(run(1, 0), event_escape);
}

TEST_F(DialogMouse, EditFieldClicks) {
  // The cell right of the field counts as the field's.
  begin(Script().press(9, 27));
  open_mouse_dialog();
  EXPECT_EQ(run(1, 0), event_edit_field);
  EXPECT_EQ(dialog_event(event_edit_field_id), 1);
  // Clicking the field being edited ends the call; the typing is kept.
  begin(Script().type("x").press(9, 21).release(9, 21));
  open_mouse_dialog();
  EXPECT_EQ(run(0, 1), event_edit_field);
  EXPECT_EQ(get_edit_field_text(1), "abcx");
  EXPECT_EQ(text(9, 21, 26), "abcx  ");
}

TEST_F(DialogMouse, KeyReadInTheSamePassReplacesTheClick) {
  begin(Script().press(6, 22).together(Script().buttons(0).key(pc::key_escape)));
  open_mouse_dialog();
  EXPECT_EQ(run(1, 0), event_escape);
  EXPECT_EQ(dialog_event(event_button_id), 2);  // the click's value stays
  EXPECT_EQ(get_button_state(2), push_normal);
  // In edit mode a key typed in the pass of a click is applied first.
  begin(Script().move(9, 22).together(Script().buttons(1).key("x")));
  open_mouse_dialog();
  EXPECT_EQ(run(0, 1), event_edit_field);
  EXPECT_EQ(get_edit_field_text(1), "abcx");
}

TEST_F(DialogMouse, ReleaseOverAnotherWindowOnlyForNonModalOnes) {
  // Window 1 lies under window 2 (rows 16-20, columns 30-60); (12, 15) is
  // window 1's, (17, 40) window 2's.
  for (int modal : {0, 1}) {
    begin(Script()
              .press(nowhere_row, nowhere_column)
              .release(nowhere_row, nowhere_column)
              .press(17, 40)
              .release(17, 40)
              .key(pc::key_escape));
    open_mouse_dialog(1, 1);
    open_window(2, 17, 30, 20, 60, 7, 1, 15, 1, 14, 0, 0, 0, modal, 1, "");
    EXPECT_EQ(run(0, 0), modal ? event_escape : event_other_window) << modal;
    EXPECT_EQ(dialog_event(event_window_handle), modal ? 0 : 1);
  }
}

TEST_F(DialogMouse, LeavingForTheMenuBarDropsThePress) {
  begin(Script()
            .press(6, 22)
            .move(1, 22)
            .check(button_state_is(2, push_normal))
            .release(1, 22)
            .press(1, 13)  // a press on row 1 is the menu bar's
            .release(1, 13)
            .key(pc::key_escape));
  open_mouse_dialog();
  EXPECT_EQ(run(1, 0), event_escape);
  EXPECT_EQ(get_button_state(2), push_normal);
  EXPECT_EQ(text(6, 21, 30), "< Cancel >");
}

// A movable window on a painted desktop: interior rows 10-12, columns 30-50,
// title bar on row 9, with a button and a field inside.
void open_movable() {
  open_window(1, 10, 30, 12, 50, 7, 1, 15, 1, 14, 1, 1, 0, 1, 1, "Move");
  open_button(1, push_focused, "OK", 3, 2, 0, 0, button_push);
  open_edit_field(1, "42", 1, 2, 0, 7, 5, 5);
}

// Limits of rows 1-25 and columns 1-80 again, in the driver's points.
bool pointer_free() {
  const pc::MouseDriver& m = pc::machine().mouse;
  return m.min_x == 0 && m.max_x == 79 * 8 && m.min_y == 0 && m.max_y == 24 * 8;
}

TEST_F(DialogMouse, MovingStopsAtEveryScreenEdge) {
  const struct {
    int row, column;  // where the pointer is taken
    int top, left, bottom, right;
  } cases[] = {
      {1, 1, 3, 2, 5, 22},      {1, 80, 3, 59, 5, 79},    {25, 1, 22, 2, 24, 22},
      {25, 80, 22, 59, 24, 79}, {12, 40, 13, 35, 15, 55},  // within the screen
  };
  for (const auto& c : cases) {
    begin(Script().press(9, 35).move(c.row, c.column).release(c.row, c.column));
    testing::paint_test_desktop();
    const std::string desktop = testing::display_bytes();
    open_movable();
    EXPECT_EQ(run(1, 1), event_moved);
    const WindowRecord& w = window_table[1];
    EXPECT_EQ((std::vector<int>{w.top, w.left, w.bottom, w.right}),
              (std::vector<int>{c.top, c.left, c.bottom, c.right}))
        << c.row << "," << c.column;
    EXPECT_EQ(text(w.top - 1, w.left - 1, w.left + 2), "=░░░");
    EXPECT_EQ(text(w.top, w.left + 1, w.left + 2), "42");
    EXPECT_EQ(text(w.top + 2, w.left + 1, w.left + 6), "< OK >");
    EXPECT_TRUE(testing::window_invariants_hold());
    EXPECT_TRUE(pointer_free());
    EXPECT_TRUE(pointer_shown());
    EXPECT_EQ(get_edit_field_text(1), "42");
    close_window(1);
    EXPECT_TRUE(testing::display_bytes() == desktop) << c.row << "," << c.column;
  }
}

TEST_F(DialogMouse, MovingShowsAnOutlineOverTheDesktop) {
  // Taken from (9, 35) to (12, 40): the outline's frame is rows 12-16,
  // columns 34-56, drawn in the highlight colour (14 on 1).
  std::string desktop;
  begin(Script()
            .press(9, 35)
            .move(12, 40)
            .check([&desktop](pc::Machine& m) {
              EXPECT_EQ(pc::cp437_to_utf8(pc::screen_row(m, 12).substr(33, 4)), "=░░░");
              EXPECT_EQ(pc::cell_attribute(12, 34), 0x1E);
              EXPECT_EQ(pc::cp437_to_utf8(pc::screen_row(m, 16).substr(33, 1)), "└");
              // The window is off the screen and the outline's inside untouched.
              for (int column : {29, 31, 45, 52}) {
                EXPECT_EQ(pc::cell_attribute(11, column),
                          static_cast<std::uint8_t>(desktop[((11 - 1) * 80 + column - 1) * 2 + 1]))
                    << column;
              }
              EXPECT_EQ(m.mouse.min_y, 8);  // pointer rows 2 to 21
              EXPECT_EQ(m.mouse.max_y, 160);
            })
            .release(12, 40));
  testing::paint_test_desktop();
  desktop = testing::display_bytes();
  open_movable();
  EXPECT_EQ(run(0, 0), event_moved);
  // The shadow follows the window.
  EXPECT_EQ(pc_->attribute(13, 57), shadow_attribute);
}

TEST_F(DialogMouse, ResizingStopsAtTheSmallestInterior) {
  // A resizable window, interior rows 6-15, columns 20-50, with a scroll bar.
  const struct {
    int row, column, bottom, right;
  } cases[] = {
      {1, 1, 8, 25},  // 3 rows by 6 columns
      {25, 80, 24, 79},
      {12, 30, 11, 29},
  };
  for (const auto& c : cases) {
    begin(Script().press(16, 51).move(c.row, c.column).release(c.row, c.column));
    testing::paint_test_desktop();
    const std::string desktop = testing::display_bytes();
    open_window(1, 6, 20, 15, 50, 7, 1, 15, 1, 14, 1, 1, 1, 1, 1, "Size");
    open_button(1, 1, "", 1, 31, 10, 0, button_vertical_scroll_bar);
    EXPECT_EQ(run(1, 0), event_resized);
    const WindowRecord& w = window_table[1];
    EXPECT_EQ((std::vector<int>{w.top, w.left, w.bottom, w.right}),
              (std::vector<int>{6, 20, c.bottom, c.right}));
    EXPECT_EQ(button_count, 0);
    EXPECT_EQ(text(w.bottom + 1, w.right + 1, w.right + 1), "+");
    EXPECT_EQ(text(w.top - 1, w.left - 1, w.left - 1), "=");
    // The interior shows what lay under the window until the caller redraws.
    EXPECT_EQ(pc_->attribute(w.top, w.left),
              static_cast<std::uint8_t>(desktop[((6 - 1) * 80 + 19) * 2 + 1]));
    EXPECT_TRUE(testing::window_invariants_hold());
    EXPECT_TRUE(pointer_free());
    EXPECT_TRUE(pointer_shown());
    close_window(1);
    EXPECT_TRUE(testing::display_bytes() == desktop) << c.row << "," << c.column;
  }
}

TEST_F(DialogMouse, WithoutAMouseOnlyTheFocusCursorMoves) {
  begin(Script().check(testing::at_key_read(cursor_at(6, 13))).key(pc::key_enter),
        pc::MouseSetup::absent);
  open_mouse_dialog();
  EXPECT_EQ(run(1, 0), event_enter);
}

}  // namespace
}  // namespace morvo
