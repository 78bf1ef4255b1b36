// The whole editor on the scripted PC: start-up, the statistic dialogs, the
// menus and their commands, and what reaches SAVE.DAT.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/program_run.h"
#include "pc/ending.h"
#include "pc/keys.h"

namespace morvo {
namespace {

using pc::Script;
using testing::make_save;
using testing::ProgramRun;
using testing::ProgramSetup;
using testing::run_program;
using testing::SaveStats;
using testing::ScreenShot;
using testing::shoot;

// Attributes hold the background in the high digit and the foreground in the low one: 0x1F is
// bright white on blue, 0x70 black on white.
constexpr int colour_desktop = 0x1F;
constexpr int mono_desktop = 0x0F;
constexpr int black_on_white = 0x70;
constexpr int white_on_black = 0x07;
const std::string title =
    "                 **  Morvo The Valdorian - Saved Game Editor  **                ";

// The statistic dialog's cells on the screen.
constexpr int dialog_title_row = 9;
constexpr int field_row = 11;
// The field is six cells wide, so expected field texts are padded to six characters; the button's
// ten cells hold "< Accept >".
constexpr int field_first = 32;
constexpr int field_last = 37;
constexpr int accept_first = 40;
constexpr int accept_last = 49;

// The text after the 40 bytes stands for the remainder of a save, so that comparing whole files
// also shows whether a save keeps it.
ProgramSetup with_save(const SaveStats& stats = {}) {
  return ProgramSetup{.save = make_save(stats, "rest of the game")};
}

// Polls that pass between two actions of a hand: the menu bar acts on Alt
// only once it has seen it up at the desktop, and the pass of the dialog
// loop that sees a button released also reads a key.
constexpr int hand_polls = 8;

Script& alt(Script& s, char c) {
  return s.idle(hand_polls).alt_key(c);
}

// The pauses let the program poll with the pointer in place, with the button down and with it up
// again. Without them a press and release could go by between two polls.
Script& held_click(Script& s, int row, int column) {
  return s.move(row, column)
      .idle(hand_polls)
      .buttons(1)
      .idle(hand_polls)
      .buttons(0)
      .idle(hand_polls);
}

// Empties the dialog's field and types a new entry, leaving the focus in it.
Script& type_entry(Script& s, const std::string& entry) {
  // Home puts the cursor at the start and Ctrl+End deletes from there to the end, so the old
  // value's length does not matter.
  return s.key(pc::key_home).key(pc::key_ctrl_end).type(entry);
}

// Types an entry and confirms it with Enter twice.
Script& enter_value(Script& s, const std::string& entry) {
  // The first Enter only moves the focus from the field to the button; the second presses it. A
  // refused entry leaves the dialog open, so a test can call this again straight away.
  return type_entry(s, entry).key(pc::key_enter).key(pc::key_enter);
}

// Saves through the File menu and only then leaves, because Ctrl+X by itself writes nothing.
Script& save_and_exit(Script& s) {
  return alt(s, 'F').key("S").key(pc::key_ctrl_x);
}

std::string field_text(const ScreenShot& shot) {
  return shot.text(field_row, field_first, field_last);
}

std::string accept_text(const ScreenShot& shot) {
  return shot.text(field_row, accept_first, accept_last);
}

// Positions count from 1, so position 25 is index 24. The cast keeps bytes above 127 positive, and
// at() throws on a save that is too short.
int byte_at(const std::string& bytes, int position) {
  return static_cast<unsigned char>(bytes.at(static_cast<std::size_t>(position - 1)));
}

// Looks for one tick at 125 Hz, the sound of a refused entry. The bell of a full field has
// frequency 0 and does not count.
bool has_refusal_tone(const ProgramRun& run) {
  for (const pc::Sound& s : run.sounds)
    if (s.frequency_hz == 125 && s.ticks == 1) return true;
  return false;
}

// --- Start-up and shutdown -------------------------------------------------

void expect_desktop(const ScreenShot& shot, int desktop) {
  // The two menu titles with their spacing take 15 columns, and 65 blanks fill the row to 80.
  EXPECT_EQ(shot.text(1), "  File  Options" + std::string(65, ' '));
  EXPECT_TRUE(shot.all_attributes(1, 1, 1, 80, black_on_white));
  for (int r = 2; r <= 24; ++r) {
    EXPECT_EQ(shot.text(r), std::string(80, ' ')) << "row " << r;
    EXPECT_TRUE(shot.all_attributes(r, 1, r, 80, desktop)) << "row " << r;
  }
  EXPECT_EQ(shot.text(25), title);
  EXPECT_TRUE(shot.all_attributes(25, 1, 25, 80, black_on_white));
}

// Letter case and leading spaces in the tail do not matter, but whatever follows MONO does: even a
// single trailing space selects the colour scheme.
TEST(StartUp, PaintsTheDesktopInTheSchemeTheCommandTailSelects) {
  struct Case {
    const char* tail;
    int desktop;
  };
  for (const Case c :
       {Case{"", colour_desktop}, Case{"MONO", mono_desktop}, Case{"mono", mono_desktop},
        Case{"   MoNo", mono_desktop}, Case{"MONO X", colour_desktop},
        Case{"MONO ", colour_desktop}, Case{"MONOCHROME", colour_desktop}}) {
    ScreenShot start;
    Script s;
    shoot(s, start).key(pc::key_ctrl_x);
    ProgramSetup setup = with_save();
    setup.command_tail = c.tail;
    const ProgramRun run = run_program(setup, s);
    SCOPED_TRACE(std::string("tail \"") + c.tail + "\"");
    ASSERT_TRUE(start.taken);
    expect_desktop(start, c.desktop);
    EXPECT_EQ(run.status, pc::exit_normal);
  }
}

// Each way out runs after Gold was changed to 500 in memory, so an exit that saved unasked would
// show up as a changed file.
TEST(StartUp, ExitLeavesAClearedWhiteOnBlackScreenAndWritesNothing) {
  const ProgramSetup setup = with_save();
  const std::vector<std::function<void(Script&)>> exits = {
      [](Script& s) { s.key(pc::key_ctrl_x); },
      [](Script& s) { alt(s, 'F').key("X"); },
      [](Script& s) { alt(s, 'F').key("x"); },
  };
  for (const auto& leave : exits) {
    Script s;
    s.key("2");
    enter_value(s, "500");  // an edit that is never saved
    leave(s);
    const ProgramRun run = run_program(setup, s);
    EXPECT_EQ(run.status, pc::exit_normal);
    EXPECT_EQ(run.report, "");
    EXPECT_EQ(run.save, setup.save);
    EXPECT_TRUE(run.final_screen.all_attributes(1, 1, 25, 80, white_on_black));
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(run.final_screen.text(r), std::string(80, ' '));
  }
}

// A save of 39 bytes, one short of the 40 needed, gets the same message as a missing one. The
// script is empty, so the program has to end without waiting for any input.
TEST(StartUp, MissingOrShortSaveEndsBeforeTheScreenIsSetUp) {
  for (const std::optional<std::string>& save :
       {std::optional<std::string>(), std::optional<std::string>(make_save().substr(0, 39))}) {
    const ProgramRun run = run_program(ProgramSetup{.save = save}, Script());
    EXPECT_EQ(run.status, pc::exit_failure);
    EXPECT_EQ(run.report, "The file SAVE.DAT was not found.");
    EXPECT_EQ(run.save, save);
    // The message is 32 characters long; the 33rd column shows that nothing follows it.
    EXPECT_EQ(run.final_screen.text(1, 1, 33), "The file SAVE.DAT was not found. ");
    EXPECT_TRUE(run.final_screen.all_attributes(1, 1, 25, 80, white_on_black));
    EXPECT_EQ(run.final_screen.text(25), std::string(80, ' '));
  }
}

// --- The statistic dialog --------------------------------------------------

TEST(StatisticDialog, GoldJourneyFromTheShortcutKeyToTheSavedBytes) {
  // Shots are taken at the desktop, in the fresh dialog, with the focus on the button and after
  // accepting. They are filled while run_program runs, so every check comes after it.
  ScreenShot start, open, focused, closed;
  Script s;
  shoot(s, start).key("2");
  shoot(s, open);
  type_entry(s, "500").key(pc::key_enter);
  shoot(s, focused).key(pc::key_enter);
  shoot(s, closed);
  save_and_exit(s);
  const ProgramSetup setup = with_save({.gold = 1234});
  const ProgramRun run = run_program(setup, s);

  // The window, its title, the box round the field, the field and the button.
  EXPECT_EQ(open.text(9, 29, 51), "┌─── Gold(0-40000) ───┐");
  EXPECT_EQ(open.text(10, 29, 51), "│ ┌──────┐            │");
  EXPECT_EQ(open.text(11, 29, 51), "│ │1234  │ < Accept > │");
  EXPECT_EQ(open.text(12, 29, 51), "│ └──────┘            │");
  EXPECT_EQ(open.text(13, 29, 51), "└─────────────────────┘");
  EXPECT_TRUE(open.all_attributes(field_row, field_first, field_row, field_last, black_on_white));
  EXPECT_TRUE(open.all_attributes(field_row, accept_first, field_row, accept_last, black_on_white));
  EXPECT_TRUE(open.cursor.visible);
  EXPECT_EQ(open.cursor.row, field_row);
  // The cursor stands behind the last of the four digits of 1234, at column 32 + 4 = 36.
  EXPECT_EQ(open.cursor.column, field_first + 4);

  // Enter in the field moves the focus to the button, drawn in its default look.
  EXPECT_EQ(field_text(focused), "500   ");
  EXPECT_EQ(accept_text(focused), "< Accept >");
  // Only the angle brackets turn bright when the button has the focus; the label between them
  // keeps its plain attribute.
  EXPECT_EQ(focused.attribute(field_row, accept_first), 0x7F);
  EXPECT_EQ(focused.attribute(field_row, accept_first + 1), black_on_white);
  EXPECT_EQ(focused.attribute(field_row, accept_last), 0x7F);

  // The second Enter accepts and the desktop is back as it was.
  EXPECT_EQ(closed.cells, start.cells);

  EXPECT_EQ(run.status, pc::exit_normal);
  std::string expected = *setup.save;
  // A save also sets byte 22 to zero. Gold follows in bytes 23 and 24, low byte first: 500 = 1 *
  // 256 + 244.
  expected[21] = '\0';
  expected[22] = static_cast<char>(244);
  expected[23] = 1;
  EXPECT_EQ(run.save, expected);
}

// One Stamina entry: whether it is accepted, the value then shown, and the
// byte a save writes. A refused entry is followed by the entry 5.
struct EntryCase {
  const char* entry;
  const char* shown;  // "" when refused
  int written;
};

class StaminaEntry : public ::testing::TestWithParam<EntryCase> {};

// An empty "shown" marks a refused entry. The View box gives the value as held in memory and the
// save the rounded byte, so the two can differ for the same entry.
TEST_P(StaminaEntry, IsNormalisedCheckedAgainstTheRangeAndWrittenRounded) {
  const EntryCase c = GetParam();
  const bool accepted = *c.shown != '\0';
  ScreenShot after, stats;
  Script s;
  s.key("1");
  enter_value(s, c.entry);
  shoot(s, after);
  // After a refusal the dialog is still open and would swallow the menu keys, so a valid 5 is
  // entered to close it. That 5 is then what View shows and the save holds.
  if (!accepted) enter_value(s, "5");
  alt(s, 'F').key("V");
  shoot(s, stats).key(pc::key_enter);
  save_and_exit(s);
  const ProgramRun run = run_program(with_save({.stamina = 80}), s);

  EXPECT_EQ(has_refusal_tone(run), !accepted);
  if (!accepted) {
    // Refused: the old value is offered again, the button in its plain look.
    EXPECT_EQ(field_text(after), "80    ");
    EXPECT_EQ(after.attribute(field_row, accept_first), black_on_white);
  } else {
    // Once the entry is accepted the dialog is gone, and its row is blank desktop again.
    EXPECT_EQ(after.text(field_row, 29, 51), std::string(23, ' '));
  }
  const std::string shown = accepted ? c.shown : "5";
  // The label takes 10 of the box's 23 columns, which leaves 13 for the value and its padding.
  EXPECT_EQ(stats.text(8, 29, 51), " Stamina: " + shown + std::string(13 - shown.size(), ' '));
  ASSERT_TRUE(run.save);
  EXPECT_EQ(byte_at(*run.save, 25), c.written);
}

// The range is checked before rounding: 100.5 is refused, while 99.5 passes and is written as 100.
// Halves go to the even neighbour, so 0.5 is written as 0 and 12.5 as 12. Spaces inside a number
// are dropped, text without a number counts as 0, and exponents and &H hexadecimal are understood.
// An entry too large to represent, such as 9E999, is refused like any other value out of range.
INSTANTIATE_TEST_SUITE_P(Entries, StaminaEntry,
                         ::testing::Values(EntryCase{"100", "100", 100}, EntryCase{"100.5", "", 5},
                                           EntryCase{"99.5", "99.5", 100},
                                           EntryCase{"0.5", ".5", 0}, EntryCase{"12.5", "12.5", 12},
                                           EntryCase{"007", "7", 7}, EntryCase{"4 0", "40", 40},
                                           EntryCase{"", "0", 0}, EntryCase{"abc", "0", 0},
                                           EntryCase{"-1", "", 5}, EntryCase{"-0", "0", 0},
                                           EntryCase{"1E2", "100", 100}, EntryCase{"1E3", "", 5},
                                           EntryCase{"9E999", "", 5}, EntryCase{"-9E99", "", 5},
                                           EntryCase{"&H64", "100", 100}));

// 40001 is one past the limit and 40000 exactly on it. The refusal puts 1234 back in the open
// dialog, and the second entry replaces it there.
TEST(StatisticDialog, GoldAcceptsUpTo40000AndGivesTheOldValueBackOtherwise) {
  ScreenShot refused;
  Script s;
  s.key("2");
  enter_value(s, "40001");
  shoot(s, refused);
  enter_value(s, "40000");
  save_and_exit(s);
  const ProgramRun run = run_program(with_save({.gold = 1234}), s);
  EXPECT_EQ(field_text(refused), "1234  ");
  EXPECT_TRUE(has_refusal_tone(run));
  ASSERT_TRUE(run.save);
  // 40000 = 156 * 256 + 64, with the low byte stored first.
  EXPECT_EQ(byte_at(*run.save, 23), 64);
  EXPECT_EQ(byte_at(*run.save, 24), 156);
}

TEST(StatisticDialog, SwingAcceptsZeroThoughItsTitleSaysOne) {
  ScreenShot open;
  Script s;
  // Opened through the Options menu, since no digit key leads to this statistic.
  alt(s, 'O').key("W");
  shoot(s, open);
  enter_value(s, "0");
  save_and_exit(s);
  const ProgramRun run = run_program(with_save({.swing = 60}), s);
  EXPECT_NE(open.text(dialog_title_row).find("Swing(1-100)"), std::string::npos);
  EXPECT_FALSE(has_refusal_tone(run));
  ASSERT_TRUE(run.save);
  EXPECT_EQ(byte_at(*run.save, 39), 0);
}

// Each case first tries a value one above the limit, then enters 99 in the same dialog. The whole
// file is compared, so a value written to a neighbour's position fails as well.
TEST(StatisticDialog, EachOptionsItemEditsItsOwnStatisticWithItsTitleAndRange) {
  struct Case {
    char letter;
    const char* title;
    const char* too_large;
    const char* old_value;
    // Position in the save counted from 1; for Gold it is that of the low byte.
    int position;
  };
  for (const Case c :
       {Case{'S', "Stamina(0-100)", "101", "80", 25},
        Case{'G', "Gold(0-40000)", "40001", "1234", 23},
        Case{'D', "Defense(0-100)", "101", "30", 27}, Case{'T', "Stealth(0-100)", "101", "40", 29},
        Case{'C', "Chop(0-100)", "101", "50", 38}, Case{'W', "Swing(1-100)", "101", "60", 39},
        Case{'R', "Thrust(0-100)", "101", "70", 40}}) {
    SCOPED_TRACE(c.title);
    ScreenShot open, refused;
    Script s;
    alt(s, 'O').key(std::string(1, c.letter));
    shoot(s, open);
    enter_value(s, c.too_large);
    shoot(s, refused);
    enter_value(s, "99");
    save_and_exit(s);
    const ProgramRun run = run_program(with_save(), s);
    EXPECT_NE(open.text(dialog_title_row).find(c.title), std::string::npos);
    EXPECT_EQ(field_text(refused), c.old_value + std::string(6 - std::strlen(c.old_value), ' '));
    ASSERT_TRUE(run.save);
    std::string expected = make_save() + "rest of the game";
    expected[21] = '\0';
    expected[static_cast<std::size_t>(c.position - 1)] = 99;
    // Gold is the one statistic here with two bytes. Its old value 1234 has 4 in the high byte,
    // which must become 0 when 99 is stored.
    if (c.position == 23) expected[23] = 0;
    EXPECT_EQ(run.save, expected);
  }
}

// Escape moves the focus from the field to the button, and the Tabs then go to the field, the
// button and the field again. The last two Escapes confirm the entry just as two Enters would, so
// 71 is saved and not dropped.
TEST(StatisticDialog, EscapeWorksLikeEnterAndTabTogglesTheFocus) {
  ScreenShot escaped, tabbed, tabbed_back, typed_on;
  Script s;
  s.key("3");
  type_entry(s, "7").key(pc::key_escape).key(pc::key_shift_tab);  // Shift+Tab is ignored
  shoot(s, escaped).key(pc::key_tab);
  shoot(s, tabbed_back).key(pc::key_tab);
  shoot(s, tabbed).key(pc::key_tab);
  s.type("1");  // back in the field, typing goes on after the 7
  shoot(s, typed_on).key(pc::key_escape).key(pc::key_escape);
  save_and_exit(s);
  const ProgramRun run = run_program(with_save({.defense = 30}), s);

  EXPECT_EQ(escaped.attribute(field_row, accept_first), 0x7F);  // focused look
  EXPECT_EQ(tabbed_back.attribute(field_row, accept_first), black_on_white);
  EXPECT_EQ(tabbed_back.cursor.row, field_row);
  // The field holds only the 7, so the cursor stands one column behind its start.
  EXPECT_EQ(tabbed_back.cursor.column, field_first + 1);
  EXPECT_EQ(tabbed.attribute(field_row, accept_first), 0x7F);
  EXPECT_EQ(field_text(typed_on), "71    ");
  ASSERT_TRUE(run.save);
  EXPECT_EQ(byte_at(*run.save, 27), 71);
}

// The focus is still in the field when the button is clicked, so the typed 9 has to be taken over
// without an Enter first.
TEST(StatisticDialog, AClickOnAcceptAcceptsWhateverHasTheFocus) {
  Script s;
  s.key("4");
  held_click(type_entry(s, "9"), field_row, accept_first + 3);
  save_and_exit(s);
  const ProgramRun run = run_program(with_save({.stealth = 40}), s);
  ASSERT_TRUE(run.save);
  EXPECT_EQ(byte_at(*run.save, 29), 9);
}

// Enter has moved the focus to the button before the click. The click lands at column 35, beyond
// the one-character entry, yet the next 8 is added directly behind the first and the result is 88.
TEST(StatisticDialog, AClickOnTheFieldTakesTheFocusBackFromTheButton) {
  ScreenShot clicked;
  Script s;
  s.key("4");
  held_click(type_entry(s, "8").key(pc::key_enter), field_row, field_first + 3);
  shoot(s, clicked).type("8").key(pc::key_enter).key(pc::key_enter);
  save_and_exit(s);
  const ProgramRun run = run_program(with_save({.stealth = 40}), s);
  EXPECT_EQ(clicked.attribute(field_row, accept_first), black_on_white);
  ASSERT_TRUE(run.save);
  EXPECT_EQ(byte_at(*run.save, 29), 88);
}

// Alt+O and Ctrl+X are sent in the middle of an entry and must change neither the screen nor the
// field. Typing then goes on from 3142: the 5 is taken, the 6 no longer fits, and 31425 is saved.
TEST(StatisticDialog, TheMenuBarIsDeadWhileTheDialogIsOpen) {
  ScreenShot typed, after_alt;
  Script s;
  s.key("2").key(pc::key_home).key(pc::key_ctrl_end).type("3142");
  alt(shoot(s, typed), 'O').key(pc::key_ctrl_x);
  shoot(s, after_alt).type("56");  // five characters at most: the 6 is refused
  s.key(pc::key_enter).key(pc::key_enter);
  save_and_exit(s);
  const ProgramRun run = run_program(with_save({.gold = 1234}), s);
  EXPECT_EQ(field_text(typed), "3142  ");
  EXPECT_EQ(after_alt.cells, typed.cells);  // no pull-down, no exit
  ASSERT_TRUE(run.save);
  // Puts the two bytes together again, low byte first: 193 + 256 * 122 = 31425.
  EXPECT_EQ(byte_at(*run.save, 23) + 256 * byte_at(*run.save, 24), 31425);
  ASSERT_FALSE(run.sounds.empty());
  // Accepting and saving make no sound, so the bell for the refused sixth character is still the
  // last one recorded.
  EXPECT_EQ(run.sounds.back().frequency_hz, 0);  // the full field's bell
}

// --- The desktop, the menus and their commands -----------------------------

TEST(Commands, OnlyTheShortcutKeysActAtTheDesktop) {
  // Ordinary keys, including digits without a shortcut, must leave the desktop untouched. The 2
  // that follows shows that the program still listens; Gold is then confirmed unchanged and the
  // program left without saving.
  ScreenShot start, after_keys, gold;
  Script s;
  shoot(s, start).type("5xq9 ").key(pc::key_enter).key(pc::key_escape).key(pc::key_down);
  shoot(s, after_keys).key("2");
  shoot(s, gold).key(pc::key_enter).key(pc::key_enter).key(pc::key_ctrl_x);
  const ProgramSetup setup = with_save();
  const ProgramRun run = run_program(setup, s);
  EXPECT_EQ(after_keys.cells, start.cells);
  EXPECT_NE(gold.text(dialog_title_row).find("Gold(0-40000)"), std::string::npos);
  EXPECT_EQ(run.save, setup.save);
}

// Checks the statistics box cell by cell, with the values given as text in the order of the labels
// below.
void expect_stats_box(const ScreenShot& shot, const std::vector<std::string>& values) {
  const std::string rule(23 * 3, ' ');
  EXPECT_EQ(shot.text(5, 28, 52), "┌───────────────────────┐");
  EXPECT_EQ(shot.text(6, 29, 51), " Morvo's Current Stats ");
  std::string line;
  // The line character is several bytes long in UTF-8, so it is appended 23 times as a string; a
  // string filled with a single char could not hold it.
  for (int i = 0; i < 23; ++i) line += "─";
  EXPECT_EQ(shot.text(7, 29, 51), line);
  const std::vector<std::string> labels = {" Stamina: ", " Gold   : ", " Defense: ", " Stealth: ",
                                           " Chop   : ", " Swing  : ", " Thrust : "};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const std::string text = labels[i] + values[i];
    // Labels and values are plain ASCII, so their size in bytes equals the columns they take and
    // the padding comes out at 23.
    EXPECT_EQ(shot.text(8 + static_cast<int>(i), 29, 51),
              text + std::string(23 - text.size(), ' '));
  }
  EXPECT_EQ(shot.text(15, 28, 52), "├───────────────────────┤");
  EXPECT_EQ(shot.text(16, 29, 51), "        < OK >         ");
  EXPECT_EQ(shot.text(17, 28, 52), "└───────────────────────┘");
  EXPECT_TRUE(shot.all_attributes(6, 29, 14, 51, black_on_white));
}

// The values include 65535 for Gold and 255 for Stealth, far above what the dialogs accept. A
// loaded save is shown as it is; the ranges apply only to entries.
TEST(Commands, ViewShowsTheStatisticsAsHeldAndEveryWayOfClosingRestoresTheDesktop) {
  const std::vector<std::function<void(Script&)>> closers = {
      [](Script& s) { s.key(pc::key_enter); },
      [](Script& s) { s.key(pc::key_space); },
      [](Script& s) { s.key(pc::key_escape); },
      [](Script& s) { held_click(s, 16, 39); },
  };
  for (const auto& close : closers) {
    ScreenShot start, stats, closed;
    Script s;
    alt(shoot(s, start), 'F').key("V");
    shoot(s, stats);
    close(s);
    shoot(s, closed).key(pc::key_ctrl_x);
    run_program(with_save({.stamina = 87,
                           .gold = 65535,
                           .defense = 0,
                           .stealth = 255,
                           .chop = 5,
                           .swing = 61,
                           .thrust = 48}),
                s);
    expect_stats_box(stats, {"87", "65535", "0", "255", "5", "61", "48"});
    EXPECT_EQ(closed.cells, start.cells);
  }
}

// The clicks fall on the F of File at row 1, column 3, on the second letter of View at row 3,
// column 4, and on the OK button.
TEST(Commands, ViewWithTheMouseOnFileAndView) {
  ScreenShot stats;
  Script s;
  held_click(held_click(s, 1, 3), 3, 4);
  held_click(shoot(s, stats), 16, 39).key(pc::key_ctrl_x);
  run_program(with_save(), s);
  expect_stats_box(stats, {"80", "1234", "30", "40", "50", "60", "70"});
}

// The first run holds 12.5 in memory and shows it, but the file takes whole numbers. The second
// run starts from the file the first one wrote and therefore shows 12.
TEST(Commands, AFractionIsShownAsStoredAndWrittenRounded) {
  ScreenShot first_view, second_view;
  Script first;
  first.key("1");
  enter_value(first, "12.5");
  alt(first, 'F').key("V");
  shoot(first, first_view).key(pc::key_enter);
  save_and_exit(first);
  const ProgramRun one = run_program(with_save(), first);
  ASSERT_TRUE(one.save);

  Script second;
  alt(second, 'F').key("V");
  shoot(second, second_view).key(pc::key_enter).key(pc::key_ctrl_x);
  run_program(ProgramSetup{.save = one.save}, second);
  EXPECT_EQ(first_view.text(8, 29, 51), " Stamina: 12.5         ");
  EXPECT_EQ(second_view.text(8, 29, 51), " Stamina: 12           ");
}

// Takes the file's bytes between the two saves and compares them with the file at the end. The
// first save must differ from the original, or two saves that wrote nothing would pass as equal.
TEST(Commands, SaveTwiceWritesTheSameBytesAndShowsNothing) {
  ScreenShot before, after_first, after_second;
  std::string first_bytes;
  Script s;
  s.key("2");
  enter_value(s, "777");
  alt(shoot(s, before), 'F').key("S");
  // The pause lets the save finish before the script reads the file from the folder.
  s.idle(hand_polls).check([&first_bytes](pc::Machine&) { first_bytes = testing::save_on_disk(); });
  alt(shoot(s, after_first), 'F').key("S");
  shoot(s, after_second).key(pc::key_ctrl_x);
  const ProgramSetup setup = with_save();
  const ProgramRun run = run_program(setup, s);
  EXPECT_EQ(after_first.cells, before.cells);
  EXPECT_EQ(after_second.cells, before.cells);
  EXPECT_NE(first_bytes, *setup.save);
  EXPECT_EQ(run.save, first_bytes);
  EXPECT_EQ(first_bytes.substr(40), "rest of the game");
}

// The rows are joined into one text and searched, so the wording is pinned but not the place of
// each phrase in the box.
TEST(Commands, AboutNamesTheProgramAndItsKeysAndClosesWithOk) {
  ScreenShot start, about, closed;
  Script s;
  alt(shoot(s, start), 'F').key("A");
  shoot(s, about).key(pc::key_enter);
  shoot(s, closed).key(pc::key_ctrl_x);
  run_program(with_save(), s);
  std::string box;
  for (int r = 2; r <= 24; ++r) box += about.text(r) + "\n";
  for (const char* words : {"morvo-edit 1.0", "Morvo The Valdorian", "SAVE.DAT", "Alt or F10",
                            "Access letters", "1 to 4", "Ctrl+X", "< OK >"}) {
    EXPECT_NE(box.find(words), std::string::npos) << words << "\n" << box;
  }
  EXPECT_EQ(closed.cells, start.cells);
}

// Opens the File menu in both schemes and checks four attributes: access letter and ordinary
// letter, each in the highlighted item and in a plain one.
TEST(Commands, MenuColoursFollowTheScheme) {
  struct Case {
    const char* tail;
    int access;
    int highlight;
    int highlight_access;
  };
  for (const Case c : {Case{"", 0x74, 0x0F, 0x0C}, Case{"MONO", 0x7F, 0x07, 0x0F}}) {
    ScreenShot open;
    Script s;
    alt(s, 'F');
    shoot(s, open).key(pc::key_escape).key(pc::key_escape).key(pc::key_ctrl_x);
    ProgramSetup setup = with_save();
    setup.command_tail = c.tail;
    run_program(setup, s);
    SCOPED_TRACE(c.tail);
    // The File pull-down, its first item highlighted, the others plain.
    ASSERT_EQ(open.text(3, 1, 16), "│ View         │");
    // Column 3 holds the first letter of the item, which is its access letter; column 4 is an
    // ordinary letter. Row 3 is the highlighted View, row 4 the item below it.
    constexpr int view = 3;
    EXPECT_EQ(open.attribute(3, view), c.highlight_access);
    EXPECT_EQ(open.attribute(3, view + 1), c.highlight);
    EXPECT_EQ(open.attribute(4, view), c.access);
    EXPECT_EQ(open.attribute(4, view + 1), black_on_white);
  }
}

}  // namespace
}  // namespace morvo
