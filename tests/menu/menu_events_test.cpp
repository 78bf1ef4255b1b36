/*
 * Plays scripted keystrokes and mouse moves into the menu event loop on an emulated PC and checks
 * what it draws, which choice it leaves and which keys it hands back. A test usually writes its
 * script first, then start() builds the machine and the menus and saves the picture in before_,
 * and only polling plays the script. Checks added with look() therefore run in the middle of a
 * poll, while the menus are still on screen. Changes to menu states or shortcut keys have to
 * follow start(), which defines the menus afresh.
 */
#include "menu/menu_events.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "pc/keys.h"

namespace morvo {
namespace {

using testing::alt_letter;
using testing::drag_to;
using testing::look;
using testing::press_at;
using testing::release_at;
using testing::tap_alt;

// An attribute holds the background in its high digit and the foreground in its low one: the bar's
// 0 on 7 gives 0x70, the cursor's 15 on 0 gives 0x0F.
constexpr int bar_attr = testing::bar_attribute;
constexpr int access_attr = testing::access_attribute;
constexpr int cursor_attr = testing::cursor_attribute;
constexpr int cursor_access_attr = testing::cursor_access_attribute;
constexpr int desktop_attr = testing::desktop_attribute;

// Box left columns of the fixture's pull-downs.
constexpr int file_box = 1;
// A box starts one column left of its title: Edit's title begins at 8 and its box at 7, Help's at
// 20 and 19. The mark cell is at box + 1 and the item text begins at box + 2.
constexpr int edit_box = 7;
constexpr int help_box = 19;

// The screen helpers are static and read the global machine, so the capture-free lambdas given to
// look() can call them.
class MenuLoop : public testing::MenuDesktop {
 protected:
  // Polls as the application's main loop does until a poll returns a key or
  // "menu", or the script is played out.
  Text poll() {
    // An empty result can mean that no key came or that the menu loop ended without a choice, so
    // polling goes on after it. The limit of 100 calls stops a test whose script does not run out;
    // asking finished() afterwards tells the two endings apart.
    Text result;
    for (int n = 0; n < 100 && result.empty() && !pc_->front_end().finished(); ++n) {
      result = read_key_or_menu();
    }
    return result;
  }

