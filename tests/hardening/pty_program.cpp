/*
 * Runs a program as a child on the slave side of a pseudo-terminal and judges the terminal it
 * leaves behind. The constructor returns once the child has executed the program or ended. After
 * that, typing, resizing and the waits all go through pump(), which collects the written bytes in
 * output_ and answers probes found there. running() collects the child's status and sets reaped_,
 * which guards signal() and the destructor against using a process number that is no longer the
 * child's. The two fault functions stand apart: they work on recorded bytes and settings, so they
 * can be called after the program has ended.
 */
#include "hardening/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace morvo::testing {
namespace {

using clock_type = std::chrono::steady_clock;

// The primary device attributes request in its short form; answer_probes() looks for exactly these
// three bytes.
constexpr std::string_view device_attributes_request = "\x1b[c";
constexpr std::string_view plain_answer = "\x1b[?62;22c";
constexpr std::string_view kitty_answer = "\x1b[?0u\x1b[?62;22c";
constexpr int pump_wait_ms = 20;
constexpr std::size_t write_chunk = 4096;

[[noreturn]] void exec_child(const PtyOptions& options) {
  // No core files in the test folder from the crash signals.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  // Each failure before the program runs has its own exit status: 125 for the terminal, 126 for
  // the folder, 127 for the exec. _exit skips the exit handlers and stream buffers copied from the
  // test process.
  if (::chdir(options.folder.c_str()) != 0) ::_exit(126);
  ::setenv("TERM", "xterm-256color", 1);
  ::unsetenv("COLORTERM");
  ::unsetenv("TMUX");
  // The program's own handlers are under test, not the sanitizer's.
  ::setenv("ASAN_OPTIONS", "handle_segv=0:handle_abort=0:handle_sigbus=0:detect_leaks=0", 1);
  std::vector<std::string> args{options.binary.string()};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  // The pointers lead into the strings of args, so args must not change between here and the exec.
  // execv needs the null pointer at the end.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

}  // namespace

PtyProgram::PtyProgram(const PtyOptions& options) : kitty_(options.kitty) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  // The test keeps the slave open as well, so settings_now() can still read the settings after the
  // program has ended.
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error("openpty failed");
  ::tcgetattr(slave_, &before_);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  // Closed by the exec: once it reads as ended, signals reach the program
  // itself, not the copy of the test before it.
  int exec_seen[2];
  if (::pipe2(exec_seen, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::close(exec_seen[0]);
    ::close(master_);
    // Starts a new session with the slave as its controlling terminal and as standard input,
    // output and error.
    if (::login_tty(slave_) != 0) ::_exit(125);
    exec_child(options);
  }
  ::close(exec_seen[1]);
  // No byte is ever sent: read returns 0 when the last write end closes, at the exec or at an
  // early exit. The parent's own write end has to be closed first, or this read would wait
  // forever.
  char byte = 0;
  while (::read(exec_seen[0], &byte, 1) < 0 && errno == EINTR) {
  }
  ::close(exec_seen[0]);
}

PtyProgram::~PtyProgram() {
  // SIGKILL cannot be caught, so the wait that follows ends even for a program that hangs.
  if (!reaped_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  ::close(master_);
  ::close(slave_);
}

termios PtyProgram::settings_now() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

// Waits up to wait_ms for the first byte, then reads until nothing is left. The loop relies on the
// master being non-blocking: otherwise the last read would hang.
void PtyProgram::pump(int wait_ms) {
  pollfd fd{master_, POLLIN, 0};
  if (::poll(&fd, 1, wait_ms) <= 0) return;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
  }
  answer_probes();
}

// A terminal answers each device attributes request; the kitty protocol's
// query reply comes first where it is supported.
void PtyProgram::answer_probes() {
  for (;;) {
    // The search covers all output since the last answered request, so one split over two reads
    // (ESC [ and then c) is still found, and none is answered twice.
    const std::size_t at = output_.find(device_attributes_request, answered_up_to_);
    if (at == std::string::npos) return;
    answered_up_to_ = at + device_attributes_request.size();
    const std::string_view answer = kitty_ ? kitty_answer : plain_answer;
    [[maybe_unused]] const ssize_t n = ::write(master_, answer.data(), answer.size());
  }
}

// The master takes only as much as the terminal can hold, so writes alternate with pump(). After a
// full write queue it waits 1 ms for output, after progress not at all. Bytes left at the deadline
// or at the program's end are dropped without a report.
void PtyProgram::type(std::string_view bytes) {
  const auto deadline = clock_type::now() + pty_deadline;
  while (!bytes.empty() && clock_type::now() < deadline) {
    const ssize_t n = ::write(master_, bytes.data(), std::min(bytes.size(), write_chunk));
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;  // the program is gone
    }
    pump(n > 0 ? 0 : 1);
    if (!running()) return;
  }
}

void PtyProgram::resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);  // signals the foreground group itself
  // The kernel sends its own signal only for a changed size; this one also arrives when the size
  // is the same.
  signal(SIGWINCH);
  pump(0);
}

void PtyProgram::signal(int number) const {
  if (!reaped_) ::kill(pid_, number);
}

bool PtyProgram::running() {
  if (reaped_) return false;
  int status = 0;
  const pid_t r = ::waitpid(pid_, &status, WNOHANG);
  // With WNOHANG the result is 0 while the child runs. Once its number comes back the status is
  // used up, so reaped_ keeps later calls from asking again.
  if (r != pid_) return true;
  reaped_ = true;
  status_.exited = WIFEXITED(status);
  // Ended by SIGTERM (15): exited is false, code is 15 and shell_status() gives 143.
  status_.code = status_.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return false;
}

