// morvo-edit itself in an 80x25 tmux session: keys sent with send-keys (and
// a mouse report as raw bytes), the screen read with capture-pane, and the
// terminal's modes and settings checked after the program has ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "support/scripted_pc.h"
#include "tmux_run.h"

namespace morvo {
namespace {

using testing::quoted;
using testing::run_command;
using testing::TmuxRun;

constexpr char title[] = "**  Morvo The Valdorian - Saved Game Editor  **";
constexpr char restored_modes[] = "alt=0 cursor=1 mouse=0 sgr=0 wrap=1 keypad=0\n";

std::string sample_save() {
  return std::string(64, '\0');
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    if (TmuxRun::binary().empty()) GTEST_SKIP() << "MORVO_BINARY not set";
    if (run_command("command -v tmux").empty()) GTEST_SKIP() << "tmux not installed";
  }
};

TEST_F(ProgramRun, StartsFullScreenAndExitsOnCtrlX) {
  TmuxRun run(sample_save());
  ASSERT_TRUE(run.wait_for_text(title)) << run.screen();
  const std::string screen = run.screen();
  EXPECT_EQ(screen.substr(0, screen.find('\n')).find("File"), 2u) << screen;
  EXPECT_EQ(run.mode_flags().substr(0, 6), "alt=1 ");
  run.keys("C-x");
  EXPECT_EQ(run.wait_for_status(), 0);
  EXPECT_EQ(run.mode_flags(), restored_modes);
  EXPECT_TRUE(run.settings_restored());
  EXPECT_EQ(run.screen().find(title), std::string::npos) << "back on the normal screen";
}

TEST_F(ProgramRun, SigtermRestoresTheTerminal) {
  TmuxRun run(sample_save());
  ASSERT_TRUE(run.wait_for_text(title)) << run.screen();
  ASSERT_GT(run.pid(), 0);
  ::kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.wait_for_status(), 128 + SIGTERM);
  EXPECT_EQ(run.mode_flags(), restored_modes);
  EXPECT_TRUE(run.settings_restored());
}

TEST_F(ProgramRun, SuspendAndResume) {
  TmuxRun run(sample_save(), true);
  ASSERT_TRUE(run.wait_for_text(title)) << run.screen();
  // The program first, then the rest of the job: stopping the whole group at
  // once lets the wrapping subshell stop and the shell report it on the
  // alternate screen before the program has given the terminal back.
  ::kill(run.pid(), SIGTSTP);
  ASSERT_TRUE(run.wait_for([&] { return run.mode_flags() == restored_modes; })) << run.mode_flags();
  ::kill(-::getpgid(run.pid()), SIGTSTP);
  ASSERT_TRUE(run.wait_for_text("Stopped")) << run.screen();
  EXPECT_EQ(run.mode_flags(), restored_modes);
  run.keys("fg Enter");
  ASSERT_TRUE(run.wait_for_text(title)) << "repainted after resuming: " << run.screen();
  EXPECT_EQ(run.mode_flags().substr(0, 6), "alt=1 ");
  run.keys("C-x");
  EXPECT_EQ(run.wait_for_status(), 0);
  EXPECT_EQ(run.mode_flags(), restored_modes);
  EXPECT_TRUE(run.settings_restored());
}

TEST_F(ProgramRun, MissingSaveFileMessageOnTheNormalScreen) {
  TmuxRun run("");
  EXPECT_NE(run.wait_for_status(), 0);
  EXPECT_NE(run.screen().find("The file SAVE.DAT was not found."), std::string::npos)
      << run.screen();
  EXPECT_EQ(run.mode_flags(), restored_modes);
  EXPECT_FALSE(run.folder().exists("SAVE.DAT"));
}

TEST_F(ProgramRun, AltLetterOpensTheFileMenu) {
  TmuxRun run(sample_save());
  ASSERT_TRUE(run.wait_for_text(title)) << run.screen();
  run.keys("M-f");
  EXPECT_TRUE(run.wait_for_text("Exit  Ctrl+X")) << run.screen();
  run.keys("x");  // Exit by its access letter
  EXPECT_EQ(run.wait_for_status(), 0) << run.screen();
}

TEST_F(ProgramRun, F10ReachesTheMenuBar) {
  TmuxRun run(sample_save());
  ASSERT_TRUE(run.wait_for_text(title)) << run.screen();
  run.keys("F10");
  run.keys("Enter");  // the highlighted title's pull-down
  EXPECT_TRUE(run.wait_for_text("Exit  Ctrl+X")) << run.screen();
  run.keys("Escape");
  run.keys("Escape");
  run.keys("C-x");
  EXPECT_EQ(run.wait_for_status(), 0) << run.screen();
}

TEST_F(ProgramRun, MouseClickOnFileOpensItsMenu) {
  TmuxRun run(sample_save());
  ASSERT_TRUE(run.wait_for_text(title)) << run.screen();
  run.bytes("\x1b[<0;4;1M\x1b[<0;4;1m");  // SGR press and release on "File"
  EXPECT_TRUE(run.wait_for_text("Exit  Ctrl+X")) << run.screen();
  run.bytes("\x1b[<0;5;7M\x1b[<0;5;7m");  // on "Exit"
  EXPECT_EQ(run.wait_for_status(), 0) << run.screen();
}

TEST_F(ProgramRun, NotATerminalSaysSoAfterLoading) {
  testing::TempFolder folder;
  folder.write("SAVE.DAT", sample_save());
  const std::string out = run_command("cd " + quoted(folder.path().string()) + " && " +
                                      TmuxRun::binary() + " </dev/null 2>&1; echo status=$?");
  EXPECT_NE(out.find("terminal"), std::string::npos) << out;
  EXPECT_EQ(out.find("status=0"), std::string::npos) << out;

  testing::TempFolder empty;
  const std::string missing = run_command("cd " + quoted(empty.path().string()) + " && " +
                                          TmuxRun::binary() + " </dev/null 2>&1");
  EXPECT_NE(missing.find("The file SAVE.DAT was not found."), std::string::npos) << missing;
  EXPECT_EQ(missing.find("terminal"), std::string::npos) << "the not-found message comes first";
}

}  // namespace
}  // namespace morvo
