/*
 * Runs the modal alert box against a scripted PC and checks its layout, its answer and the screen
 * it leaves behind. The script has to be complete before show() is called, because show() returns
 * only when the box is answered or refused; looks at the open box are therefore check steps inside
 * the script. Most tests paint a desktop, save the screen, run the box and compare. The window,
 * mouse and dialog modules keep global state, so each case resets them before it builds its PC.
 */
#include "window/alert_box.h"

#include <gtest/gtest.h>

#include <array>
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

// An attribute byte is background times 16 plus text colour: 7 * 16 + 15 = 0x7F.
constexpr int focused_bracket = 0x7F; // highlight 15 on 7
constexpr int plain_text = 0x70;      // 0 on 7

void reset_modules() {
  reset_mouse_module();
  reset_window_module();
  reset_dialog_module();
  init_window_tables();
}

// A desktop whose every cell differs from its neighbours, so that anything
// the box leaves behind or restores in the wrong place shows.
void paint_desktop() {
  auto &display = pc::machine().display;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      // Each cell is a character byte followed by its attribute byte, row after row. The letter
      // moves on by 1 per column and 7 per row, modulo 26, so a copy shifted by one cell either
      // way differs.
      display[(r * 80 + c) * 2] =
          static_cast<std::uint8_t>('a' + (r * 7 + c) % 26);
      display[(r * 80 + c) * 2 + 1] =
          static_cast<std::uint8_t>((r * 3 + c) % 128);
    }
  }
}

// Joins the text with the attributes, so a cell restored with the right letter but the wrong
// colour still fails the comparison.
std::string screen_state(const ScriptedPc &pc) {
  std::string state = pc.picture();
  for (int r = 1; r <= 25; ++r)
    state += pc.attributes(r) + "\n";
  return state;
}

pc::MachineSetup with_mouse() {
  pc::MachineSetup setup;
  setup.mouse = pc::MouseSetup::present;
  return setup;
}

struct Labels {
  std::string one, two, three;
};

int16 show(int top, int left, int bottom, int right, const Labels &l,
           std::string_view text = "Message") {
  return show_alert(1, text, top, left, bottom, right, l.one, l.two, l.three);
}

// The interior row of buttons as it should read: blanks with "< label >" at
// each interior column.
std::string
button_row(int width, const std::vector<std::pair<std::string, int>> &buttons) {
  // The four extra cells are the brackets and their inner blanks. Columns count from 1: {"OK", 20}
  // replaces six cells from index 19.
  std::string row(width, ' ');
  for (const auto &[label, column] : buttons)
    row.replace(column - 1, label.size() + 4, "< " + label + " >");
  return row;
}

