/*
 * Checks the tables behind the menus without drawing anything: titles and items with their states
 * and access letters, the shortcut bindings, and the choice that a matching key leaves pending.
 * The tables are globals, so SetUp() resets them before each test, and the tests then call the
 * table functions and read the globals directly. A refused call is recognised by the frequency of
 * its tone, which the emulated machine records.
 */
#include "menu/menu_tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu_fixture.h"
#include "mouse/mouse.h"
#include "pc/keys.h"
#include "support/scripted_pc.h"

namespace morvo {
namespace {

class MenuTables : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::MachineSetup setup;
    setup.mouse = pc::MouseSetup::present;
    pc_ = std::make_unique<testing::ScriptedPc>(pc::Script(), setup);
    reset_mouse_module();
    reset_menu_module();
    reset_menus();
  }
  static std::vector<double> tones() {
    std::vector<double> out;
    // The frequency tells which check refused the call. The length is the same for all refusals
    // and is checked here, so the tests compare frequencies only.
    for (const pc::Sound& s : pc::machine().sounds) {
      EXPECT_EQ(s.ticks, refusal_tone_ticks);
      out.push_back(s.frequency_hz);
    }
    return out;
  }
  // An entry is four bytes: item, menu, then two for the key. bytes() takes the item first, the
  // reverse of bind_shortcut_key(), and its key must already be two bytes long.
  static std::string entry(int k) { return shortcut_table.substr(k * 4, 4); }
  static std::string bytes(int item, int menu, std::string key) {
    return std::string{static_cast<char>(item), static_cast<char>(menu)} + key;
  }
  std::unique_ptr<testing::ScriptedPc> pc_;
};

TEST_F(MenuTables, ResetEmptiesTablesAndResetsTheMouseDriver) {
  EXPECT_EQ(mouse_decided, true_flag);
  EXPECT_EQ(mouse_present, true_flag);
  EXPECT_EQ(menu_bar_enabled, true_flag);
  EXPECT_EQ(alt_was_up, true_flag);
  // 100 bytes make room for 25 entries of four; zero bytes mark an unused one.
  EXPECT_EQ(shortcut_table, std::string(100, '\0'));
  for (int m = 1; m <= max_menus; ++m) {
    EXPECT_EQ(title_table[m].text, std::string(15, ' '));
    EXPECT_EQ(title_table[m].state, entry_hidden);
    EXPECT_EQ(title_table[m].access_position, 1);
    for (int k = 1; k <= max_menu_items; ++k) {
      EXPECT_EQ(item_table[m][k].text, std::string(30, ' '));
      EXPECT_EQ(item_table[m][k].state, entry_hidden);
      EXPECT_EQ(item_table[m][k].access_position, 1);
    }
  }
  const MenuColors c = menu_colors;
  EXPECT_EQ((std::vector<int>{c.bar_foreground, c.bar_background, c.access_foreground,
                              c.disabled_foreground, c.cursor_foreground, c.cursor_background,
                              c.cursor_access_foreground}),
            (std::vector<int>{0, 7, 15, 8, 7, 0, 15}));
}

TEST_F(MenuTables, DefineStoresFixedWidthTextsAndShortensTheAccessPosition) {
  // The position is a variable because the call writes the shortened value back: the text has 12
  // characters, so 20 becomes 12 and the letter is the final X. Eighteen blanks then fill the text
  // up to 30.
  int position = 20;
  define_menu_entry(1, 5, 1, "Exit  Ctrl+X", position);
  EXPECT_EQ(position, 12);
  EXPECT_EQ(item_table[1][5].access_position, 12);
  EXPECT_EQ(item_table[1][5].text, "Exit  Ctrl+X" + std::string(18, ' '));
  EXPECT_EQ(menu_access_letter(1, 5), "X");

  position = 2;
  // Twenty characters are cut to the 15 a title holds. Position 2 falls on a blank, which is
  // returned as the letter; it is not the same as having none.
  define_menu_entry(2, 0, 0, "A title of twenty ch", position);
  EXPECT_EQ(title_table[2].text, "A title of twen");
  EXPECT_EQ(title_table[2].state, entry_disabled);
  EXPECT_EQ(menu_access_letter(2, 0), " ");

  // Out of range: silently ignored, but the position is still shortened.
  for (auto [menu, item] : {std::pair{0, 1}, {11, 1}, {1, -1}, {1, 21}}) {
    // Set again for each call, since the one before has shortened it to 3.
    position = 9;
    define_menu_entry(menu, item, 1, "Abc", position);
    EXPECT_EQ(position, 3);
  }
  EXPECT_TRUE(tones().empty());
}

