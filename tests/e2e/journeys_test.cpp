// Whole sessions of morvo-edit in an 80x25 tmux session, driven as a user
// would: keys through send-keys, clicks as SGR mouse reports, and the result
// read back from the screen, the exit status and the bytes of SAVE.DAT.
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_run.h"

namespace morvo {
namespace {

using testing::hex_bytes;
using testing::TmuxRun;

constexpr char title[] = "**  Morvo The Valdorian - Saved Game Editor  **";
constexpr char restored_modes[] = "alt=0 cursor=1 mouse=0 sgr=0 wrap=1 keypad=0\n";
constexpr char file_menu_open[] = "Exit  Ctrl+X";
constexpr char stats_heading[] = "Morvo's Current Stats";
constexpr int stats_box_left_frame = 28;  // the box's interior is columns 29-51
constexpr int stats_box_width = 23;

// Bytes 1-40 with every statistic distinct from its neighbours, byte 22
// non-zero (a save clears it) and Gold 12345 (low 57, high 48); then a tail
// the editor must never touch.
std::string journey_save() {
  std::string bytes(40, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xc0 + i);
  const auto put = [&](int position, int value) { bytes[position - 1] = static_cast<char>(value); };
  put(22, 7);
  put(23, 57);
  put(24, 48);
  put(25, 88);   // Stamina
  put(27, 61);   // Defense
  put(29, 42);   // Stealth
  put(38, 73);   // Chop
  put(39, 19);   // Swing
  put(40, 100);  // Thrust
  constexpr char tail[] = "\xff\x00\x80tail past byte forty\x1b\x7f\x01\x02\x03\xfe";
  return bytes + std::string(tail, sizeof tail - 1);
}

// Row r (1-based) of a capture-pane screen, as tmux gives it: UTF-8 with
// trailing blanks dropped.
std::string screen_row(const std::string& screen, int r) {
  std::istringstream lines(screen);
  std::string line;
  for (int i = 0; i < r && std::getline(lines, line); ++i) {
  }
  return line;
}

std::string repeated(const std::string& s, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += s;
  return out;
}

// One row of the statistics box as the screen shows it: the desktop's blanks
// to its left, then the frame round a line padded to the interior's width.
std::string stats_box_row(const std::string& left, const std::string& interior,
                          const std::string& right) {
  return std::string(stats_box_left_frame - 1, ' ') + left + interior + right;
}

std::string stats_line(const std::string& text) {
  return stats_box_row("│", text + std::string(stats_box_width - text.size(), ' '), "│");
}

std::string sgr_click(int row, int column) {
  const std::string at = std::to_string(column) + ";" + std::to_string(row);
  return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

class Journey : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TmuxRun::binary().empty()) GTEST_SKIP() << "MORVO_BINARY not set";
    if (testing::run_command("command -v tmux").empty()) GTEST_SKIP() << "tmux not installed";
  }
};

TEST_F(Journey, GoldEditedWithTheKeyboardIsSavedAndTheProgramLeft) {
  const std::string original = journey_save();
  TmuxRun run(original);
  ASSERT_TRUE(run.wait_for_text(title)) << run.screen();

  run.keys("2");  // the shortcut for Gold
  ASSERT_TRUE(run.wait_for_text("│12345 │ < Accept > │")) << run.screen();
  run.keys("BSpace BSpace BSpace BSpace BSpace");
  ASSERT_TRUE(run.wait_for_text("│      │ < Accept > │")) << run.screen();
  run.keys("-l 500");
  ASSERT_TRUE(run.wait_for_text("│500   │ < Accept > │")) << run.screen();
  run.keys("Enter");  // the focus goes to Accept
  run.keys("Enter");  // and Accept accepts
  ASSERT_TRUE(run.wait_for([&] { return run.screen().find("Gold(0-40000)") == std::string::npos; }))
      << run.screen();

  run.keys("M-f");
  ASSERT_TRUE(run.wait_for_text(file_menu_open)) << run.screen();
  run.keys("s");
  ASSERT_TRUE(run.wait_for([&] { return run.screen().find(file_menu_open) == std::string::npos; }))
      << run.screen();
  run.keys("C-x");
  EXPECT_EQ(run.wait_for_status(), 0) << run.screen();

  std::string expected = original;
  expected[21] = 0;                       // byte 22, cleared on every save
  expected[22] = static_cast<char>(244);  // 500 = 1 x 256 + 244
  expected[23] = 1;
  EXPECT_EQ(hex_bytes(run.folder().read("SAVE.DAT")), hex_bytes(expected));
  EXPECT_EQ(run.mode_flags(), restored_modes);
  EXPECT_TRUE(run.settings_restored());
}

