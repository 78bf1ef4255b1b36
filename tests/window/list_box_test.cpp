/*
 * Plays scripted keys and mouse clicks into run_list_box(), which runs its own loop until a choice
 * ends it, and checks the screen while the box is still open. The expectations are therefore steps
 * of the script: run_steps() turns a table of Step entries into input, idle steps and checks that
 * read the list back from the screen with read_view(). The modules keep global state, so
 * reset_modules() has to come before the box is run. The result is the number of the selected
 * item, or 0 when the box is cancelled.
 */
#include "window/list_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mouse/mouse.h"
#include "pc/keys.h"
#include "support/scripted_pc.h"
#include "window/dialog_loop.h"
#include "window/window_frames.h"
#include "window/window_tables.h"

namespace morvo {
namespace {

using pc::Script;
using testing::ScriptedPc;

// The box's interior starts at screen row 4, column 26. On the screen:
constexpr int first_line_row = 5;  // list line L on row 4 + L
constexpr int line_left = 33;      // 15 columns, 33 to 47
constexpr int line_right = 47;
constexpr int bar_column = 49;  // arrows on rows 5 and 16, thumb p on 5 + p
constexpr int up_arrow_row = 5;
constexpr int down_arrow_row = 16;
constexpr int top_border_row = 4;
constexpr int bottom_border_row = 17;
constexpr int button_row = 19;  // "< OK >" from 31, "< Cancel >" from 40
constexpr int ok_column = 31;
constexpr int cancel_column = 40;

constexpr int selected_attribute = 0x07;
constexpr int plain_attribute = 0x70;
constexpr int focused_bracket = 0x7F;
constexpr unsigned char thumb_char = 219;

// These are plain tests without a fixture, so state left in the mouse, window and dialog modules
// would carry over from one test to the next. The tables are set up last, after the window module
// has been reset.
void reset_modules() {
  reset_mouse_module();
  reset_window_module();
  reset_dialog_module();
  init_window_tables();
}

void paint_desktop() {
  auto& display = pc::machine().display;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      // One column further changes the letter by 1 and one row further by 7, so an area put back
      // one cell off shows up as a difference. The attributes follow a pattern of their own and
      // stay below 128.
      display[(r * 80 + c) * 2] = static_cast<std::uint8_t>('a' + (r * 7 + c) % 26);
      display[(r * 80 + c) * 2 + 1] = static_cast<std::uint8_t>((r * 3 + c) % 128);
    }
  }
}

// Characters and attributes are both taken, since a picture of the text alone would miss colours
// that were not restored.
std::string screen_state(const ScriptedPc& pc) {
  std::string state = pc.picture();
  for (int r = 1; r <= 25; ++r) state += pc.attributes(r) + "\n";
  return state;
}

// Entry 0 unused, then "Item 01", "Item 02", ...
std::vector<Text> numbered_items(int count) {
  // Item numbers start at 1, so the vector ends up with count + 1 elements.
  std::vector<Text> items(1);
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Item %02d", i);
    items.emplace_back(name);
  }
  return items;
}

// What the screen shows of the list: the item on the first line, the
// selected item (0 when no line or several lines look selected) and the
// thumb position (0 when there is none).
struct View {
  int first = 0;
  int selected = 0;
  int thumb = 0;
  // Comparing the whole struct lets one EXPECT_EQ cover the three values; the output operator
  // below gives GoogleTest a readable form to print on a mismatch.
  bool operator==(const View&) const = default;
};

std::ostream& operator<<(std::ostream& out, const View& v) {
  return out << "{first " << v.first << ", selected " << v.selected << ", thumb " << v.thumb << "}";
}

int item_number_on(int row) {
  int n = 0;
  const std::string text = pc::screen_row(pc::machine(), row).substr(line_left - 1, 15);
  // %d reads decimal, so "Item 08" gives 8. A blank line does not match and gives 0.
  return std::sscanf(text.c_str(), "Item %d", &n) == 1 ? n : 0;
}

View read_view() {
  View v;
  v.first = item_number_on(first_line_row);
  int marked = 0;
  for (int line = 1; line <= 12; ++line) {
    const int row = first_line_row + line - 1;
    // The first cell stands for the whole line. Counting the marked lines catches a highlight left
    // behind on the previous selection: two marked lines make selected 0, which no expected view
    // has.
    if (pc::cell_attribute(row, line_left) == selected_attribute) {
      ++marked;
      v.selected = item_number_on(row);
    }
  }
  if (marked != 1) v.selected = 0;
  for (int p = 1; p <= 10; ++p) {
    if (pc::cell_char(up_arrow_row + p, bar_column) == thumb_char) v.thumb = p;
  }
  return v;
}

