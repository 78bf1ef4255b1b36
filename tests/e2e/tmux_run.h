// morvo-edit run in a tmux session of its own: keys sent with send-keys (or
// raw bytes for mouse reports), the screen read with capture-pane, and the
// terminal's modes and settings readable after the program has ended.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "support/scripted_pc.h"

namespace morvo::testing {

// Generous: a loaded CI machine is slow, never this slow.
inline constexpr std::chrono::seconds deadline{20};

// The command's standard output ("" when it cannot be started).
std::string run_command(const std::string& command);
// The text in single quotes for sh, inner quotes escaped.
std::string quoted(const std::string& s);
std::string read_file(const std::filesystem::path& path);
// "1b 5b " and so on, as send-keys -H takes them.
std::string hex_bytes(const std::string& bytes);

// One tmux server of its own with one 80x25 pane running the program in a
// scratch folder. The pane notes the terminal settings before and after, the
// program's process id and its exit status, and stays open afterwards so
// the modes can be read.
class TmuxRun {
 public:
  // With `job_control`, the pane is an interactive shell that the program
  // line is typed into, so the program can be stopped and brought back
  // with fg.
  explicit TmuxRun(const std::string& save_file, bool job_control = false);
  ~TmuxRun();
  TmuxRun(const TmuxRun&) = delete;
  TmuxRun& operator=(const TmuxRun&) = delete;

  // MORVO_BINARY, or "" when it is not set.
  static std::string binary();

  std::string tmux(const std::string& args) const;
  std::string screen() const { return tmux("capture-pane -p -t 0"); }
  void keys(const std::string& keys) const { tmux("send-keys -t 0 " + keys); }
  void bytes(const std::string& raw) const { tmux("send-keys -t 0 -H " + hex_bytes(raw)); }
  std::string mode_flags() const;

  bool wait_for(const std::function<bool()>& done) const;
  bool wait_for_text(const std::string& text) const;
  // The exit status once the program has ended, or -1.
  int wait_for_status() const;
  int pid() const;
  bool settings_restored() const;
  const TempFolder& folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::string socket_;
};

}  // namespace morvo::testing
