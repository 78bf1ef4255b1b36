/*
 * Runs the console functions against a simulated PC and reads the result back from its cells,
 * cursor, sounds and files. The functions work on one global machine, so each test first sets it
 * up through ScriptedPc or pc::reset_machine. File tests add a temporary folder as the machine's
 * directory. Calls that end the program throw pc::ProgramEnd, which ending_of catches so that
 * status and report can be checked.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pc/keys.h"
#include "support/scripted_pc.h"

namespace morvo {
namespace {

using testing::ScriptedPc;
using testing::TempFolder;

TEST(Screen, PrintTextUsesCurrentColoursAndMovesTheCursor) {
  ScriptedPc pc;
  set_color(14, 1);
  set_cursor(3, 5);
  // Codes below 32 must come out as glyphs, not act as control characters.
  print_text(Text("A\x04\x18\x1B\xDA", 5));
  EXPECT_EQ(pc.text(3, 5, 9), "A♦↑←┌");
  // The background fills the high four bits: 1 x 16 + 14 = 0x1E. The cell after the text keeps
  // 0x07, light grey on black.
  for (int c = 5; c <= 9; ++c) EXPECT_EQ(pc.attribute(3, c), 0x1E);
  EXPECT_EQ(pc.attribute(3, 10), 0x07);
  EXPECT_EQ(pc.machine().cursor.row, 3);
  EXPECT_EQ(pc.machine().cursor.column, 10);
  print_line("x");
  EXPECT_EQ(pc.machine().cursor.row, 4);
  EXPECT_EQ(pc.machine().cursor.column, 1);
}

TEST(Screen, BottomRowFillsWithoutScrolling) {
  ScriptedPc pc;
  set_cursor(24, 1);
  print_text("above");
  set_cursor(25, 1);
  print_text(repeat_char(80, 'z'));
  EXPECT_EQ(pc.row(25), std::string(80, 'z'));
  EXPECT_EQ(pc.text(24, 1, 5), "above");
  // The cursor rests on the last cell: nothing scrolls, and a later print
  // starts there again.
  print_text("more");
  // Only the m appears, over the last z; the other letters neither wrap nor scroll the screen.
  EXPECT_EQ(pc.text(25, 79, 80), "zm");
  EXPECT_EQ(pc.text(24, 1, 5), "above");
  print_line("");
  EXPECT_EQ(pc.machine().cursor.row, 25);
  EXPECT_EQ(pc.text(24, 1, 5), "above");
}

TEST(Screen, PrintingPastColumn80GoesOnAtTheNextRow) {
  ScriptedPc pc;
  set_cursor(2, 79);
  // Two letters fit in columns 79 and 80, the other two open row 3 and leave the cursor at column
  // 3.
  print_text("abcd");
  EXPECT_EQ(pc.text(2, 79, 80), "ab");
  EXPECT_EQ(pc.text(3, 1, 2), "cd");
  EXPECT_EQ(pc.machine().cursor.row, 3);
  EXPECT_EQ(pc.machine().cursor.column, 3);
}

TEST(Screen, ClearScreenAndColours) {
  ScriptedPc pc;
  set_cursor(10, 10);
  print_text("junk");
  set_color(15, 4);
  set_color(16, 0);  // out of range: ignored
  // Background 8 is out of range and rejects the whole call, so the valid foreground 1 is not
  // taken either.
  set_color(1, 8);
  EXPECT_EQ(current_foreground(), 15);
  EXPECT_EQ(current_background(), 4);
  clear_screen();
  EXPECT_EQ(pc.row(10), std::string(80, ' '));
  // 4 x 16 + 15 = 0x4F: clearing uses the current colours, not the defaults.
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(pc.attribute(1, c), 0x4F);
  EXPECT_EQ(pc.attribute(25, 80), 0x4F);
  EXPECT_EQ(pc.machine().cursor.row, 1);
  EXPECT_EQ(pc.machine().cursor.column, 1);
  reset_console_module();
  EXPECT_EQ(current_foreground(), 7);
  EXPECT_EQ(current_background(), 0);
}

TEST(Screen, MonochromeModeWritesTheSameCells) {
  pc::MachineSetup setup;
  setup.video_mode = pc::mono_text_mode;
  ScriptedPc pc({}, setup);
  set_color(0, 7);
  set_cursor(5, 1);
  print_text("mono");
  EXPECT_EQ(pc.text(5, 1, 4), "mono");
  EXPECT_EQ(pc.attribute(5, 1), 0x70);
}

TEST(Cursor, SettingForms) {
  ScriptedPc pc;
  const pc::Cursor& cursor = pc.machine().cursor;
  set_cursor(7, 20, 1);
  EXPECT_EQ(cursor.row, 7);
  EXPECT_EQ(cursor.column, 20);
  EXPECT_TRUE(cursor.visible);
  // Fields left out of a CursorSetting keep their values, so hiding the cursor does not move it
  // and a new shape does not show it again.
  set_cursor(CursorSetting{.visible = 0});
  EXPECT_FALSE(cursor.visible);
  EXPECT_EQ(cursor.row, 7);
  set_cursor(CursorSetting{.start_line = 0, .stop_line = 7});
  EXPECT_EQ(cursor.start_line, 0);
  EXPECT_EQ(cursor.stop_line, 7);
  EXPECT_FALSE(cursor.visible);
  set_cursor(CursorSetting{.visible = 0, .start_line = 6, .stop_line = 7});
  EXPECT_EQ(cursor.start_line, 6);
  set_cursor(CursorSetting{.column = 3});
  EXPECT_EQ(cursor.row, 7);
  EXPECT_EQ(cursor.column, 3);
  // One bad coordinate rejects the whole call: neither the column 1 given here nor the row 1 in
  // the next call is taken.
  set_cursor(26, 1);
  set_cursor(1, 81);
  EXPECT_EQ(cursor.row, 7);
  EXPECT_EQ(cursor.column, 3);
}

// Counts the calls of text_screen_selected; poll does nothing.
class CountingFrontEnd : public pc::FrontEnd {
 public:
  void poll(pc::Machine&, pc::PollKind) override {}
  void text_screen_selected(pc::Machine&) override { ++selected; }
  int selected = 0;
};

TEST(Screen, TextLinesTellTheFrontEnd) {
  CountingFrontEnd front_end;
  pc::MachineSetup setup;
  setup.front_end = &front_end;
  pc::reset_machine(setup);
  set_text_lines(43);
  EXPECT_EQ(front_end.selected, 0);
  set_text_lines(25);
  EXPECT_EQ(front_end.selected, 1);
  EXPECT_EQ(pc::machine().text_lines, 25);
  // Also makes the machine let go of front_end, a local that dies when the test returns.
  pc::reset_machine({});
  set_text_lines(25);  // no front-end: no call
}

TEST(Keyboard, KeyStringsAndNoWaiting) {
  ScriptedPc pc(pc::Script().key(pc::key_up).type("1").key(pc::alt_key('1')));
  // Keys without a character arrive as a zero byte and a key code. The length must be given, since
  // a plain literal would end at the zero.
  EXPECT_EQ(read_key(), Text("\0H", 2));
  EXPECT_EQ(read_key(), "1");
  EXPECT_EQ(read_key(), Text("\0\x78", 2));
  pc::reset_machine({});
  // With no script there is no key to read, and the call returns an empty text instead of waiting.
  EXPECT_EQ(read_key(), "");
}

TEST(Speaker, BellAndTones) {
  ScriptedPc pc;
  beep();
  play_tone(125, 1);
  ASSERT_EQ(pc.machine().sounds.size(), 2u);
  // The bell is recorded as a sound of frequency 0, which tells it from a tone.
  EXPECT_EQ(pc.machine().sounds[0].frequency_hz, 0);
  EXPECT_EQ(pc.machine().sounds[1].frequency_hz, 125);
  EXPECT_EQ(pc.machine().sounds[1].ticks, 1);
}

struct TailCase {
  const char* typed;
  const char* tail;
};

TEST(CommandTail, LeadingBlanksGoLettersRiseTrailingBlanksStay) {
  // Byte 0x82 lies outside a to z and must pass through unchanged.
  const TailCase cases[] = {
      {"", ""}, {"mono", "MONO"}, {"   Mono  ", "MONO  "}, {" mono x1\x82", "MONO X1\x82"}};
  for (const auto& c : cases) {
    pc::MachineSetup setup;
    setup.command_tail = c.typed;
    ScriptedPc pc({}, setup);
    EXPECT_EQ(command_tail(), c.tail) << c.typed;
  }
}

// The test framework builds a new fixture for each test, so every test starts with its own folder
// and no file carries over.
class Files : public ::testing::Test {
 protected:
  pc::MachineSetup in_folder() {
    pc::MachineSetup setup;
    setup.directory = folder.path();
    return setup;
  }
  TempFolder folder;
};

TEST_F(Files, ReadWriteAtBytePositions) {
  folder.write("save.dat", "0123456789");
  ScriptedPc pc({}, in_folder());
  open_binary_file("SAVE.DAT", 1);
  EXPECT_EQ(read_file_bytes(4, 1), "0123");
  // Reading goes on where the last read stopped: after 4 of 10 bytes, asking for 40 gives the 6
  // that are left, then nothing.
  EXPECT_EQ(read_file_bytes(40, 1), "456789");
  EXPECT_EQ(read_file_bytes(40, 1), "");
  write_file_bytes(1, 3, "ab");
  // Positions count from 1. The file has 10 bytes, so writing at 12 leaves byte 11 as a zero in
  // the gap.
  write_file_bytes(1, 12, "Z");
  close_file(1);
  close_file(1);  // not open: nothing happens
  EXPECT_EQ(folder.read("save.dat"), Text("01ab456789\0Z", 12));
  // Opening by the upper-case name found save.dat and made no second file.
  EXPECT_FALSE(folder.exists("SAVE.DAT"));
}

TEST_F(Files, NewFileIsCreatedEmptyAndCanBeDeleted) {
  ScriptedPc pc({}, in_folder());
  open_binary_file("SAVE.DAT", 1);
  EXPECT_EQ(read_file_bytes(40, 1), "");
  close_file(1);
  EXPECT_TRUE(folder.exists("SAVE.DAT"));
  delete_file("save.dat");
  EXPECT_FALSE(folder.exists("SAVE.DAT"));
}

// Runs `action`, which must end the program, and gives the ending.
template <typename Action>
pc::ProgramEnd ending_of(Action action) {
  try {
    action();
  } catch (const pc::ProgramEnd& end) {
    return end;
  }
  // FAIL would return without a value, which only a void function allows; ADD_FAILURE records the
  // failure and goes on.
  ADD_FAILURE() << "the program did not end";
  return {};
}

TEST_F(Files, FailuresPrintTheirWordsAndEndTheProgram) {
  // A directory of that name makes the open fail.
  std::filesystem::create_directory(folder.path() / "SAVE.DAT");
  ScriptedPc pc({}, in_folder());
  // Leaves the cursor in mid-line, so the message has to start on a new line, row 6.
  set_cursor(5, 10);
  print_text("x");
  const pc::ProgramEnd end = ending_of([] { open_binary_file("save.dat", 1); });
  EXPECT_EQ(end.status, pc::exit_failure);
  EXPECT_EQ(end.report, "Path/File access error: save.dat");
  EXPECT_EQ(pc.text(6, 1, 22), "Path/File access error");

  const pc::ProgramEnd missing = ending_of([] { delete_file("GONE.DAT"); });
  EXPECT_EQ(missing.status, pc::exit_failure);
  EXPECT_EQ(missing.report, "File not found: GONE.DAT");
}

TEST_F(Files, EndProgramClosesAllFiles) {
  ScriptedPc pc({}, in_folder());
  open_binary_file("SAVE.DAT", 1);
  const pc::ProgramEnd end = ending_of([] { end_program(3, "bye"); });
  EXPECT_EQ(end.status, 3);
  EXPECT_EQ(end.report, "bye");
  // A negative descriptor marks file number 1 as closed.
  EXPECT_LT(pc.machine().dos.files[1].fd, 0);
  const pc::ProgramEnd plain = ending_of([] { end_program(); });
  EXPECT_EQ(plain.status, pc::exit_normal);
  EXPECT_EQ(plain.report, "");
}

TEST(Memory, PeekByteReadsTheDisplay) {
  ScriptedPc pc;
  set_color(2, 3);
  set_cursor(1, 2);
  print_text("Q");
  // A cell takes two bytes, character then attribute, so row 1, column 2 starts at offset 2. Its
  // attribute is 3 x 16 + 2 = 0x32.
  EXPECT_EQ(peek_byte(0xB800, 2), 'Q');
  EXPECT_EQ(peek_byte(0xB800, 3), 0x32);
}

}  // namespace
}  // namespace morvo
