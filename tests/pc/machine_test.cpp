/*
 * Exercises the simulated PC at its service boundary: video, mouse driver, keyboard, key strings,
 * code page conversion, scripted input and DOS files. Tests that need a machine call reset_machine
 * first and then work on the one shared machine, loading registers, raising an interrupt and
 * reading back registers, screen cells or driver state. A scripted front end has to exist before
 * reset_machine, which receives a pointer to it; its events then reach the program as it polls.
 * The DOS tests work on real files in a temporary directory.
 */
#include "pc/machine.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/keys.h"
#include "pc/scripted_front_end.h"

namespace morvo::pc {
namespace {

// Video calls carry the function in the high byte of ax and its argument in the low byte, so
// 0x0601 is function 06h with one line. Mouse calls use the whole of ax as the function.
Registers regs(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  return r;
}

// Writes the character byte and leaves the attribute alone. Rows and columns count from 1 and a
// cell takes two bytes: row 3, column 2 is at (2 * 80 + 1) * 2 = 322.
void put(int row, int column, char c) {
  machine().display[((row - 1) * screen_columns + column - 1) * 2] = static_cast<std::uint8_t>(c);
}

TEST(VideoService, ScrollUpMovesRowsAndBlanksIncomingWithAttribute) {
  reset_machine({});
  put(3, 2, 'a');
  put(4, 2, 'b');
  put(5, 2, 'c');
  // Rows 3-5, columns 2-4 (0-based 2..4, 1..3), up one line, attribute 1Fh.
  Registers r = regs(0x0601, 0x1F00, 0x0201, 0x0403);
  ASSERT_TRUE(raise_interrupt(0x10, r));
  EXPECT_EQ(cell_char(3, 2), 'b');
  EXPECT_EQ(cell_char(4, 2), 'c');
  EXPECT_EQ(cell_char(5, 2), ' ');
  // Only the incoming row takes the attribute from the high byte of bx; the rows that receive
  // moved text stay at 07h.
  EXPECT_EQ(cell_attribute(5, 2), 0x1F);
  EXPECT_EQ(cell_attribute(3, 2), 0x07);
  // Row 2 lies above the window, so the 'a' scrolled off the top is dropped, not carried there.
  EXPECT_EQ(cell_char(2, 2), ' ');
}

TEST(VideoService, ScrollDownAndCountZeroBlanks) {
  reset_machine({});
  put(3, 2, 'a');
  put(4, 2, 'b');
  Registers down = regs(0x0701, 0x2000, 0x0201, 0x0403);
  raise_interrupt(0x10, down);
  EXPECT_EQ(cell_char(3, 2), ' ');
  EXPECT_EQ(cell_attribute(3, 2), 0x20);
  EXPECT_EQ(cell_char(4, 2), 'a');
  EXPECT_EQ(cell_char(5, 2), 'b');
  // A line count of zero blanks the whole window instead of scrolling by nothing.
  Registers blank = regs(0x0600, 0x3000, 0x0201, 0x0403);
  raise_interrupt(0x10, blank);
  for (int row = 3; row <= 5; ++row) {
    EXPECT_EQ(cell_char(row, 2), ' ');
    EXPECT_EQ(cell_attribute(row, 4), 0x30);
  }
  // Column 5 is just past the window's right edge, column 4, and must keep its attribute.
  EXPECT_EQ(cell_attribute(3, 5), 0x07);
}

TEST(VideoService, ModeQueryAndMonoSegment) {
  reset_machine({.video_mode = mono_text_mode});
  Registers r = regs(0x0F00);
  raise_interrupt(0x10, r);
  EXPECT_EQ(r.ax & 0xFF, 7);
  EXPECT_EQ(r.ax >> 8, 80);
  EXPECT_EQ(active_video_segment(), mono_text_segment);
  // In the mono mode the colour segment has no memory behind it, so callers have to use the active
  // segment.
  EXPECT_EQ(video_memory(colour_text_segment), nullptr);
  EXPECT_NE(video_memory(mono_text_segment), nullptr);
}

TEST(MouseDriver, VectorDependsOnSetup) {
  // Vector 33h lies at 33h * 4 = CCh: the handler's offset in the first two bytes, its segment in
  // the next two, low byte first.
  auto vector = [] {
    return std::array<int, 4>{peek_byte(0, 0xCC), peek_byte(0, 0xCD), peek_byte(0, 0xCE),
                              peek_byte(0, 0xCF)};
  };
  auto handler_byte = [&] {
    auto v = vector();
    return peek_byte(static_cast<std::uint16_t>(v[2] | v[3] << 8),
                     static_cast<std::uint16_t>(v[0] | v[1] << 8));
  };
  reset_machine({.mouse = MouseSetup::absent});
  EXPECT_EQ(vector(), (std::array<int, 4>{0, 0, 0, 0}));
  reset_machine({.mouse = MouseSetup::iret_vector});
  // CFh is the IRET opcode: the vector is not zero, yet its handler returns at once. A program
  // that tests only for a zero vector would take this for a driver.
  EXPECT_EQ(handler_byte(), 0xCF);
  reset_machine({.mouse = MouseSetup::present});
  EXPECT_NE(handler_byte(), 0xCF);
  EXPECT_NE(vector(), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST(MouseDriver, ResetShowHideLimitsAndPosition) {
  reset_machine({.mouse = MouseSetup::present});
  Registers r = regs(0);
  raise_interrupt(0x33, r);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(machine().mouse.visibility, -1);
  Registers show = regs(1);
  raise_interrupt(0x33, show);
  // If the second show raised the count to 1, the single hide below would leave the pointer
  // visible.
  raise_interrupt(0x33, show);
  EXPECT_EQ(machine().mouse.visibility, 0);  // never above 0
  Registers hide = regs(2);
  raise_interrupt(0x33, hide);
  EXPECT_EQ(machine().mouse.visibility, -1);

  // Functions 7 and 8 take the minimum in cx and the maximum in dx. The pointer sent to 0,199 is
  // therefore reported at 72,152.
  Registers xlim = regs(7, 0, 72, 552);
  Registers ylim = regs(8, 0, 16, 152);
  raise_interrupt(0x33, xlim);
  raise_interrupt(0x33, ylim);
  move_mouse_points(0, 199);
  set_mouse_buttons(3);
  Registers pos = regs(3);
  raise_interrupt(0x33, pos);
  EXPECT_EQ(pos.cx, 72);
  EXPECT_EQ(pos.dx, 152);
  EXPECT_EQ(pos.bx, 3);
  // Reset, two shows, hide, two limits and one position make seven; moving the pointer from the
  // host side does not count as a call.
  EXPECT_EQ(machine().mouse.calls, 7);
}

TEST(MouseDriver, SilentDriverAnswersResetWithZero) {
  reset_machine({.mouse = MouseSetup::silent});
  Registers r = regs(0);
  // The interrupt is handled, hence true, even though the answer says there is no mouse. Only ax
  // tells the two apart.
  EXPECT_TRUE(raise_interrupt(0x33, r));
  EXPECT_EQ(r.ax, 0);
}

TEST(Keyboard, InsertTogglesBitAndQueuesKey) {
  reset_machine({});
  press_insert();
  EXPECT_EQ(read_shift_state() & shift_insert, shift_insert);
  EXPECT_EQ(take_key(), key_insert);
  // An empty string means that no key is waiting, so Insert queued exactly one.
  EXPECT_EQ(take_key(), "");
  press_insert();
  EXPECT_EQ(read_shift_state() & shift_insert, 0);
}

TEST(Keys, AltKeyStrings) {
  EXPECT_EQ(alt_key('x'), scan_key(45));
  EXPECT_EQ(alt_key('1'), scan_key(120));
  EXPECT_EQ(alt_key('='), scan_key(131));
  EXPECT_EQ(alt_key('F'), scan_key(33));
  // A character without an Alt code gives an empty string, not an error.
  EXPECT_EQ(alt_key('!'), "");
  EXPECT_EQ(key_function(10), scan_key(68));
  // F11 and F12 do not continue the run of F1 to F10: F10 is 58 + 10 = 68, but F12 is 134.
  EXPECT_EQ(key_function(12), scan_key(134));
}

TEST(Cp437, GlyphsAndRoundTrip) {
  EXPECT_EQ(cp437_to_utf8("\x04"), "\u2666");
  EXPECT_EQ(cp437_to_utf8("\x18\x19\x1a\x1b"), "\u2191\u2193\u2192\u2190");
  EXPECT_EQ(cp437_to_utf8("\xda\xc4\xbf"), "\u250c\u2500\u2510");
  // Codes 0 and 255 are left out. The control codes are included, so their glyphs have to map back
  // to the same byte.
  for (int code = 1; code < 255; ++code) {
    std::string one(1, static_cast<char>(code));
    EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(one)), one) << code;
  }
  EXPECT_EQ(unicode_to_cp437(U'\u00e9'), 0x82);
  EXPECT_EQ(unicode_to_cp437(U'\u4e00'), -1);
}

// The script is seen in order whatever the program polls.
TEST(ScriptedFrontEnd, AltIsSeenAloneBeforeTheKey) {
  ScriptedFrontEnd fe(Script().alt_key('f'), 10);
  reset_machine({.front_end = &fe});
  std::vector<std::string> seen;  // one entry per poll
  // The shift state is read before the key in each round, so Alt is recorded ahead of its key. Six
  // rounds is only an upper bound; the script finishes after two.
  for (int i = 0; i < 6 && !fe.finished(); ++i) {
    seen.push_back(read_shift_state() & shift_alt ? "alt" : "-");
    seen.push_back(take_key().empty() ? "none" : "key");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"alt", "key", "-", "none"}));
}

