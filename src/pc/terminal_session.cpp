#include "pc/terminal_session.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace morvo::pc {
namespace {

struct ModeRow {
  TerminalMode mode;
  std::string_view enable;
  std::string_view disable;
};

// Set up top to bottom, undone bottom to top.
constexpr ModeRow mode_table[] = {
    {TerminalMode::alternate_screen, "\x1b[?1049h", "\x1b[?1049l"},
    // kitty keyboard protocol: disambiguate, event types, all keys as
    // escape codes, associated text (1 + 2 + 8 + 16); pushed on the
    // alternate screen's own stack, popped before leaving it.
    {TerminalMode::kitty_keyboard, "\x1b[>27u", "\x1b[<u"},
    // xterm: Meta (Alt) sends an ESC prefix rather than an 8-bit character.
    {TerminalMode::meta_sends_escape, "\x1b[?1036h", "\x1b[?1036l"},
    // SGR reports of presses, releases and motion while a button is held.
    {TerminalMode::mouse_reports, "\x1b[?1006h\x1b[?1000h\x1b[?1002h",
     "\x1b[?1002l\x1b[?1000l\x1b[?1006l"},
    {TerminalMode::no_autowrap, "\x1b[?7l", "\x1b[?7h"},
    // The renderer sets shape and visibility; undo: default shape, shown.
    {TerminalMode::cursor_style, "", "\x1b[0 q\x1b[?25h"},
    {TerminalMode::colours, "\x1b[0m", "\x1b[0m"},
};
constexpr std::size_t mode_count = std::size(mode_table);

constexpr int notified_signals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int fatal_signals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int max_signal = 65;
constexpr std::size_t restore_capacity = 256;
constexpr std::size_t alternate_stack_bytes = 64 * 1024;

// Process-wide by nature: the signal handlers must reach the terminal.
struct Session {
  int in_fd = -1;
  int out_fd = -1;
  termios saved{};
  termios raw{};
  bool active = false;
  std::array<bool, mode_count> enabled{};
  // The undo bytes, rebuilt (with signals blocked) whenever a mode is set.
  std::array<char, restore_capacity> restore{};
  std::size_t restore_length = 0;
  int wake[2] = {-1, -1};
  struct sigaction previous[max_signal] = {};
};
Session session;
volatile std::sig_atomic_t noted[max_signal] = {};
alignas(16) char alternate_stack[alternate_stack_bytes];

void write_raw(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = ::write(fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: the prepared bytes, then the saved settings.
void emergency_restore() {
  if (!session.active) return;
  const int saved_errno = errno;
  write_raw(session.out_fd, session.restore.data(), session.restore_length);
  ::tcsetattr(session.in_fd, TCSANOW, &session.saved);
  errno = saved_errno;
}

void on_fatal_signal(int sig) {
  emergency_restore();
  session.active = false;
  ::raise(sig);  // SA_RESETHAND: the default action, core dump and all
}

void on_noted_signal(int sig) {
  const int saved_errno = errno;
  const bool terminating = sig != SIGWINCH && sig != SIGTSTP && sig != SIGCONT;
  if (terminating && noted[sig]) {
    // A second one before the poll acted on the first: the program is not
    // polling, so end now.
    emergency_restore();
    session.active = false;
    ::signal(sig, SIG_DFL);
    ::raise(sig);
  }
  noted[sig] = 1;
  const char byte = static_cast<char>(sig);
  [[maybe_unused]] const ssize_t n = ::write(session.wake[1], &byte, 1);
  errno = saved_errno;
}

void block_signals(bool block, sigset_t& old) {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(block ? SIG_BLOCK : SIG_SETMASK, block ? &all : &old, block ? &old : nullptr);
}

void rebuild_restore() {
  sigset_t old;
  block_signals(true, old);
  session.restore_length = 0;
  for (std::size_t i = mode_count; i-- > 0;) {
    if (!session.enabled[i]) continue;
    const std::string_view bytes = mode_table[i].disable;
    std::memcpy(session.restore.data() + session.restore_length, bytes.data(), bytes.size());
    session.restore_length += bytes.size();
  }
  block_signals(false, old);
}

void install_handlers() {
  if (session.wake[0] < 0 && ::pipe(session.wake) == 0) {
    for (int fd : session.wake) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  ::sigaltstack(&stack, nullptr);
  for (int sig : notified_signals) {
    struct sigaction action {};
    action.sa_handler = on_noted_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a signal wakes the idle wait
    ::sigaction(sig, &action, &session.previous[sig]);
  }
  for (int sig : fatal_signals) {
    struct sigaction action {};
    action.sa_handler = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    ::sigaction(sig, &action, &session.previous[sig]);
  }
}

void remove_handlers() {
  for (int sig : notified_signals) ::sigaction(sig, &session.previous[sig], nullptr);
  for (int sig : fatal_signals) ::sigaction(sig, &session.previous[sig], nullptr);
}

// tcdrain and tcsetattr from a background process group (a job the shell
// has just seen stop) would stop it with SIGTTOU.
void set_attributes(const termios& settings, bool drain = false) {
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &block, &old);
  if (drain) ::tcdrain(session.out_fd);
  ::tcsetattr(session.in_fd, TCSADRAIN, &settings);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

void write_enables() {
  for (std::size_t i = 0; i < mode_count; ++i)
    if (session.enabled[i])
      write_raw(session.out_fd, mode_table[i].enable.data(), mode_table[i].enable.size());
}

void restore_terminal() {
  write_raw(session.out_fd, session.restore.data(), session.restore_length);
  set_attributes(session.saved, true);
}

}  // namespace

bool begin_terminal_session(int in_fd, int out_fd) {
  if (session.active) return true;
  if (!::isatty(in_fd) || !::isatty(out_fd)) return false;
  if (::tcgetattr(in_fd, &session.saved) != 0) return false;
  session.in_fd = in_fd;
  session.out_fd = out_fd;
  session.raw = session.saved;
  ::cfmakeraw(&session.raw);
  session.raw.c_cc[VMIN] = 1;
  session.raw.c_cc[VTIME] = 0;
  session.enabled.fill(false);
  rebuild_restore();
  for (auto& n : noted) n = 0;
  install_handlers();
  session.active = true;
  set_attributes(session.raw);
  return true;
}

bool terminal_session_active() {
  return session.active;
}

void enable_terminal_mode(TerminalMode mode) {
  const auto i = static_cast<std::size_t>(mode);
  if (!session.active || session.enabled[i]) return;
  write_raw(session.out_fd, mode_table[i].enable.data(), mode_table[i].enable.size());
  session.enabled[i] = true;
  rebuild_restore();
}

void end_terminal_session() {
  if (!session.active) return;
  restore_terminal();
  session.active = false;
  remove_handlers();
  session.enabled.fill(false);
  session.restore_length = 0;
}

bool write_terminal(std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t length = bytes.size();
  while (length > 0) {
    const ssize_t n = ::write(session.out_fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    length -= static_cast<std::size_t>(n);
  }
  return true;
}

int signal_wake_fd() {
  return session.wake[0];
}

unsigned take_session_signals(int& terminating_signal) {
  char drain[64];
  while (::read(session.wake[0], drain, sizeof drain) > 0) {
  }
  unsigned bits = 0;
  auto take = [](int sig) {
    if (!noted[sig]) return false;
    noted[sig] = 0;
    return true;
  };
  if (take(SIGWINCH)) bits |= 1u << static_cast<unsigned>(SessionSignal::resize);
  if (take(SIGTSTP)) bits |= 1u << static_cast<unsigned>(SessionSignal::stop);
  if (take(SIGCONT)) bits |= 1u << static_cast<unsigned>(SessionSignal::resume);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    if (noted[sig]) {  // left set: a second one ends the run at once
      terminating_signal = sig;
      bits |= 1u << static_cast<unsigned>(SessionSignal::terminate);
    }
  }
  return bits;
}

void suspend_terminal_session() {
  if (!session.active) return;
  restore_terminal();
  struct sigaction stop_default {};
  stop_default.sa_handler = SIG_DFL;
  sigemptyset(&stop_default.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop_default, &ours);
  sigset_t unblock, old;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &unblock, &old);
  ::raise(SIGTSTP);  // stopped here until continued
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
  // Continued: the shell may have changed the settings while we were away.
  ::tcgetattr(session.in_fd, &session.saved);
  set_attributes(session.raw);
  write_enables();
}

void reapply_raw_mode() {
  if (session.active) set_attributes(session.raw);
}

}  // namespace morvo::pc