TEST_F(MenuTables, RefusedDefinitionsToneAndChangeNothing) {
  int position = 1;
  define_menu_entry(1, 0, 2, "File", position);
  define_menu_entry(1, 1, 3, "New", position);
  define_menu_entry(1, 1, -2, "New", position);
  // A title cannot be ticked, so state 2 gives 3000; item states outside -1 to 2 give 4000. The
  // entries stay hidden and blank as after the reset.
  EXPECT_EQ(tones(), (std::vector<double>{3000, 4000, 4000}));
  EXPECT_EQ(title_table[1].state, entry_hidden);
  EXPECT_EQ(title_table[1].text, std::string(15, ' '));
  EXPECT_EQ(item_table[1][1].state, entry_hidden);
}

TEST_F(MenuTables, StateChangesAndTicks) {
  testing::define(1, 0, 1, "File");
  testing::define(1, 1, 1, "New");
  testing::define(1, 2, 0, "Open");
  testing::define(1, 3, 2, "Auto");
  struct Case {
    const char* what;
    void (*act)();
    int menu, item, expected_state;
    double tone;  // 0: none
  };
  // The cases build on each other and must keep their order: "cannot hide" expects 2 because the
  // case before it ticked the item, and the two toggles go from 2 to 1 and back. The last case has
  // no entry of its own to look at, so it checks that item 3 is still ticked.
  const Case cases[] = {
      {"disable title", [] { set_menu_entry_state(1, 0, 0); }, 1, 0, 0, 0},
      {"enable title", [] { set_menu_entry_state(1, 0, 1); }, 1, 0, 1, 0},
      {"title cannot tick", [] { set_menu_entry_state(1, 0, 2); }, 1, 0, 1, 5000},
      {"hidden title stays", [] { set_menu_entry_state(2, 0, 1); }, 2, 0, -1, 5000},
      {"tick via state", [] { set_menu_entry_state(1, 1, 2); }, 1, 1, 2, 0},
      {"cannot hide", [] { set_menu_entry_state(1, 1, -1); }, 1, 1, 2, 6000},
      {"hidden item stays", [] { set_menu_entry_state(1, 4, 1); }, 1, 4, -1, 6000},
      {"ticked to enabled", [] { toggle_menu_tick(1, 1); }, 1, 1, 1, 0},
      {"enabled to ticked", [] { toggle_menu_tick(1, 1); }, 1, 1, 2, 0},
      {"disabled not ticked", [] { toggle_menu_tick(1, 2); }, 1, 2, 0, 2000},
      {"title not ticked", [] { toggle_menu_tick(1, 0); }, 1, 0, 1, 2000},
      {"out of range silent", [] { toggle_menu_tick(1, 21); }, 1, 3, 2, 0},
  };
  for (const Case& c : cases) {
    // Earlier tones are dropped so that tones() holds just those of this case.
    pc::machine().sounds.clear();
    c.act();
    int state = c.item == 0 ? title_table[c.menu].state : item_table[c.menu][c.item].state;
    EXPECT_EQ(state, c.expected_state) << c.what;
    EXPECT_EQ(tones(), c.tone == 0 ? std::vector<double>{} : std::vector<double>{c.tone}) << c.what;
  }
}

TEST_F(MenuTables, BindingPutsTheNewestEntryFirstAndReplacesAnItemsKey) {
  bind_shortcut_key(1, 5, pc::key_ctrl_x);
  // The length 2 is given because a string built from the literal alone would end at the zero
  // byte. A plain key has its zero second; a function key has it first, followed by the scan code,
  // 59 or ';' for F1.
  EXPECT_EQ(entry(0), bytes(5, 1, std::string("\x18\0", 2)));
  bind_shortcut_key(2, 1, pc::key_function(1));
  EXPECT_EQ(entry(0), bytes(1, 2, std::string("\0;", 2)));
  EXPECT_EQ(entry(1), bytes(5, 1, std::string("\x18\0", 2)));

  bind_shortcut_key(1, 5, "q");  // replaces the Ctrl+X binding, stands first
  EXPECT_EQ(entry(0), bytes(5, 1, std::string("q\0", 2)));
  EXPECT_EQ(entry(1), bytes(1, 2, std::string("\0;", 2)));
  EXPECT_EQ(entry(2), std::string(4, '\0'));

  bind_shortcut_key(1, 5, "");  // only removes
  EXPECT_EQ(entry(0), bytes(1, 2, std::string("\0;", 2)));
  EXPECT_EQ(entry(1), std::string(4, '\0'));
  bind_shortcut_key(2, 1, "abc");  // not a key: removes too
  EXPECT_EQ(shortcut_table, std::string(100, '\0'));
}

