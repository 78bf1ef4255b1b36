#include "window/dialog_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "menu/menu_tables.h"
#include "pc/keys.h"
#include "window/buttons.h"
#include "window/edit_fields.h"
#include "window/window_frames.h"
#include "window/window_tables.h"

namespace morvo {
namespace {

using pc::Script;
using testing::at_key_read;
using testing::cursor_at;
using testing::screen_shows;
using DialogLoop = testing::DialogTest;

// Interior rows 5-12, columns 10-50. The field sits at interior row 2,
// column 3: screen row 6 from column 12.
constexpr int field_row = 6;
constexpr int field_column = 12;
constexpr int field_attribute = 0x70;  // 0 on 7

void open_dialog(int modal = 1) {
  open_window(1, 5, 10, 12, 50, 7, 1, 15, 1, 14, 0, 0, 0, modal, 1, "Test");
}

void open_field(std::string_view text, int width, int max_length) {
  open_edit_field(1, text, 2, 3, 0, 7, width, max_length);
}

// Opens the dialog with one field and edits it until an event; returns the
// event's kind.
int16 edit(std::string_view text, int width, int max_length) {
  open_dialog();
  open_field(text, width, max_length);
  run_dialog(0, 1);
  return dialog_event(take_event);
}

// The edit-field cursor's screen cell for a cursor_offset.
// These look at the next key read, when the pass has placed the cursor.
std::function<void(pc::Machine&)> field_cursor(int offset) {
  return at_key_read(cursor_at(field_row, field_column + offset));
}
std::function<void(pc::Machine&)> field_shows(std::string text) {
  return at_key_read(screen_shows(field_row, field_column, std::move(text)));
}
std::function<void(pc::Machine&)> cursor_shape(int start_line) {
  return at_key_read([start_line](pc::Machine& m) {
    EXPECT_EQ(m.cursor.start_line, start_line);
    EXPECT_EQ(m.cursor.stop_line, 7);
  });
}
std::function<void(pc::Machine&)> sounds_made(std::size_t count) {
  return at_key_read([count](pc::Machine& m) { EXPECT_EQ(m.sounds.size(), count); });
}

TEST_F(DialogLoop, ButtonModeReportsItsKeys) {
  const struct {
    std::string key;
    int16 event;
  } cases[] = {
      {pc::key_enter, event_enter},
      {pc::key_tab, event_tab},
      {pc::key_shift_tab, event_back_tab},
      {pc::key_escape, event_escape},
      {pc::key_up, event_up},
      {pc::key_down, event_down},
      {pc::key_left, event_left},
      {pc::key_right, event_right},
      {pc::key_space, event_space},
      {pc::key_home, event_home},
      {pc::key_end, event_end},
      {pc::key_page_up, event_page_up},
      {pc::key_page_down, event_page_down},
  };
  for (const auto& c : cases) {
    begin(Script().key(c.key));
    open_dialog();
    EXPECT_EQ(run(0, 0), c.event) << pc::cp437_to_utf8(c.key);
  }
}

TEST_F(DialogLoop, ButtonModeIgnoresOtherKeys) {
  begin(Script()
            .key("x")
            .key(pc::key_function(1))
            .key(pc::key_delete)
            .key(pc::key_backspace)
            .key(pc::key_enter));
  open_dialog();
  EXPECT_EQ(run(0, 0), event_enter);
}

TEST_F(DialogLoop, CursorMarksTheFocusButtonDuringTheCall) {
  const struct {
    int focus;
    int row, column;  // 0, 0: hidden
  } cases[] = {
      {1, 7, 15},                         // push button at interior (3, 5): its second column
      {2, 8, 16},                         // press area at interior (4, 7): its first column
      {0, 0, 0},  {-1, 0, 0}, {9, 0, 0},  // no such button
  };
  for (const auto& c : cases) {
    Script script;
    if (c.row != 0) {
      script.check(at_key_read(cursor_at(c.row, c.column)));
    } else {
      script.check(at_key_read([](pc::Machine& m) { EXPECT_FALSE(m.cursor.visible); }));
    }
    begin(script.key(pc::key_enter));
    open_dialog();
    open_button(1, push_normal, "OK", 3, 5, 0, 0, button_push);
    open_button(2, 1, "", 4, 7, 5, 12, button_press_area);
    EXPECT_EQ(run(c.focus, 0), event_enter) << c.focus;
    EXPECT_FALSE(cursor().visible) << c.focus;
  }
}

TEST_F(DialogLoop, EditModeReportsOnlyItsEventKeys) {
  const struct {
    std::string key;
    int16 event;
  } cases[] = {
      {pc::key_enter, event_enter},   {pc::key_tab, event_tab}, {pc::key_shift_tab, event_back_tab},
      {pc::key_escape, event_escape}, {pc::key_up, event_up},   {pc::key_down, event_down},
  };
  for (const auto& c : cases) {
    begin(Script().key(c.key));
    EXPECT_EQ(edit("abc", 10, 20), c.event) << pc::cp437_to_utf8(c.key);
  }
  // Keys that are events in button mode, and control characters, end nothing
  // here; Space types a blank.
  begin(Script()
            .key(pc::key_page_up)
            .key(pc::key_page_down)
            .key(pc::key_function(1))
            .key(pc::key_ctrl_x)
            .key(pc::key_space)
            .key(pc::key_end)
            .key(pc::key_home)
            .key(pc::key_right)
            .key(pc::key_left)
            .key(pc::key_escape));
  EXPECT_EQ(edit("abc", 10, 20), event_escape);
  EXPECT_EQ(get_edit_field_text(1), "abc ");
}

TEST_F(DialogLoop, ValidFieldIdEditsEvenWithAFocusButton) {
  begin(Script().type("7").key(pc::key_enter));
  open_dialog();
  open_field("12", 6, 5);
  open_button(1, push_focused, "Accept", 3, 11, 0, 0, button_push);
  EXPECT_EQ(run(1, 1), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "127");
  // An unknown field id is button mode: the key is no text.
  begin(Script().type("7").key(pc::key_enter));
  open_dialog();
  open_field("12", 6, 5);
  EXPECT_EQ(run(0, 2), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "12");
}

TEST_F(DialogLoop, LongTextScrollsWithTheCursor) {
  // abcdefgh in a field 5 wide.
  begin(Script()
            .check(field_shows("efgh "))
            .check(field_cursor(4))
            .key(pc::key_home)
            .check(field_shows("abcde"))
            .check(field_cursor(0))
            .key(pc::key_right)
            .key(pc::key_right)
            .key(pc::key_right)
            .key(pc::key_right)
            .check(field_shows("abcde"))
            .check(field_cursor(4))
            .key(pc::key_right)
            .check(field_shows("bcdef"))
            .check(field_cursor(4))
            .key(pc::key_end)
            .check(field_shows("efgh "))
            .check(field_cursor(4))
            .key(pc::key_right)  // at the end of the text: stays
            .check(field_shows("efgh "))
            .check(field_cursor(4))
            .key(pc::key_enter));
  EXPECT_EQ(edit("abcdefgh", 5, 20), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "abcdefgh");
  for (int column = field_column; column < field_column + 5; ++column) {
    EXPECT_EQ(pc_->attribute(field_row, column), field_attribute);
  }
  EXPECT_TRUE(pointer_shown());
}

TEST_F(DialogLoop, BackspaceKeepsACharacterLeftOfTheCursor) {
  // From the end (first_visible 5, offset 4) five Lefts scroll to
  // first_visible 4, offset 0; a Right gives offset 1 on the e of defgh.
  begin(Script()
            .key(pc::key_left)
            .key(pc::key_left)
            .key(pc::key_left)
            .key(pc::key_left)
            .key(pc::key_left)
            .key(pc::key_right)
            .check(field_shows("defgh"))
            .check(field_cursor(1))
            .key(pc::key_backspace)
            .check(field_shows("cefgh"))
            .check(field_cursor(1))
            .key(pc::key_home)
            .key(pc::key_right)
            .key(pc::key_backspace)  // offset 1, nothing left to scroll
            .check(field_shows("bcefg"))
            .check(field_cursor(0))
            .key(pc::key_backspace)  // at the start: nothing
            .check(field_shows("bcefg"))
            .key(pc::key_enter));
  EXPECT_EQ(edit("abcdefgh", 5, 20), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "bcefgh");
}

TEST_F(DialogLoop, BackspaceInTheFirstCellScrollsBack) {
  // Lefts to first_visible 4, offset 0, on d of defgh: Backspace removes c
  // and the view scrolls back by one, keeping the cursor on d.
  begin(Script()
            .key(pc::key_left)
            .key(pc::key_left)
            .key(pc::key_left)
            .key(pc::key_left)
            .key(pc::key_left)
            .check(field_shows("defgh"))
            .check(field_cursor(0))
            .key(pc::key_backspace)
            .check(field_shows("defgh"))
            .check(field_cursor(0))
            .key(pc::key_left)
            .check(field_shows("bdefg"))
            .key(pc::key_enter));
  EXPECT_EQ(edit("abcdefgh", 5, 20), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "abdefgh");
}

TEST_F(DialogLoop, TextAsWideAsTheFieldStartsInItsLastCell) {
  begin(Script()
            .check(field_shows("bcde "))
            .check(field_cursor(4))
            .key(pc::key_left)
            .key(pc::key_left)
            .key(pc::key_left)
            .key(pc::key_left)
            .key(pc::key_left)
            .check(field_shows("abcde"))
            .check(field_cursor(0))
            .key(pc::key_enter));
  EXPECT_EQ(edit("abcde", 5, 10), event_enter);
}

TEST_F(DialogLoop, FullFieldBeepsOnlyInInsertMode) {
  // 12345 fills a field of max_length 5, width 6.
  begin(Script()
            .check(cursor_shape(6))
            .type("9")
            .check(field_shows("12345 "))
            .check(sounds_made(1))
            .insert()
            .check(cursor_shape(0))
            .type("9")  // overwrite after the last character: nothing, silently
            .check(field_shows("12345 "))
            .check(field_cursor(5))
            .key(pc::key_home)
            .type("9")  // overwrite on a character replaces it
            .check(field_shows("92345 "))
            .check(field_cursor(1))
            .key(pc::key_enter));
  EXPECT_EQ(edit("12345", 6, 5), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "92345");
  ASSERT_EQ(pc::machine().sounds.size(), 1U);
  EXPECT_EQ(pc::machine().sounds[0].frequency_hz, 0);  // the bell
  EXPECT_FALSE(cursor().visible);
  EXPECT_EQ(cursor().start_line, 6);
  EXPECT_EQ(cursor().stop_line, 7);
}

TEST_F(DialogLoop, OverwriteAppendsUntilFull) {
  begin(Script()
            .check(field_shows("12    "))  // lets the call read the Insert state first
            .insert()
            .type("345")
            .check(field_shows("12345 "))
            .check(field_cursor(5))
            .type("6")
            .key(pc::key_enter));
  EXPECT_EQ(edit("12", 6, 5), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "12345");
  EXPECT_TRUE(pc::machine().sounds.empty());
  for (int column = field_column; column < field_column + 6; ++column) {
    EXPECT_EQ(pc_->attribute(field_row, column), field_attribute);
  }
}

TEST_F(DialogLoop, InsertModeInsertsBeforeTheCursor) {
  begin(Script()
            .key(pc::key_home)
            .key(pc::key_right)
            .type("XY")
            .check(field_shows("aXYbc   "))
            .check(field_cursor(3))
            .key(pc::key_enter));
  EXPECT_EQ(edit("abc", 8, 10), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "aXYbc");
}

TEST_F(DialogLoop, EveryCallStartsInInsertMode) {
  // The Insert key pressed in the first call leaves the keyboard's Insert
  // state on; the second call takes that as insert mode.
  begin(Script()
            .check(cursor_shape(6))
            .key(pc::key_end)
            .insert()
            .check(cursor_shape(0))
            .key(pc::key_enter)
            .check(cursor_shape(6))
            .key(pc::key_home)
            .type("x")
            .key(pc::key_enter));
  EXPECT_EQ(edit("ab", 6, 5), event_enter);
  run_dialog(0, 1);
  EXPECT_EQ(get_edit_field_text(1), "xab");
}

TEST_F(DialogLoop, TypingFollowsTheModeShownAtTheStartOfThePass) {
  // Two mouse moves bring the next step to the pass's key read: the 9 typed
  // before Insert went on, after the cursor took its shape, is inserted.
  begin(Script()
            .key(pc::key_home)
            .move(20, 70)
            .move(20, 71)
            .together(Script().key("9").shift_down(pc::shift_insert))
            .check(cursor_shape(0))
            .key(pc::key_enter));
  EXPECT_EQ(edit("ab", 6, 5), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "9ab");
}

TEST_F(DialogLoop, DeleteAndCtrlEnd) {
  begin(Script()
            .key(pc::key_delete)  // after the last character: nothing
            .key(pc::key_home)
            .key(pc::key_right)
            .key(pc::key_delete)
            .check(field_shows("acdef    "))
            .check(field_cursor(1))
            .key(pc::key_right)
            .key(pc::key_ctrl_end)
            .check(field_shows("ac       "))
            .check(field_cursor(2))
            .key(pc::key_enter));
  EXPECT_EQ(edit("abcdef", 9, 20), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "ac");
}

TEST_F(DialogLoop, EmptyFieldIgnoresRemovalsAndMoves) {
  begin(Script()
            .check(field_cursor(0))
            .key(pc::key_backspace)
            .key(pc::key_delete)
            .key(pc::key_left)
            .key(pc::key_right)
            .key(pc::key_ctrl_end)
            .check(field_shows("    "))
            .check(field_cursor(0))
            .key(pc::key_tab));
  EXPECT_EQ(edit("", 4, 4), event_tab);
  EXPECT_EQ(get_edit_field_text(1), "");
  EXPECT_EQ(edit_field_table[1].text, Text(1, '\0') + Text(254, ' '));
}

TEST_F(DialogLoop, StoredTextIsCutToMaxLength) {
  begin(Script().check(field_shows("abcd  ")).check(field_cursor(4)).key(pc::key_enter));
  EXPECT_EQ(edit("abcdefgh", 6, 4), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "abcd");
}

TEST_F(DialogLoop, TypedTrailingBlanksSurvive) {
  begin(Script().type("  ").key(pc::key_enter));
  EXPECT_EQ(edit("ab", 6, 5), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "ab  ");
}

// Menu 1 with an enabled item 1 bound to F2.
void define_f2_menu() {
  reset_menus();
  mouse_show();  // reset_menus resets the driver, which hides the pointer
  int access = 1;
  define_menu_entry(1, 0, entry_enabled, "File", access);
  define_menu_entry(1, 1, entry_enabled, "Open", access);
  bind_shortcut_key(1, 1, pc::key_function(2));
}

TEST_F(DialogLoop, MenuChoiceEndsOnlyANonModalDialog) {
  begin(Script().key(pc::key_function(2)));
  define_f2_menu();
  open_dialog(0);
  EXPECT_EQ(run(0, 0), event_menu);
  EXPECT_EQ(pending_menu, 1);
  EXPECT_EQ(pending_item, 1);

  begin(Script().key(pc::key_function(2)).type("x").key(pc::key_enter));
  define_f2_menu();
  open_dialog(0);
  open_field("", 6, 5);
  EXPECT_EQ(run(0, 1), event_menu);  // the poll reports the choice before any key

  begin(Script().key(pc::key_function(2)).key(pc::key_escape));
  define_f2_menu();
  open_dialog(1);
  EXPECT_EQ(run(0, 0), event_escape);
  EXPECT_EQ(pending_menu, 0);
}

TEST_F(DialogLoop, NoWindowKeepsThePendingEvent) {
  begin(Script().key(pc::key_tab));
  open_dialog();
  EXPECT_EQ(run(0, 0), event_tab);
  close_window(0);
  run_dialog(1, 1);  // would poll, and run out of script, if it served anything
  EXPECT_EQ(dialog_event(take_event), event_tab);
  for (int selector : {-1, 4, 16, 20, 99}) {
    EXPECT_EQ(dialog_event(selector), 0) << selector;
  }
}

TEST_F(DialogLoop, KeyboardAloneWithoutAMouse) {
  begin(Script().key(pc::key_backspace).type("7").key(pc::key_enter), pc::MouseSetup::absent);
  EXPECT_EQ(edit("12", 6, 5), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "17");
  begin(Script().key(pc::key_down), pc::MouseSetup::absent);
  open_dialog();
  EXPECT_EQ(run(0, 0), event_down);
}

TEST_F(DialogLoop, ScreenIsAsBeforeOnceTheDialogCloses) {
  begin(Script().type("xyz").key(pc::key_left).key(pc::key_backspace).key(pc::key_enter));
  testing::paint_test_desktop();
  const std::string before = testing::display_bytes();
  EXPECT_EQ(edit("abcdefgh", 5, 20), event_enter);
  EXPECT_EQ(get_edit_field_text(1), "abcdefghxz");
  EXPECT_TRUE(testing::window_invariants_hold());
  close_window(0);
  EXPECT_TRUE(testing::display_bytes() == before);
  EXPECT_TRUE(pointer_shown());
}

}  // namespace
}  // namespace morvo