  // The title cell highlighted on row 1 (its first column), or 0.
  static int highlighted_title() {
    // The title's first cell is a blank in the plain cursor colour. Its access letter may have
    // cursor_access_attr instead, which this search would miss, but the blank comes first.
    for (int column = 1; column <= 80; ++column) {
      if (attribute(1, column) == cursor_attr) return column;
    }
    return 0;
  }
  // The item lines of a box drawn highlighted: the mark cell in the cursor
  // colour.
  static std::vector<int> highlighted_rows(int box_left) {
    std::vector<int> rows;
    // Row 1 is the bar and row 2 the top border, so items start on row 3. Returning a list lets a
    // test catch two highlighted lines at once as well as none.
    for (int row = 3; row <= 24; ++row) {
      if (attribute(row, box_left + 1) == cursor_attr) rows.push_back(row);
    }
    return rows;
  }
  static bool any_box_open() {
    // start() clears the screen below the bar, so a corner character in row 2 can be taken as an
    // open box, wherever it stands.
    for (int column = 1; column <= 80; ++column) {
      if (box_open(column)) return true;
    }
    return false;
  }
  // Keyboard mode on the bar: the title and its letter highlighted, the
  // other enabled titles' letters shown.
  static void expect_bar_state(int title_column) {
    // The letter is looked for one cell after the title's first column, because titles are drawn
    // with a leading blank and the fixture's titles use access position 1. View is left out of the
    // list below since it is disabled and shows no access letter.
    EXPECT_EQ(highlighted_title(), title_column);
    EXPECT_EQ(attribute(1, title_column + 1), cursor_access_attr);
    for (int column : {testing::file_column, testing::edit_column, testing::help_column,
                       testing::tools_column}) {
      if (column != title_column) {
        EXPECT_EQ(attribute(1, column + 1), access_attr) << column;
      }
    }
    EXPECT_FALSE(any_box_open());
  }
  void expect_choice(int menu, int item) {
    // The order matters: taking the menu number clears the pending choice, so the flag is read
    // before it and the item after it. The last two lines show that a choice can be taken once,
    // the second take giving 0.
    EXPECT_EQ(query_menu_choice(is_choice_pending), true_flag);
    EXPECT_EQ(query_menu_choice(take_pending_menu), menu);
    EXPECT_EQ(query_menu_choice(taken_choice_item), item);
    EXPECT_EQ(query_menu_choice(is_choice_pending), false_flag);
    EXPECT_EQ(query_menu_choice(take_pending_menu), 0);
  }
};

TEST_F(MenuLoop, TwoAltTapsOpenTheBarAndLeaveItWithoutAChoice) {
  pc::Script s;
  tap_alt(s);
  look(s, [] { expect_bar_state(testing::file_column); });
  s.key(pc::key_space);  // the blank key means nothing
  look(s, [] { expect_bar_state(testing::file_column); });
  tap_alt(s);
  start(s);
  // The second tap ends the loop without a key, so nothing comes back; the blank typed in between
  // was swallowed and did not beep.
  EXPECT_EQ(poll(), "");
  EXPECT_TRUE(pc_->front_end().finished());
  EXPECT_EQ(query_menu_choice(is_choice_pending), false_flag);
  EXPECT_TRUE(screen_is(before_));
  EXPECT_EQ(bells(), 0);
}

// Letters match in either case: "e" and "E" both open Edit, and "t" finds Cut through its access
// position 3. Copy is ticked and still choosable. In the two ignored-letter cases the loop stays
// where it was, so the letters that follow still work: after "o" for the disabled Open, "n"
// chooses New.
TEST_F(MenuLoop, AccessLettersOpenMenusAndChooseItems) {
  struct Case {
    const char* what;
    std::function<void(pc::Script&)> keys;
    int menu, item;
  };
  const Case cases[] = {
      {"letters", [](pc::Script& s) { tap_alt(s).key("e").key("c"); }, 2, 2},
      {"letter inside a word", [](pc::Script& s) { tap_alt(s).key("E").key("t"); }, 2, 1},
      {"letters with Alt held", [](pc::Script& s) { alt_letter(alt_letter(tap_alt(s), 'H'), 'I'); },
       5, 2},
      {"Alt+letter from the desktop", [](pc::Script& s) { alt_letter(s, 'F').key("q"); }, 1, 5},
      // Alt goes up in the poll right after the key is taken, and a letter
      // may be followed at once by Alt going down.
      {"Alt+letters, Alt up at once", [](pc::Script& s) { s.alt_tap().alt_key('H').alt_key('I'); },
       5, 2},
      {"letter, then Alt+letter at once", [](pc::Script& s) { s.alt_tap().key("e").alt_key('C'); },
       2, 2},
      {"disabled item's letter ignored",
       [](pc::Script& s) { tap_alt(s).key("f").key("o").key("n"); }, 1, 1},
      {"disabled title's letter ignored",
       [](pc::Script& s) { tap_alt(s).key("v").key("t").key("r"); }, 10, 1},
      {"enter opens, enter chooses",
       [](pc::Script& s) { tap_alt(s).key(pc::key_enter).key(pc::key_enter); }, 1, 1},
  };
  // start() gives each case a new machine and new menus, so no pending choice or open box carries
  // over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Script s;
    c.keys(s);
    start(s);
    EXPECT_EQ(poll(), "menu");
    expect_choice(c.menu, c.item);
    EXPECT_TRUE(screen_is(before_));
  }
}

TEST_F(MenuLoop, OpeningByLetterHighlightsTheFirstSelectableItem) {
  pc::Script s;
  tap_alt(s).key("h");
  look(s, [] {
    // Help's first item is a separator on row 3, so the highlight starts on row 4 with Index,
    // whose letter is in the cell after the mark.
    EXPECT_TRUE(box_open(help_box));
    EXPECT_EQ(highlighted_rows(help_box), std::vector<int>{4});  // past the separator
    EXPECT_EQ(attribute(4, help_box + 2), cursor_access_attr);
    EXPECT_EQ(attribute(1, testing::help_column + 1), cursor_attr);  // letter not marked
    EXPECT_EQ(attribute(1, testing::file_column + 1), bar_attr);     // bar letters hidden
  });
  s.key(pc::key_escape);
  start(s);
  EXPECT_EQ(poll(), "");
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuLoop, ArrowsOnTheBarSkipDisabledAndHiddenTitlesAndWrap) {
  struct Step {
    std::string key;
    int title_column;
  };
  // The second step goes from Edit straight to Help, past the disabled View and the hidden menu 4;
  // the fourth wraps from Tools to File and the fifth wraps back. Up has no effect on the bar, so
  // the last step expects Help again.
  const Step steps[] = {
      {pc::key_right, testing::edit_column},  {pc::key_right, testing::help_column},
      {pc::key_right, testing::tools_column}, {pc::key_right, testing::file_column},
      {pc::key_left, testing::tools_column},  {pc::key_left, testing::help_column},
      {pc::key_up, testing::help_column},
  };
  pc::Script s;
  tap_alt(s);
  for (const Step& step : steps) {
    s.key(step.key);
    // The column is copied into the check, which runs during poll(), long after this loop's
    // variables are gone.
    int column = step.title_column;
    look(s, [column] { expect_bar_state(column); });
  }
  s.key(pc::key_escape);
  start(s);
  EXPECT_EQ(poll(), "");
  EXPECT_TRUE(pc_->front_end().finished());
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuLoop, UpAndDownSkipSeparatorsAndHiddenItemsButReachDisabledOnes) {
  pc::Script s;
  // Rows count visible lines, not item numbers: the hidden item 4 takes no line, so Quit, item 5,
  // stands on row 6. The row is captured by value because the check runs later.
  auto expect_row = [&s](int row) {
    look(s, [row] { EXPECT_EQ(highlighted_rows(file_box), std::vector<int>{row}); });
  };
  tap_alt(s).key(pc::key_down);
  expect_row(3);  // New
  s.key(pc::key_down);
  expect_row(4);  // Open, disabled
  // Enter on a disabled item beeps and leaves the box open with the highlight in place, so the
  // next Down goes on from row 4.
  s.key(pc::key_enter);
  look(s, [] { EXPECT_EQ(bells(), 1); });
  expect_row(4);
  s.key(pc::key_down);
  expect_row(6);  // Quit, past the separator and the hidden item
  s.key(pc::key_down);
  expect_row(3);  // round to New
  s.key(pc::key_up);
  expect_row(6);
  s.key(pc::key_enter);
  start(s);
  EXPECT_EQ(poll(), "menu");
  expect_choice(1, 5);
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuLoop, SidewaysWithABoxOpenOpensTheNeighbourAndAltGoesBackToTheBar) {
  pc::Script s;
  tap_alt(s).key(pc::key_down).key(pc::key_right);
  look(s, [] {
    EXPECT_TRUE(box_open(edit_box));
    EXPECT_EQ(highlighted_rows(edit_box), std::vector<int>{3});
    // Row 6 held Quit in File's box. Edit's box is shorter and starts at column 7, so this cell
    // shows whether the desktop under the old box was put back.
    EXPECT_EQ(pc::cell_char(6, 2), ' ');  // File's box is gone
    EXPECT_EQ(attribute(6, 2), desktop_attr);
  });
  s.key(pc::key_right);
  look(s, [] {
    EXPECT_TRUE(box_open(help_box));
    EXPECT_FALSE(box_open(edit_box));
    EXPECT_EQ(highlighted_rows(help_box), std::vector<int>{4});
  });
  s.key(pc::key_left);
  look(s, [] { EXPECT_EQ(highlighted_rows(edit_box), std::vector<int>{3}); });
  tap_alt(s);
  look(s, [] { expect_bar_state(testing::edit_column); });
  s.key(pc::key_escape);
  start(s);
  EXPECT_EQ(poll(), "");
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuLoop, EscapeInABoxEndsTheLoop) {
  pc::Script s;
  // The blank key is ignored in a box as it is on the bar. Escape leaves the whole loop from here,
  // where an Alt tap would only close the box and go back to the bar.
  tap_alt(s).key(pc::key_down).key(pc::key_space);
  look(s, [] { EXPECT_EQ(highlighted_rows(file_box), std::vector<int>{3}); });
  s.key(pc::key_escape);
  start(s);
  EXPECT_EQ(poll(), "");
  EXPECT_TRUE(pc_->front_end().finished());
  EXPECT_EQ(query_menu_choice(is_choice_pending), false_flag);
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuLoop, EnterAndDownOnADisabledTitleBeep) {
  pc::Script s;
  tap_alt(s).key(pc::key_enter).key(pc::key_down);
  look(s, [] {
    EXPECT_EQ(bells(), 2);
    EXPECT_EQ(highlighted_title(), testing::file_column);
    EXPECT_FALSE(any_box_open());
  });
  s.key(pc::key_right);
  look(s, [] { EXPECT_EQ(highlighted_title(), testing::edit_column); });
  s.key(pc::key_escape);
  start(s);
  // This has to come after start(), which defines File as enabled. The script has not been played
  // yet, so the loop meets the disabled title; Enter and Down beep once each, and Right still
  // moves on to Edit.
  set_menu_entry_state(1, 0, entry_disabled);  // the loop still starts on menu 1
  EXPECT_EQ(poll(), "");
  EXPECT_TRUE(pc_->front_end().finished());
}

TEST_F(MenuLoop, AKeyTypedAsAltGoesDownIsReturnedAfterTheLoop) {
  pc::Script s;
  // Alt and the key arrive in the same poll. The key is not used as an access letter, or Edit
  // would be open at the check; it is kept and returned once the second Alt tap has ended the
  // loop.
  s.together(pc::Script().alt_down().key(pc::alt_key('E'))).idle(1);
  look(s, [] { expect_bar_state(testing::file_column); });
  s.alt_up().idle(1);
  tap_alt(s);
  start(s);
  EXPECT_EQ(poll(), pc::alt_key('E'));
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuLoop, HoldingAltStartsTheLoopOnce) {
  pc::Script s;
  // The loop ends with a choice while Alt is still held; the key typed
  // afterwards, Alt still held, reaches the desktop.
  s.alt_down().idle(1).key(pc::alt_key('F')).key(pc::alt_key('Q')).idle(4).key("a").idle(4);
  // Released and pressed again, Alt starts a second loop.
  s.alt_up().idle(1).alt_down().idle(1).alt_up().idle(1).key(pc::key_escape);
  start(s);
  std::vector<Text> results;
  // poll() would stop at the first result, so this test polls to the end of the script and gathers
  // them all. Had the second loop not started, the escape would appear as a third result.
  for (int n = 0; n < 200 && !pc_->front_end().finished(); ++n) {
    Text result = read_key_or_menu();
    if (result.empty()) continue;
    results.push_back(result);
    if (result == "menu") expect_choice(1, 5);
  }
  EXPECT_EQ(results, (std::vector<Text>{"menu", "a"}));
  EXPECT_TRUE(pc_->front_end().finished());  // the escape ended the second loop
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuLoop, ShortcutKeysChooseWithoutDrawing) {
  pc::Script s;
  s.key(pc::key_ctrl_x).key("o").key(pc::key_ctrl_x);
  start(s, pc::MouseSetup::present);
  // The bindings follow start() because it resets the menus. Each read below takes one key: Ctrl+X
  // chooses Quit, "o" comes back as an ordinary key since its item is disabled, and Ctrl+X comes
  // back too once the bar is suspended.
  bind_shortcut_key(1, 5, pc::key_ctrl_x);
  bind_shortcut_key(1, 2, "o");  // a disabled item
  const long mouse_calls = pc::machine().mouse.calls;
  EXPECT_EQ(read_key_or_menu(), "menu");
  EXPECT_EQ(pc::machine().mouse.calls, mouse_calls);  // not even the pointer hidden
  EXPECT_TRUE(screen_is(before_));
  expect_choice(1, 5);
  EXPECT_EQ(read_key_or_menu(), "o");
  suspend_menu_bar();
  EXPECT_EQ(read_key_or_menu(), pc::key_ctrl_x);
  EXPECT_EQ(query_menu_choice(is_choice_pending), false_flag);
  EXPECT_EQ(query_menu_choice(7), 0);
}

TEST_F(MenuLoop, DraggingAlongTheBarOpensEachEnabledMenu) {
  // This first machine only supplies the painted bar: 80 cells of a character and an attribute
  // make 160 bytes. The checks hold bar_row by reference, so it must live until poll() has played
  // the script on the second machine.
  start(pc::Script());
  const std::string bar_row = display().substr(0, 160);
  pc::Script s;
  press_at(s, 1, 3);
  look(s, [] {
    EXPECT_TRUE(box_open(file_box));
    EXPECT_EQ(highlighted_title(), testing::file_column);
    EXPECT_EQ(attribute(1, testing::file_column + 1), cursor_attr);  // no letter marked
    EXPECT_EQ(attribute(1, testing::edit_column + 1), bar_attr);
    EXPECT_TRUE(highlighted_rows(file_box).empty());
  });
  drag_to(s, 1, 10);
  look(s, [] {
    EXPECT_TRUE(box_open(edit_box));
    EXPECT_EQ(attribute(6, 2), desktop_attr);
    EXPECT_EQ(highlighted_title(), testing::edit_column);
  });
  for (int column : {16, 50}) {  // a disabled title, a gap
    drag_to(s, 1, column);
    // Over a disabled title or a gap the open box closes and the bar must equal its painted state
    // byte for byte, with no title left highlighted.
    look(s, [&bar_row] {
      EXPECT_FALSE(any_box_open());
      EXPECT_EQ(display().substr(0, 160), bar_row);
    });
  }
  drag_to(s, 1, 22);
  look(s, [] { EXPECT_TRUE(box_open(help_box)); });
  drag_to(s, 1, 60);
  release_at(s, 1, 60);
  start(s, pc::MouseSetup::present);
  EXPECT_EQ(poll(), "");
  EXPECT_TRUE(pc_->front_end().finished());
  EXPECT_TRUE(screen_is(before_));
  // The mouse driver counts hides against shows and displays the pointer at 0, so the loop has
  // balanced its own hides.
  EXPECT_EQ(pc::machine().mouse.visibility, 0);
}

TEST_F(MenuLoop, ReleasingTheButtonDecides) {
  struct Case {
    const char* what;
    int row, column;
    std::function<void(pc::Script&)> then;
    Text result;
    int menu, item, bells;
  };
  // The fields after the name are the release position, further input if any, and the expected
  // result, choice and beeps; menu 0 stands for no choice.
  const Case cases[] = {
      {"enabled item", 6, 4, nullptr, "menu", 1, 5, 0},
      {"separator", 5, 4, nullptr, "", 0, 0, 0},
      {"below the box", 15, 4, nullptr, "", 0, 0, 0},
      {"top border", 2, 4, nullptr, "", 0, 0, 0},
      {"gap on the bar", 1, 50, nullptr, "", 0, 0, 0},
      {"disabled item: beep, keyboard mode there", 4, 4,
       [](pc::Script& s) {
         look(s, [] {
           EXPECT_EQ(highlighted_rows(file_box), std::vector<int>{4});
           EXPECT_EQ(bells(), 1);
         });
         // From Open on row 4, Down passes the separator to Quit on row 6 and Enter chooses it,
         // which proves that the keyboard has taken over.
         s.key(pc::key_down).key(pc::key_enter);
       },
       "menu", 1, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Script s;
    press_at(s, 1, 4);
    // Quit is highlighted first in all the cases, so the ones that end without a choice show that
    // the place of release counts, not the last highlighted item.
    drag_to(s, 6, 4);
    look(s, [] { EXPECT_EQ(highlighted_rows(file_box), std::vector<int>{6}); });
    drag_to(s, c.row, c.column);
    release_at(s, c.row, c.column);
    if (c.then) c.then(s);
    start(s, pc::MouseSetup::present);
    EXPECT_EQ(poll(), c.result);
    if (c.menu != 0) expect_choice(c.menu, c.item);
    EXPECT_EQ(query_menu_choice(is_choice_pending), false_flag);
    EXPECT_EQ(bells(), c.bells);
    EXPECT_TRUE(screen_is(before_));
  }
}

TEST_F(MenuLoop, ReleasingOnTheOpenTitleGoesOnInKeyboardMode) {
  pc::Script s;
  press_at(s, 1, 3);
  release_at(s, 1, 3);
  // While the button is down the box has no highlighted item; releasing on the title highlights
  // the first one and marks its letter, as opening by keyboard does.
  look(s, [] {
    EXPECT_TRUE(box_open(file_box));
    EXPECT_EQ(highlighted_rows(file_box), std::vector<int>{3});
    EXPECT_EQ(attribute(3, 3), cursor_access_attr);
  });
  s.key(pc::key_down);
  look(s, [] { EXPECT_EQ(highlighted_rows(file_box), std::vector<int>{4}); });
  s.key(pc::key_escape);
  start(s, pc::MouseSetup::present);
  EXPECT_EQ(poll(), "");
  EXPECT_TRUE(pc_->front_end().finished());
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuLoop, PressingTheHighlightedTitleShowsNothingUntilRelease) {
  pc::Script s;
  tap_alt(s);
  press_at(s, 1, 3);
  // With File already highlighted by Alt, the press takes the highlight away and opens no box; the
  // release then opens it in keyboard mode.
  look(s, [] {
    EXPECT_EQ(highlighted_title(), 0);
    EXPECT_EQ(attribute(1, testing::file_column + 1), bar_attr);
    EXPECT_FALSE(any_box_open());
  });
  release_at(s, 1, 3);
  look(s, [] { EXPECT_EQ(highlighted_rows(file_box), std::vector<int>{3}); });
  s.key(pc::key_escape);
  start(s, pc::MouseSetup::present);
  EXPECT_EQ(poll(), "");
  EXPECT_TRUE(pc_->front_end().finished());
  EXPECT_TRUE(screen_is(before_));
}

TEST_F(MenuLoop, TheMouseTakesOverInsideAKeyboardDrivenBox) {
  pc::Script s;
  tap_alt(s).key(pc::key_down);
  // Down has opened the box with New highlighted. The press moves the highlight to Quit on row 6
  // while the title stays lit, and the release there chooses it.
  press_at(s, 6, 4);
  look(s, [] {
    EXPECT_EQ(highlighted_rows(file_box), std::vector<int>{6});
    EXPECT_EQ(highlighted_title(), testing::file_column);
  });
  release_at(s, 6, 4);
  start(s, pc::MouseSetup::present);
  EXPECT_EQ(poll(), "menu");
  expect_choice(1, 5);
  EXPECT_TRUE(screen_is(before_));
}

}  // namespace
}  // namespace morvo