TEST_F(MenuTables, UnbindingPacksAndAFullTableDropsTheOldest) {
  // Binding n gets the key 'A' + n: the first 20 go to menu 1 and the rest to menu 2, so the 26th
  // is item 6 of menu 2 with '['. With the newest in front, entry k holds binding 26 - k.
  for (int n = 1; n <= 26; ++n) {
    bind_shortcut_key(1 + (n - 1) / 20, 1 + (n - 1) % 20,
                      std::string(1, static_cast<char>('A' + n)));
  }
  EXPECT_EQ(shortcut_table.size(), 100u);
  EXPECT_EQ(entry(0), bytes(6, 2, std::string("[\0", 2)));   // the 26th
  EXPECT_EQ(entry(24), bytes(2, 1, std::string("C\0", 2)));  // the 2nd; the 1st is gone
  unbind_shortcut_key(1, 1);                                 // no binding left: no change
  EXPECT_EQ(entry(24), bytes(2, 1, std::string("C\0", 2)));

  // Binding 21 is at entry 26 - 21 = 5. The entries behind it move up one place, those before it
  // stay, and a zero entry fills the end so that the table keeps its 100 bytes.
  unbind_shortcut_key(2, 1);  // the 21st, entry 5
  EXPECT_EQ(shortcut_table.size(), 100u);
  EXPECT_EQ(entry(4), bytes(2, 2, std::string("W\0", 2)));
  EXPECT_EQ(entry(5), bytes(20, 1, std::string("U\0", 2)));
  EXPECT_EQ(entry(23), bytes(2, 1, std::string("C\0", 2)));
  EXPECT_EQ(entry(24), std::string(4, '\0'));
}

TEST_F(MenuTables, MatchingLeavesAPendingChoiceOnlyForChoosableItems) {
  testing::define(1, 0, 0, "File");  // the title's state is not consulted
  testing::define(1, 1, 1, "New");
  testing::define(1, 2, 0, "Open");
  testing::define(1, 3, 2, "Auto");
  bind_shortcut_key(1, 1, "n");
  bind_shortcut_key(1, 2, "o");
  bind_shortcut_key(1, 3, pc::key_function(2));
  bind_shortcut_key(1, 4, "h");  // hidden item
  struct Case {
    std::string key;
    int menu, item;
  };
  // Shortcuts are compared exactly, so "N" does not match "n", unlike access letters. Enabled and
  // ticked items are chosen; disabled and hidden ones leave both numbers at 0.
  const Case cases[] = {
      {"n", 1, 1}, {"N", 0, 0}, {"o", 0, 0}, {pc::key_function(2), 1, 3},
      {"h", 0, 0}, {"", 0, 0},  {"x", 0, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each case so that a choice left by an earlier match cannot pass for this one's
    // result.
    pending_menu = 0;
    pending_item = 0;
    match_shortcut_key(c.key);
    EXPECT_EQ(pending_menu, c.menu) << c.key;
    EXPECT_EQ(pending_item, c.item) << c.key;
  }
  suspend_menu_bar();
  match_shortcut_key("n");
  EXPECT_EQ(pending_menu, 0);
  resume_menu_bar();
  match_shortcut_key("n");
  EXPECT_EQ(pending_menu, 1);
}

TEST_F(MenuTables, TheNewestOfTwoBindingsOfOneKeyWins) {
  testing::define(1, 1, 1, "New");
  testing::define(1, 2, 1, "Open");
  // Binding replaces an earlier key of the same item, not the same key on another item. Both
  // entries stay, and the search meets the newer one first.
  bind_shortcut_key(1, 1, "k");
  bind_shortcut_key(1, 2, "k");
  match_shortcut_key("k");
  EXPECT_EQ(pending_item, 2);
}

TEST_F(MenuTables, AccessLetterOutsideTheStoredTextMatchesNothing) {
  // The position is limited by the 40 characters passed in, not by the 30 stored, so 35 is kept
  // and points past the stored text. Position 0 is kept as well and lies before the first
  // character; both give an empty letter.
  int position = 35;
  define_menu_entry(1, 1, 1, std::string(40, 'a'), position);
  EXPECT_EQ(item_table[1][1].access_position, 35);
  EXPECT_EQ(menu_access_letter(1, 1), "");
  position = 0;
  define_menu_entry(1, 2, 1, "Zero", position);
  EXPECT_EQ(menu_access_letter(1, 2), "");
  position = 2;
  define_menu_entry(1, 3, 1, "-", position);
  EXPECT_EQ(position, 1);
  EXPECT_EQ(is_separator_item(1, 3), true_flag);
  EXPECT_EQ(is_separator_item(1, 1), false_flag);
}

}  // namespace
}  // namespace morvo