Script& expect_view(Script& script, View expected, std::string what) {
  // The check runs later, inside run_list_box(), when this call has long returned, so both values
  // are captured by copy. The idle steps give the box time to handle the input and redraw before
  // the screen is read.
  return script.idle(2).check(
      [expected, what](pc::Machine&) { EXPECT_EQ(read_view(), expected) << "after " << what; });
}

struct Step {
  std::string key;  // a key string, or "" for a click
  int row = 0;      // the click's cell
  int column = 0;
  std::optional<View> expected;  // none: not checked
};

Step key(const std::string& k, View expected) {
  return {k, 0, 0, expected};
}
Step click(int row, int column, View expected) {
  return {"", row, column, expected};
}
Step key_only(const std::string& k) {
  return {k, 0, 0, std::nullopt};
}
Step click_only(int row, int column) {
  return {"", row, column, std::nullopt};
}

// A click whose press the program is sure to see: a press applied at a key
// poll would otherwise be followed by its release within the next mouse poll.
Script& click_at(Script& script, int row, int column) {
  return script.move(row, column).press(row, column).release(row, column);
}

pc::MachineSetup with_mouse() {
  pc::MachineSetup setup;
  setup.mouse = pc::MouseSetup::present;
  return setup;
}

// Runs the box over the painted desktop; every step is followed by a check
// of the view, and the last key must end the box.
int16 run_steps(int count, const std::vector<Step>& steps, const std::string& last_key,
                bool mouse = false) {
  Script script;
  // This first check needs an open box, so a count of 0, for which none opens, cannot be used with
  // run_steps().
  expect_view(script, {1, 1, 1}, "opening");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    if (s.key.empty()) {
      click_at(script, s.row, s.column);
    } else {
      script.key(s.key);
    }
    if (s.expected) expect_view(script, *s.expected, "step " + std::to_string(i + 1));
  }
  // An empty last_key means that the last step ends the box itself, as a click on a button does.
  // No view is checked after the ending input, because the box is gone by then.
  if (!last_key.empty()) script.key(last_key);
  const std::size_t script_steps = script.steps().size();
  ScriptedPc pc(script, mouse ? with_mouse() : pc::MachineSetup{});
  // The mouse is set up before the snapshot is taken, so the pictures before and after are
  // compared in the same mouse state.
  if (mouse) {
    mouse_reset();
    mouse_show();
  }
  paint_desktop();
  const std::string before = screen_state(pc);
  const std::vector<Text> items = numbered_items(count);
  const int16 result = run_list_box(items, count);
  // Checks that were not reached cannot fail by themselves. Comparing the number of steps done
  // turns a box that closed too soon into a failure.
  EXPECT_EQ(pc.front_end().steps_done(), script_steps) << "the box ended early";
  EXPECT_EQ(screen_state(pc), before);
  EXPECT_EQ(window_count, 0);
  return result;
}

TEST(ListBox, DrawsBoxButtonsAndLinesCutToFifteen) {
  reset_modules();
  // Item 1 has 19 characters, so its last four must be cut; item 2 is shorter than the line.
  const std::vector<Text> items = {"", "ABCDEFGHIJKLMNOPQRS", "ab"};
  ScriptedPc pc(Script()
                    .check([&](pc::Machine& m) {
                      // The lambda uses pc inside pc's own initialiser. This works because the
                      // check runs only once run_list_box() is under way, when pc has been built.
                      EXPECT_EQ(pc.text(top_border_row, 31, 49), "┌─────────────────┐");
                      EXPECT_EQ(pc.text(5, 31, 49), "│ ABCDEFGHIJKLMNO ↑");
                      // With item 1 selected the thumb is at position 1, one row below the arrow,
                      // and so it stands beside the second list line.
                      EXPECT_EQ(pc.text(6, 31, 49), "│ ab              █");
                      EXPECT_EQ(pc.text(7, 31, 49), "│                 ░");
                      EXPECT_EQ(pc.text(down_arrow_row, 31, 49), "│                 ↓");
                      EXPECT_EQ(pc.text(bottom_border_row, 31, 49), "└─────────────────┘");
                      EXPECT_EQ(pc.text(button_row, 26, 54), "     < OK >   < Cancel >     ");
                      for (int c = line_left; c <= line_right; ++c) {
                        EXPECT_EQ(pc.attribute(5, c), selected_attribute) << c;
                        EXPECT_EQ(pc.attribute(6, c), plain_attribute) << c;
                      }
                      // The highlight ends with the 15 text columns; the blank before the scroll
                      // bar keeps the plain colours.
                      EXPECT_EQ(pc.attribute(5, line_right + 1), plain_attribute);
                      EXPECT_EQ(pc.attribute(button_row, ok_column), focused_bracket);
                      EXPECT_EQ(pc.attribute(button_row, cancel_column), plain_attribute);
                      // The frame: interior rows 4 to 20, columns 26 to 54.
                      EXPECT_EQ(pc.text(3, 25, 25), "┌");
                      EXPECT_EQ(pc.text(21, 55, 55), "┘");
                      EXPECT_TRUE(m.cursor.visible);
                      EXPECT_EQ(m.cursor.row, button_row);
                      EXPECT_EQ(m.cursor.column, ok_column + 1);
                    })
                    .key(pc::key_escape));
  EXPECT_EQ(run_list_box(items, 2), 0);
}

