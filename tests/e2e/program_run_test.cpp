// morvo-edit itself in an 80x25 tmux session: keys sent with send-keys (and
// a mouse report as raw bytes), the screen read with capture-pane, and the
// terminal's modes and settings checked after the program has ended.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "support/scripted_pc.h"

namespace morvo {
namespace {

using namespace std::chrono_literals;
constexpr auto deadline = 20s;  // generous: a loaded CI machine is slow, never this slow

std::string run_command(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string hex_bytes(const std::string& bytes) {
  std::string out;
  char buf[4];
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x ", c);
    out += buf;
  }
  return out;
}

// One tmux server of its own with one 80x25 pane running the program in a
// scratch folder. The pane notes the terminal settings before and after, the
// program's process id and its exit status, and stays open afterwards so
// the modes can be read.
class TmuxRun {
 public:
  // With `job_control`, the pane is an interactive shell that the program
  // line is typed into, so the program can be stopped and brought back
  // with fg.
  explicit TmuxRun(const std::string& save_file, bool job_control = false) {
    static int counter = 0;
    socket_ = "morvo-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    if (!save_file.empty()) folder_.write("SAVE.DAT", save_file);
    const std::string dir = folder_.path().string();
    const std::string program = "stty -g > before; sh -c 'echo $$ > pid; exec " + binary() +
                                "'; echo $? > status; stty -g > after";
    if (job_control) {
      tmux("-f /dev/null new-session -d -x 80 -y 25 -c " + quoted(dir) +
           " 'env PS1=$ bash --norc --noprofile -i'");
      keys("-l " + quoted("(" + program + ")"));  // one job, stopped as one
      keys("Enter");
    } else {
      tmux("-f /dev/null new-session -d -x 80 -y 25 -c " + quoted(dir) + " " +
           quoted("cd " + quoted(dir) + " && " + program + "; sleep 600"));
    }
  }
  ~TmuxRun() { tmux("kill-server"); }

  static std::string binary() {
    const char* b = std::getenv("MORVO_BINARY");
    return b ? b : "";
  }

  std::string tmux(const std::string& args) const {
    return run_command("tmux -L " + socket_ + " " + args + " 2>/dev/null");
  }
  std::string screen() const { return tmux("capture-pane -p -t 0"); }
  void keys(const std::string& keys) const { tmux("send-keys -t 0 " + keys); }
  void bytes(const std::string& raw) const { tmux("send-keys -t 0 -H " + hex_bytes(raw)); }
  std::string mode_flags() const {
    return tmux(
        "display -p -t 0 "
        "'alt=#{alternate_on} cursor=#{cursor_flag} mouse=#{mouse_any_flag} "
        "sgr=#{mouse_sgr_flag} wrap=#{wrap_flag} keypad=#{keypad_cursor_flag}'");
  }

  bool wait_for(const std::function<bool()>& done) const {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  bool wait_for_text(const std::string& text) const {
    return wait_for([&] { return screen().find(text) != std::string::npos; });
  }
  // The exit status once the program has ended, or -1.
  int wait_for_status() const {
    const auto status = folder_.path() / "status";
    if (!wait_for([&] { return read_file(status).find('\n') != std::string::npos; })) return -1;
    return std::atoi(read_file(status).c_str());
  }
  int pid() const { return std::atoi(read_file(folder_.path() / "pid").c_str()); }
  bool settings_restored() const {
    const std::string before = read_file(folder_.path() / "before");
    return !before.empty() && before == read_file(folder_.path() / "after");
  }
  const testing::TempFolder& folder() const { return folder_; }

 private:
  testing::TempFolder folder_;
  std::string socket_;
};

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
  ::kill(-::getpgid(run.pid()), SIGTSTP);  // the job's process group, as a shell would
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
