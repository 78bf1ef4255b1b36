/*
 * Drives a program inside a private tmux server and observes it from outside. The constructor
 * starts a shell line that leaves its findings in the scratch folder as the small files before,
 * pid, status and after. The waiting methods poll those files or the pane's text until a deadline
 * passes, and the destructor ends the server. Every tmux call goes through run_command, so text
 * passes through at least one shell and has to be quoted for it.
 */
#include "tmux_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace morvo::testing {

using namespace std::chrono_literals;

// Reads until the command closes its output, then waits for it in pclose. The exit status is
// dropped, so callers judge by the text alone.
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
  // An inner quote closes the string, adds an escaped quote and opens it again: it's becomes
  // 'it'\''s'.
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A file that does not exist reads as "", which lets the pollers ask before the shell has written
// it.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string hex_bytes(const std::string& bytes) {
  std::string out;
  char buf[4];
  // unsigned char keeps bytes from 0x80 up at two digits; a negative char would be widened and
  // overflow the buffer's two digits, space and terminator.
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02x ", c);
    out += buf;
  }
  return out;
}

TmuxRun::TmuxRun(const std::string& save_file, bool job_control) {
  static int counter = 0;
  // The process id separates test programs running side by side, the counter the runs within one
  // of them.
  socket_ = "morvo-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  if (!save_file.empty()) folder_.write("SAVE.DAT", save_file);
  const std::string dir = folder_.path().string();
  // exec replaces the shell that wrote its own process id, so the pid file names the program
  // itself and signals reach it directly.
  const std::string program = "stty -g > before; sh -c 'echo $$ > pid; exec " + binary() +
                              "'; echo $? > status; stty -g > after";
  if (job_control) {
    tmux("-f /dev/null new-session -d -x 80 -y 25 -c " + quoted(dir) +
         " 'env PS1=$ bash --norc --noprofile -i'");
    // -l types the text as it stands instead of looking for key names in it, which is why Enter is
    // sent separately.
    keys("-l " + quoted("(" + program + ")"));  // one job, stopped as one
    keys("Enter");
  } else {
    // The folder is quoted once for the pane's shell, and the whole line again for the shell that
    // starts tmux.
    tmux("-f /dev/null new-session -d -x 80 -y 25 -c " + quoted(dir) + " " +
         quoted("cd " + quoted(dir) + " && " + program + "; sleep 600"));
  }
}

TmuxRun::~TmuxRun() {
  tmux("kill-server");
}

std::string TmuxRun::binary() {
  const char* b = std::getenv("MORVO_BINARY");
  return b ? b : "";
}

std::string TmuxRun::tmux(const std::string& args) const {
  return run_command("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

std::string TmuxRun::mode_flags() const {
  return tmux(
      "display -p -t 0 "
      "'alt=#{alternate_on} cursor=#{cursor_flag} mouse=#{mouse_any_flag} "
      "sgr=#{mouse_sgr_flag} wrap=#{wrap_flag} keypad=#{keypad_cursor_flag}'");
}

bool TmuxRun::wait_for(const std::function<bool()>& done) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool TmuxRun::wait_for_text(const std::string& text) const {
  return wait_for([&] { return screen().find(text) != std::string::npos; });
}

// Waits for the newline and not just for the file, because the shell creates the file empty before
// echo writes to it.
int TmuxRun::wait_for_status() const {
  const auto status = folder_.path() / "status";
  if (!wait_for([&] { return read_file(status).find('\n') != std::string::npos; })) return -1;
  return std::atoi(read_file(status).c_str());
}

// Gives 0 while the pid file is missing or empty. Check for that before signalling, since kill
// with 0 reaches the caller's own process group.
int TmuxRun::pid() const {
  return std::atoi(read_file(folder_.path() / "pid").c_str());
}

bool TmuxRun::settings_restored() const {
  const std::string before = read_file(folder_.path() / "before");
  // An empty "before" counts as a failure; otherwise two missing files would compare equal.
  return !before.empty() && before == read_file(folder_.path() / "after");
}

}  // namespace morvo::testing