// Gaps are the free cells divided by one more than the number of buttons, rounded down. For Yes
// and No in 30 columns the buttons take 7 + 6 = 13 cells, leaving 17 / 3 = 5, so Yes starts at 6
// and No at 6 + 7 + 5 = 18.
TEST(AlertBox, LaysOutOneToThreeButtonsWithEqualGaps) {
  struct Case {
    const char *name;
    Labels labels;
    int width;
    std::vector<std::pair<std::string, int>> buttons; // label, interior column
  };
  const std::vector<Case> cases = {
      // needed 12, gap 39 / 2 = 19: "< OK >" on interior columns 20 to 25
      {"all empty gives OK", {"", "", ""}, 45, {{"OK", 20}}},
      {"empty first drops the rest", {"", "Yes", "No"}, 45, {{"OK", 20}}},
      {"empty second drops the third", {"Go", "", "Cancel"}, 45, {{"Go", 20}}},
      // total 13, gap 17 / 3 = 5
      {"two buttons", {"Yes", "No", ""}, 30, {{"Yes", 6}, {"No", 18}}},
      // exactly as wide as needed: 27, total 15, gap 3
      {"three at the minimum width",
       {"A", "B", "C"},
       27,
       {{"A", 4}, {"B", 12}, {"C", 20}}},
      // total 26, gap 14 / 4 = 3, the two odd cells stay at the right
      {"three with remainder",
       {"Save", "Skip", "Cancel"},
       40,
       {{"Save", 4}, {"Skip", 15}, {"Cancel", 26}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    reset_modules();
    constexpr int top = 10, left = 20, bottom = 13;
    // Both edges belong to the interior: width 45 from column 20 ends at 64.
    const int right = left + c.width - 1;
    // The lambda captures pc by reference while pc is still being built from the script, so it may
    // only run later, when show() works through the steps.
    ScriptedPc pc(
        Script()
            .check([&](pc::Machine &) {
              EXPECT_EQ(pc.text(bottom, left, right),
                        button_row(c.width, c.buttons));
              // Interior column 20 with left 20 is screen column 39. The first button has the
              // focus on opening: its bracket is highlighted, the blank beside it is not.
              const int first = left + c.buttons[0].second - 1;
              EXPECT_EQ(pc.attribute(bottom, first), focused_bracket);
              EXPECT_EQ(pc.attribute(bottom, first + 1), plain_text);
              for (std::size_t i = 1; i < c.buttons.size(); ++i) {
                EXPECT_EQ(pc.attribute(bottom, left + c.buttons[i].second - 1),
                          plain_text);
              }
              // The rule above the buttons replaces the frame's sides with tee pieces, so the text
              // is read from one column outside the interior on both sides.
              EXPECT_EQ(
                  pc.text(bottom - 1, left - 1, right + 1), "├" + [&] {
                    std::string line;
                    for (int i = 0; i < c.width; ++i)
                      line += "─";
                    return line;
                  }() + "┤");
              EXPECT_EQ(pc.text(top, left, left + 6), "Hello  ");
              EXPECT_EQ(pc.text(top + 1, left, left + 6), "World  ");
            })
            .key(pc::key_enter));
    EXPECT_EQ(show(top, left, bottom, right, c.labels, "Hello|World"), 1);
  }
}

// The answer is the button's number from 1, or 0 for Escape when no shown label is "cancel" in
// upper, lower or mixed case. With several such labels the last one counts.
TEST(AlertBox, KeysChooseAndScreenComesBack) {
  struct Case {
    const char *name;
    Labels labels;
    std::vector<std::string> keys;
    int16 expected;
  };
  using namespace pc;
  const std::vector<Case> cases = {
      {"Enter on OK", {"", "", ""}, {key_enter}, 1},
      {"Space on OK", {"", "", ""}, {key_space}, 1},
      {"Tab stays on a single button", {"", "", ""}, {key_tab, key_enter}, 1},
      {"Escape without cancel", {"", "", ""}, {key_escape}, 0},
      {"Tab to the second", {"Yes", "No", ""}, {key_tab, key_space}, 2},
      {"Tab wraps from the last",
       {"A", "B", "C"},
       {key_tab, key_tab, key_tab, key_enter},
       1},
      {"Shift+Tab from the first",
       {"A", "B", "C"},
       {key_shift_tab, key_enter},
       3},
      {"Shift+Tab twice",
       {"A", "B", "C"},
       {key_shift_tab, key_shift_tab, key_enter},
       2},
      {"movement keys do nothing",
       {"A", "B", "C"},
       {key_up, key_down, key_left, key_right, key_home, key_end, key_page_up,
        key_page_down, key_enter},
       1},
      {"Escape finds Cancel third", {"OK", "Retry", "Cancel"}, {key_escape}, 3},
      {"Escape finds Cancel first", {"Cancel", "OK", ""}, {key_escape}, 1},
      {"a later cancel wins", {"CANCEL", "OK", "cancel"}, {key_escape}, 3},
      {"Escape with no cancel label", {"OK", "No", ""}, {key_escape}, 0},
      {"a dropped Cancel does not count",
       {"OK", "", "Cancel"},
       {key_escape},
       0},
      {"Cancel needs the whole word", {"OK", "Cancel it", ""}, {key_escape}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    reset_modules();
    Script script;
    for (const std::string &k : c.keys)
      script.key(k);
    // The count shows whether the box took every key. Without it the movement keys case would
    // prove little: a box closed by the first arrow key with answer 1 would give the expected
    // result too.
    const std::size_t steps = script.steps().size();
    ScriptedPc pc(script);
    // Painted after the PC is built, because the constructor resets the machine.
    paint_desktop();
    const std::string before = screen_state(pc);
    EXPECT_EQ(show(5, 10, 9, 50, c.labels), c.expected);
    EXPECT_EQ(pc.front_end().steps_done(), steps) << "the box ended early";
    EXPECT_EQ(screen_state(pc), before);
    EXPECT_EQ(window_count, 0);
  }
}

TEST(AlertBox, TabMovesTheFocusedLook) {
  reset_modules();
  // Interior 5..9 x 10..50, width 41: total 22, gap 4; interior columns 5,
  // 16 and 26.
  constexpr int row = 9;
  auto focus_is = [](int focused) {
    return [focused](pc::Machine &) {
      // Screen columns of the three left brackets: interior column 5 in a box starting at 10 is
      // 14, and 16 and 26 become 25 and 35.
      const std::array<int, 3> firsts = {14, 25, 35};
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pc::cell_attribute(row, firsts[i]),
                  i + 1 == focused ? focused_bracket : plain_text)
            << "button " << i + 1;
      }
    };
  };
  // The idle polls after each key leave the box time to redraw before the next check looks at it.
  // Escape ends the box with 0, as no label is a cancel.
  ScriptedPc pc(Script()
                    .check(focus_is(1))
                    .key(pc::key_tab)
                    .idle(2)
                    .check(focus_is(2))
                    .key(pc::key_tab)
                    .idle(2)
                    .check(focus_is(3))
                    .key(pc::key_shift_tab)
                    .idle(2)
                    .check(focus_is(2))
                    .key(pc::key_escape));
  EXPECT_EQ(show(5, 10, 9, 50, {"Yes", "No", "Maybe"}), 0);
}

TEST(AlertBox, MouseClickChoosesAButton) {
  // Interior 5..9 x 10..50, gap 9: "< Yes >" on screen columns 19 to 25,
  // "< No >" on 35 to 40.
  struct Case {
    const char *name;
    int column;
    int16 expected;
  };
  const std::vector<Case> cases = {
      {"first cell of No", 35, 2}, {"last cell of No", 40, 2}, {"Yes", 22, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    reset_modules();
    // The idle poll keeps the release apart from the press the program sees.
    ScriptedPc pc(Script()
                      .move(9, c.column)
                      .press(9, c.column)
                      .idle(1)
                      .release(9, c.column),
                  with_mouse());
    // Has to follow the construction of pc, which resets the mouse module again.
    mouse_reset();
    mouse_show();
    paint_desktop();
    const std::string before = screen_state(pc);
    EXPECT_EQ(show(5, 10, 9, 50, {"Yes", "No", ""}), c.expected);
    EXPECT_EQ(screen_state(pc), before);
  }
}

// The coordinates give the interior, and the frame needs one more cell on each side: top 2 would
// put it on row 1, right 80 on column 81. The width cases miss by one, with a smallest gap of 3:
// three one-letter buttons need 15 + 4 * 3 = 27 columns and get 26, OK needs 6 + 2 * 3 = 12 and
// gets 11.
TEST(AlertBox, RefusesWithoutDrawing) {
  struct Case {
    const char *name;
    int top, left, bottom, right;
    Labels labels;
  };
  const std::vector<Case> cases = {
      {"frame on row 1", 2, 10, 8, 50, {"", "", ""}},
      {"frame off the left", 5, 1, 8, 50, {"", "", ""}},
      {"frame off the bottom", 5, 10, 25, 50, {"", "", ""}},
      {"frame off the right", 5, 10, 8, 80, {"", "", ""}},
      {"one column short of three buttons", 5, 10, 8, 35, {"A", "B", "C"}},
      {"one column short of OK", 5, 10, 8, 20, {"", "", ""}},
      {"two rows", 5, 10, 6, 50, {"", "", ""}},
      {"bottom above top", 8, 10, 5, 50, {"", "", ""}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    reset_modules();
    // The script is empty, so a refusal has to come back without waiting for a key.
    ScriptedPc pc;
    paint_desktop();
    const std::string before = screen_state(pc);
    EXPECT_EQ(show(c.top, c.left, c.bottom, c.right, c.labels), 0);
    EXPECT_EQ(screen_state(pc), before);
    EXPECT_EQ(window_count, 0);
  }
}

TEST(AlertBox, RefusesWhenTenWindowsAreOpen) {
  reset_modules();
  ScriptedPc pc;
  for (int h = 1; h <= max_windows; ++h) {
    // Small windows stepping down and to the right, the first with its interior at rows 4 to 6 and
    // columns 6 to 9, fill the window table.
    open_window(h, 3 + h, 2 + 4 * h, 5 + h, 5 + 4 * h, 0, 7, 0, 7, 15, 0, 0, 0,
                1, 1, "");
  }
  const std::string before = screen_state(pc);
  // The same rectangle is accepted in the key tests, so only the full table can be the reason for
  // the 0.
  EXPECT_EQ(show(5, 10, 9, 50, {"", "", ""}), 0);
  EXPECT_EQ(screen_state(pc), before);
  EXPECT_EQ(window_count, max_windows);
}

TEST(AlertBox, ClosesOnlyItsOwnWindow) {
  reset_modules();
  ScriptedPc pc(Script().key(pc::key_enter));
  paint_desktop();
  open_window(1, 4, 4, 12, 40, 0, 7, 0, 7, 15, 0, 0, 0, 1, 1, "Below");
  const std::string before = screen_state(pc);
  // The box lies partly over the open window and partly over the desktop, so closing it has to
  // restore both.
  EXPECT_EQ(show(8, 20, 12, 60, {"", "", ""}), 1);
  EXPECT_EQ(screen_state(pc), before);
  EXPECT_EQ(window_count, 1);
  // The window that was current before the box must be current again afterwards.
  EXPECT_EQ(current_window, 1);
}

} // namespace
} // namespace morvo