TEST(ScriptedFrontEnd, PressAndReleaseReachDifferentPolls) {
  ScriptedFrontEnd fe(Script().click(5, 10), 10);
  reset_machine({.mouse = MouseSetup::present, .front_end = &fe});
  Registers reset = regs(0);
  raise_interrupt(0x33, reset);
  std::vector<int> buttons;
  // The pointer is at the cell from the first poll, (10 - 1) * 8 = 72 and (5 - 1) * 8 = 32, with
  // the button still up. Press and release then take a poll each.
  for (int i = 0; i < 4; ++i) {
    Registers r = regs(3);
    raise_interrupt(0x33, r);
    buttons.push_back(r.bx);
    EXPECT_EQ(r.cx, 72);
    EXPECT_EQ(r.dx, 32);
  }
  EXPECT_EQ(buttons, (std::vector<int>{0, 1, 0, 0}));
}

// A press applied at a key read is still seen by a mouse poll before the
// release comes.
TEST(ScriptedFrontEnd, PressAppliedAtKeyReadIsSeenBeforeRelease) {
  ScriptedFrontEnd fe(Script().key("x").buttons(1).buttons(0), 100);
  reset_machine({.mouse = MouseSetup::present, .front_end = &fe});
  Registers reset = regs(0);
  raise_interrupt(0x33, reset);
  std::vector<int> buttons;
  // With two key reads per mouse poll, a script that moved on at key reads alone could pass both
  // press and release between two mouse polls, and no 1 would be recorded.
  for (int i = 0; i < 6; ++i) {
    take_key();
    take_key();
    Registers r = regs(3);
    raise_interrupt(0x33, r);
    buttons.push_back(r.bx);
  }
  EXPECT_NE(std::find(buttons.begin(), buttons.end(), 1), buttons.end());
  EXPECT_EQ(buttons.back(), 0);
}