TEST_F(Journey, StatisticsViewedAndClosedWithTheMouse) {
  const std::string original = journey_save();
  TmuxRun run(original);
  ASSERT_TRUE(run.wait_for_text(title)) << run.screen();
  const std::string desktop = run.screen();

  run.bytes(sgr_click(1, 4));  // "File"
  ASSERT_TRUE(run.wait_for_text(file_menu_open)) << run.screen();
  run.bytes(sgr_click(3, 4));  // "View"
  ASSERT_TRUE(run.wait_for_text(stats_heading)) << run.screen();

  const std::string screen = run.screen();
  const std::vector<std::string> lines = {" Stamina: 88", " Gold   : 12345", " Defense: 61",
                                          " Stealth: 42", " Chop   : 73",    " Swing  : 19",
                                          " Thrust : 100"};
  EXPECT_EQ(screen_row(screen, 6), stats_line(" Morvo's Current Stats")) << screen;
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(screen_row(screen, 8 + static_cast<int>(i)), stats_line(lines[i])) << screen;
  EXPECT_EQ(screen_row(screen, 16), stats_line("        < OK >")) << screen;

  run.bytes(sgr_click(16, 39));  // "< OK >" spans columns 37-42
  EXPECT_TRUE(run.wait_for([&] { return run.screen() == desktop; })) << "the desktop is back:\n"
                                                                     << run.screen();

  run.keys("C-x");
  EXPECT_EQ(run.wait_for_status(), 0) << run.screen();
  EXPECT_EQ(hex_bytes(run.folder().read("SAVE.DAT")), hex_bytes(original)) << "nothing saved";
  EXPECT_EQ(run.mode_flags(), restored_modes);
}

// Line-drawing runs were once drawn one cell long in tmux, leaving frames
// with gaps; every horizontal line must come out whole.
TEST_F(Journey, FrameLinesAreWholeRuns) {
  TmuxRun run(journey_save());
  ASSERT_TRUE(run.wait_for_text(title)) << run.screen();

  run.keys("M-f");
  ASSERT_TRUE(run.wait_for_text(file_menu_open)) << run.screen();
  const std::string menu = run.screen();
  const std::string menu_line = repeated("─", 14);
  EXPECT_EQ(screen_row(menu, 2), "┌" + menu_line + "┐") << menu;
  EXPECT_EQ(screen_row(menu, 6), "├" + menu_line + "┤") << menu;
  EXPECT_EQ(screen_row(menu, 8), "└" + menu_line + "┘") << menu;

  run.keys("v");
  ASSERT_TRUE(run.wait_for_text(stats_heading)) << run.screen();
  const std::string box = run.screen();
  const std::string box_line = repeated("─", stats_box_width);
  struct {
    int row;
    const char* left;
    const char* right;
  } const runs[] = {
      {5, "┌", "┐"},   // top of the frame
      {7, "│", "│"},   // the rule printed under the heading
      {15, "├", "┤"},  // the separator above the button
      {17, "└", "┘"},  // bottom of the frame
  };
  for (const auto& r : runs)
    EXPECT_EQ(screen_row(box, r.row), stats_box_row(r.left, box_line, r.right))
        << "row " << r.row << "\n"
        << box;

  run.keys("Enter");
  ASSERT_TRUE(run.wait_for([&] { return run.screen().find(stats_heading) == std::string::npos; }))
      << run.screen();
  run.keys("C-x");
  EXPECT_EQ(run.wait_for_status(), 0) << run.screen();
}

}  // namespace
}  // namespace morvo