TEST(ListBox, FiveItemsThroughEveryMovement) {
  reset_modules();
  using namespace pc;
  // The thumb position is the selected item x 10 / count, rounded: item 2 of 5 gives 4. Item 1 is
  // an exception and stands at 1, not 2. The five items fit on one page, so first stays 1 and the
  // page keys go to the ends of the list.
  const int16 result = run_steps(5,
                                 {
                                     key(key_shift_tab, {1, 1, 1}),  // focus to the list
                                     key(key_down, {1, 2, 4}),
                                     key(key_down, {1, 3, 6}),
                                     key(key_down, {1, 4, 8}),
                                     key(key_down, {1, 5, 10}),
                                     key(key_down, {1, 5, 10}),  // the last line
                                     key(key_up, {1, 4, 8}),
                                     key(key_page_up, {1, 1, 1}),
                                     key(key_up, {1, 1, 1}),
                                     key(key_page_down, {1, 5, 10}),
                                     key(key_home, {1, 1, 1}),
                                     key(key_end, {1, 5, 10}),
                                     key(key_left, {1, 4, 8}),
                                     key(key_right, {1, 5, 10}),
                                     key(key_left, {1, 4, 8}),
                                 },
                                 key_space);
  EXPECT_EQ(result, 4);
}

TEST(ListBox, ThirtyItemsThroughEveryMovement) {
  reset_modules();
  using namespace pc;
  std::vector<Step> steps = {
      key(key_up, {1, 1, 1}),  // the focus is on "OK"
      key(key_down, {1, 1, 1}),
      key(key_page_down, {13, 13, 4}),  // page keys work whatever the focus
      key(key_page_down, {19, 30, 10}),
      key(key_page_down, {19, 30, 10}),
      key(key_page_up, {7, 18, 6}),  // the line stays
      key(key_page_up, {1, 1, 1}),
      key(key_end, {19, 30, 10}),
      key(key_home, {1, 1, 1}),
      key(key_shift_tab, {1, 1, 1}),  // focus to the list
      key(key_down, {1, 2, 1}),
  };
  // Nine presses take the selection from item 2 to item 11, still on the first page and one short
  // of its last line.
  for (int i = 3; i <= 11; ++i) steps.push_back(key_only(key_down));
  steps.push_back(key(key_down, View{1, 12, 4}));
  steps.push_back(key(key_down, View{2, 13, 4}));  // scrolls by one line
  // Ten presses go from item 13 to item 3. The page still starts at 2, so the next press reaches
  // its first line and the one after that scrolls.
  for (int i = 0; i < 10; ++i) steps.push_back(key_only(key_up));
  steps.push_back(key(key_up, View{2, 2, 1}));
  steps.push_back(key(key_up, View{1, 1, 1}));  // scrolls back to the top
  steps.push_back(key(key_up, View{1, 1, 1}));
  steps.push_back(key(key_end, View{19, 30, 10}));
  steps.push_back(key(key_down, View{19, 30, 10}));  // the end of the list
  steps.push_back(key(key_up, View{19, 29, 10}));
  EXPECT_EQ(run_steps(30, steps, key_enter), 29);
}