TEST(ScriptedFrontEnd, UsedUpScriptFailsWithPlace) {
  ScriptedFrontEnd fe(Script().label("at the desktop").key("a"), 5);
  reset_machine({.front_end = &fe});
  try {
    // The bound only ensures that a script which fails to throw gets to FAIL instead of looping
    // for good.
    for (int i = 0; i < 100; ++i) take_key();
    FAIL() << "expected ScriptExhausted";
  } catch (const ScriptExhausted& e) {
    EXPECT_NE(std::string(e.what()).find("at the desktop"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("still polling a key"), std::string::npos);
  }
}

// Gives a DOS test an empty directory of its own as the machine's directory. The process id and
// test name keep parallel runs apart, and removing the path first clears what an earlier run with
// the same id left behind.
class DosFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("morvo-dos-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    reset_machine({.directory = dir_});
  }
  void TearDown() override {
    // Files are closed first, so none is still open when its directory is deleted.
    dos_close_all();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(DosFiles, CaseInsensitiveNamesPickTheSameFile) {
  // This needs a host file system that tells case apart. "Save.Dat" wins even when "save.dat" is
  // asked for exactly, which fits byte order, where S (53h) comes before s (73h).
  std::ofstream(dir_ / "save.dat") << "lower";
  std::ofstream(dir_ / "Save.Dat") << "mixed";
  EXPECT_EQ(find_dos_name("SAVE.DAT"), "Save.Dat");
  EXPECT_EQ(find_dos_name("save.dat"), "Save.Dat");
  ASSERT_EQ(dos_open("save.dat", 1), DosError::none);
  std::string bytes;
  ASSERT_EQ(dos_read(1, 40, bytes), DosError::none);
  EXPECT_EQ(bytes, "mixed");
}

TEST_F(DosFiles, CreateWriteKeepsTailAndDelete) {
  // Opening a missing file creates it, under an upper-case name on the host, and reading the empty
  // file succeeds with no bytes.
  ASSERT_EQ(dos_open("new.dat", 1), DosError::none);
  std::string bytes;
  EXPECT_EQ(dos_read(1, 40, bytes), DosError::none);
  EXPECT_EQ(bytes, "");
  ASSERT_EQ(dos_write(1, 0, "abcdef"), DosError::none);
  // Offset 1 is counted from zero: XY replaces bc, and the rest of the file is kept rather than
  // cut off.
  ASSERT_EQ(dos_write(1, 1, "XY"), DosError::none);
  ASSERT_EQ(dos_close(1), DosError::none);
  std::ifstream in(dir_ / "NEW.DAT");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "aXYdef");
  EXPECT_EQ(dos_delete("New.dat"), DosError::none);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "NEW.DAT"));
  EXPECT_EQ(dos_delete("new.dat"), DosError::file_not_found);
}

TEST_F(DosFiles, FailuresAreNamed) {
  std::filesystem::create_directory(dir_ / "SAVE.DAT");
  EXPECT_EQ(dos_open("save.dat", 1), DosError::path_file_access);
  // A link to a missing target must fail without creating that target.
  std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "LINK.DAT");
  EXPECT_EQ(dos_open("link.dat", 2), DosError::file_not_found);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));
  // The /dev/full device can be opened but refuses writes for lack of space, so a full disk is
  // tested without filling one.
  std::filesystem::create_symlink("/dev/full", dir_ / "FULL.DAT");
  ASSERT_EQ(dos_open("full.dat", 3), DosError::none);
  EXPECT_EQ(dos_write(3, 0, "x"), DosError::disk_full);
  EXPECT_EQ(dos_error_text(DosError::disk_full), "Disk full");
  EXPECT_EQ(dos_error_text(DosError::permission_denied), "Permission denied");
}

}  // namespace
}  // namespace morvo::pc