bool PtyProgram::wait_for(const std::function<bool(const std::string&)>& done) {
  const auto deadline = clock_type::now() + pty_deadline;
  while (clock_type::now() < deadline) {
    if (done(output_)) return true;
    if (!running()) {
      // The program may have written between the last pump and its end, so those bytes are read
      // before the final verdict.
      pump(0);
      return done(output_);
    }
    pump(pump_wait_ms);
  }
  return false;
}

bool PtyProgram::wait_for_text(std::string_view text, std::size_t from) {
  return wait_for([&](const std::string& out) {
    // The size test matters for an empty text, which then waits for at least one byte past from.
    return out.size() > from && out.find(text, from) != std::string::npos;
  });
}

ExitStatus PtyProgram::wait_exit() {
  const auto deadline = clock_type::now() + pty_deadline;
  while (running()) {
    if (clock_type::now() >= deadline) {
      // The program is left running for the destructor to kill. Test timed_out first: with code
      // still -1, shell_status() would give 127.
      ExitStatus s;
      s.timed_out = true;
      return s;
    }
    pump(pump_wait_ms);
  }
  pump(0);
  return status_;
}

// --- The terminal's state after the output ---------------------------------

namespace {

// DEC private modes and the state a restored terminal has them in.
const std::map<int, bool> restored_modes = {
    {1049, false}, {1000, false}, {1002, false}, {1003, false}, {1006, false}, {1004, false},
    {2004, false}, {2026, false}, {1036, false}, {25, true},    {7, true},
};

// Every non-digit ends a parameter and a missing one counts as 0: "1000;1006" gives 1000 and 1006,
// "5;" gives 5 and 0. The result is never empty, so callers may read its first element.
std::vector<int> parameters_of(std::string_view text) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else {
      out.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  out.push_back(any ? value : 0);
  return out;
}

}  // namespace

std::string restore_faults(const std::string& output) {
  std::map<int, bool> modes;
  int kitty_depth = 0;
  bool colours_plain = true;
  bool cursor_style_plain = true;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    // Parameter and intermediate bytes lie in 0x20 to 0x3F; the first byte outside is the final
    // one, which names the command. A sequence cut off at the end of the output is not judged.
    std::size_t end = at + 2;
    while (end < output.size() && static_cast<unsigned char>(output[end]) >= 0x20 &&
           static_cast<unsigned char>(output[end]) <= 0x3F)
      ++end;
    if (end >= output.size()) break;
    const std::string_view body(output.data() + at + 2, end - at - 2);
    const char final = output[end];
    if (!body.empty() && body[0] == '?' && (final == 'h' || final == 'l')) {
      // The last setting of a mode wins, and one sequence may set several.
      for (int mode : parameters_of(body.substr(1))) modes[mode] = final == 'h';
    } else if (!body.empty() && body[0] == '>' && final == 'u') {
      ++kitty_depth;
    } else if (!body.empty() && body[0] == '<' && final == 'u') {
      const std::vector<int> n = parameters_of(body.substr(1));
      // A pop without a number counts as one, and the depth stops at 0: after two pushes, "<u"
      // leaves 1 and "<5u" leaves 0.
      kitty_depth = std::max(0, kitty_depth - std::max(1, n[0]));
    } else if (final == 'm' && (body.empty() || body[0] != '>')) {
      bool plain = false;
      // Only the last parameter decides: "1;0" ends plain, "0;1" does not.
      for (int p : parameters_of(body)) plain = p == 0;
      colours_plain = body.empty() || body == "0" || plain;
    } else if (final == 'q' && !body.empty() && body.back() == ' ') {
      // The blank before q belongs to the command, so it is cut off; " q" and "0 q" both mean the
      // default style.
      const std::vector<int> n = parameters_of(body.substr(0, body.size() - 1));
      cursor_style_plain = n[0] == 0;
    }
  }
  std::ostringstream faults;
  // Modes the output never touched, or that restored_modes does not list, are no fault.
  for (const auto& [mode, set] : modes) {
    const auto wanted = restored_modes.find(mode);
    if (wanted != restored_modes.end() && wanted->second != set)
      faults << "mode ?" << mode << (set ? " left set; " : " left reset; ");
  }
  if (kitty_depth != 0) faults << "kitty keyboard flags not popped; ";
  if (!colours_plain) faults << "colours not reset; ";
  if (!cursor_style_plain) faults << "cursor style not reset; ";
  return faults.str();
}

std::string settings_faults(const termios& before, const termios& after) {
  std::ostringstream faults;
  if (before.c_iflag != after.c_iflag) faults << "input flags differ; ";
  if (before.c_oflag != after.c_oflag) faults << "output flags differ; ";
  if (before.c_lflag != after.c_lflag) faults << "local flags differ; ";
  if (before.c_cflag != after.c_cflag) faults << "control flags differ; ";
  // Of the control characters only these two are compared; they decide how long a non-canonical
  // read waits.
  if (before.c_cc[VMIN] != after.c_cc[VMIN] || before.c_cc[VTIME] != after.c_cc[VTIME])
    faults << "read timing differs; ";
  return faults.str();
}

}  // namespace morvo::testing