TEST(ListBox, PageDownOntoTheLastPage) {
  struct Case {
    int count;
    View expected;
  };
  // A page that would end past the list ends it instead, with the last item
  // selected; one that still fills its twelve lines keeps the line.
  const std::vector<Case> cases = {
      {13, {2, 13, 10}}, {23, {12, 23, 10}}, {24, {13, 24, 10}}, {25, {13, 13, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    reset_modules();
    EXPECT_EQ(run_steps(c.count, {key(pc::key_page_down, c.expected)}, pc::key_enter),
              c.expected.selected);
  }
}

TEST(ListBox, MouseOnTheScrollBarBordersAndLines) {
  reset_modules();
  auto track = [](int position) { return up_arrow_row + position; };
  // Track position p selects item count x p / 10, except that position 1 gives item 1. The page
  // moves no further than needed: item 12 is already on the page from 1, while item 25 needs the
  // page from 14. Clicks on the top and bottom borders act like the arrows, one item up or down.
  const int16 result =
      run_steps(25,
                {
                    // 25 x 5 / 10 = 12.5 becomes 12
                    click(track(5), bar_column, View{1, 12, 5}),
                    click(down_arrow_row, bar_column, View{2, 13, 5}),
                    click(up_arrow_row, bar_column, View{2, 12, 5}),
                    click(bottom_border_row, line_left, View{2, 13, 5}),
                    click(top_border_row, line_right, View{2, 12, 5}),
                    click(track(10), bar_column, View{14, 25, 10}),
                    click(track(1), bar_column, View{1, 1, 1}),
                    click(top_border_row, 40, View{1, 1, 1}),  // already at the top
                                                               // a click on a line selects it, the
                                                               // box's border cells too
                    click(first_line_row + 6, 40, View{1, 7, 3}),
                    click(first_line_row + 11, line_left - 1, View{1, 12, 5}),
                    click(first_line_row + 1, line_right + 1, View{1, 2, 1}),
                },
                pc::key_escape, true);
  EXPECT_EQ(result, 0);
}

TEST(ListBox, ClickedLineKeepsTheFirstItem) {
  reset_modules();
  Script script;
  script.key(pc::key_page_down);
  // Page Down leaves the selection on the first line of the page from 13, so each of these four
  // clicks scrolls by one item, down to first 9.
  for (int i = 0; i < 4; ++i) click_at(script, top_border_row, 40);
  expect_view(script, {9, 9, 3}, "scrolling up to first 9");
  click_at(script, first_line_row + 2, 40);
  expect_view(script, {9, 11, 4}, "a click on the third line");
  click_at(script, button_row, ok_column + 2);
  ScriptedPc pc(script, with_mouse());
  mouse_reset();
  mouse_show();
  const std::vector<Text> items = numbered_items(30);
  EXPECT_EQ(run_list_box(items, 30), 11);
}

TEST(ListBox, ThumbAndClicksBelowTheLastItem) {
  struct Case {
    int count;
    int line_clicked;
    View expected;
  };
  // The first two cases together show that halves go to the even neighbour; plain rounding up
  // would put item 5 of 20 at position 3.
  const std::vector<Case> cases = {
      {20, 5, {1, 5, 2}},  // 50 / 20 = 2.5 becomes 2
      {20, 3, {1, 3, 2}},  // 1.5 becomes 2
      {5, 9, {1, 5, 10}},  // held at the last item
      {5, 1, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count * 100 + c.line_clicked);
    reset_modules();
    EXPECT_EQ(run_steps(c.count, {click(first_line_row + c.line_clicked - 1, 40, c.expected)},
                        pc::key_enter, true),
              c.expected.selected);
  }
}

TEST(ListBox, EndingKeysAndButtonsByFocus) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int16 expected;
  };
  using namespace pc;
  // Tab goes from "OK" to "Cancel" to the list and back to "OK", Shift+Tab the other way round.
  // Page Down comes first so that an accepted choice gives 13, which cannot be mistaken for the
  // opening item 1 or for the 0 of a cancel.
  const std::vector<Case> cases = {
      {"Enter on OK", {key_page_down, key_enter}, 13},
      {"Space on OK", {key_page_down, key_space}, 13},
      {"Enter on Cancel", {key_page_down, key_tab, key_enter}, 0},
      {"Space on the list", {key_page_down, key_tab, key_tab, key_space}, 13},
      {"Tab back to OK", {key_page_down, key_tab, key_tab, key_tab, key_enter}, 13},
      {"Shift+Tab to the list", {key_page_down, key_shift_tab, key_enter}, 13},
      {"Shift+Tab to Cancel", {key_page_down, key_shift_tab, key_shift_tab, key_space}, 0},
      {"Shift+Tab round to OK",
       {key_page_down, key_shift_tab, key_shift_tab, key_shift_tab, key_enter},
       13},
      {"Escape", {key_page_down, key_escape}, 0},
      {"Escape on the list", {key_page_down, key_shift_tab, key_escape}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_modules();
    std::vector<Step> steps;
    // The last key is left out here and passed as last_key, since no step can follow it.
    for (std::size_t i = 0; i + 1 < c.keys.size(); ++i) steps.push_back(key_only(c.keys[i]));
    EXPECT_EQ(run_steps(30, steps, c.keys.back()), c.expected);
  }
}

TEST(ListBox, MouseOnOkAndCancel) {
  // The first cell of "< OK >" and the last cell of "< Cancel >", column 40 + 9 = 49, show that
  // the brackets belong to the buttons.
  for (const auto& [column, expected] :
       {std::pair{ok_column, 13}, std::pair{cancel_column + 9, 0}}) {
    SCOPED_TRACE(column);
    reset_modules();
    EXPECT_EQ(
        run_steps(30, {key(pc::key_page_down, View{13, 13, 4}), click_only(button_row, column)}, "",
                  true),
        expected);
  }
}

TEST(ListBox, TabCyclesTheFocusedLookAndCursor) {
  reset_modules();
  // The focused look of "OK" and "Cancel", and the cursor's column (0 hidden).
  auto focus_is = [](bool ok, bool cancel, int cursor_column) {
    // Copies are captured because the returned check outlives the call that made it.
    return [=](pc::Machine& m) {
      EXPECT_EQ(pc::cell_attribute(button_row, ok_column), ok ? focused_bracket : plain_attribute);
      EXPECT_EQ(pc::cell_attribute(button_row, cancel_column),
                cancel ? focused_bracket : plain_attribute);
      EXPECT_EQ(m.cursor.visible, cursor_column != 0);
      if (cursor_column != 0) {
        EXPECT_EQ(m.cursor.row, button_row);
        EXPECT_EQ(m.cursor.column, cursor_column);
      }
    };
  };
  const auto on_ok = focus_is(true, false, ok_column + 1);
  const auto on_cancel = focus_is(false, true, cancel_column + 1);
  // "OK" keeps its focused look while the list has the focus, so the hidden cursor is what tells
  // this state from the focus on "OK".
  const auto on_list = focus_is(true, false, 0);
  Script script;
  script.check(on_ok);
  for (const auto& [k, look] :
       std::vector<std::pair<std::string, std::function<void(pc::Machine&)>>>{
           {pc::key_tab, on_cancel},
           {pc::key_tab, on_list},
           {pc::key_tab, on_ok},
           {pc::key_shift_tab, on_list},
           {pc::key_shift_tab, on_cancel},
           {pc::key_shift_tab, on_ok},
       }) {
    script.key(k).idle(2).check(look);
  }
  script.key(pc::key_escape);
  const std::size_t steps = script.steps().size();
  ScriptedPc pc(script);
  const std::vector<Text> items = numbered_items(3);
  EXPECT_EQ(run_list_box(items, 3), 0);
  EXPECT_EQ(pc.front_end().steps_done(), steps);
}

TEST(ListBox, LeavesTheCallersWindowsOpen) {
  reset_modules();
  ScriptedPc pc(Script().key(pc::key_end).key(pc::key_enter));
  paint_desktop();
  // This window has handle 1 and lies partly under the box. The box therefore has to take another
  // handle and put back the window's cells as well as the desktop's.
  open_window(1, 3, 10, 12, 60, 0, 7, 0, 7, 15, 0, 0, 0, 1, 1, "Caller");
  const std::string before = screen_state(pc);
  const std::vector<Text> items = numbered_items(8);
  EXPECT_EQ(run_list_box(items, 8), 8);
  EXPECT_EQ(screen_state(pc), before);
  EXPECT_EQ(window_count, 1);
  EXPECT_EQ(current_window, 1);
  EXPECT_EQ(window_table[1].handle, 1);
}

TEST(ListBox, CountIsHeldToTheTable) {
  reset_modules();
  ScriptedPc pc(Script().key(pc::key_end).key(pc::key_enter));
  paint_desktop();
  const std::string before = screen_state(pc);
  const std::vector<Text> items = numbered_items(2);
  // A count of 0 or an empty vector returns before a window opens or a key is read. Both scripted
  // keys are thus left for the last call, where a count of 10 is held to the two items present and
  // End reaches item 2.
  EXPECT_EQ(run_list_box(items, 0), 0);
  EXPECT_EQ(run_list_box({}, 3), 0);
  EXPECT_EQ(screen_state(pc), before);
  EXPECT_EQ(pc.front_end().steps_done(), 0u);
  EXPECT_EQ(run_list_box(items, 10), 2);
  EXPECT_EQ(screen_state(pc), before);
}

}  // namespace
}  // namespace morvo
