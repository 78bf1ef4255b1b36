// morvo-edit: the editor on the emulated PC, shown on the user's terminal.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "editor/main_program.h"
#include "pc/cp437.h"
#include "pc/ending.h"
#include "pc/machine.h"
#include "pc/terminal_front_end.h"
#include "pc/terminal_session.h"

namespace {

constexpr int signal_status_base = 128;
constexpr int highest_signal = 64;

std::string command_tail(int argc, char** argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  return tail;
}

// The report in UTF-8, line ends kept as line ends.
std::string report_text(std::string_view report) {
  std::string out;
  for (const char c : report) {
    if (c == '\n' || c == '\r' || c == '\t') {
      out += c;
    } else {
      // The cast keeps bytes from 0x80 up from indexing the table with a negative number where
      // char is signed.
      morvo::pc::append_utf8(out, morvo::pc::cp437_unicode[static_cast<unsigned char>(c)]);
    }
  }
  if (!out.empty() && out.back() != '\n') out += '\n';
  return out;
}

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // write may take part of the text, so the loop goes on from done; an error or a count of 0
    // drops the rest quietly.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

[[noreturn]] void finish(int status) {
  if (status > signal_status_base && status <= signal_status_base + highest_signal) {
    // Ended by a signal: end by it again so the parent sees what happened.
    const int sig = status - signal_status_base;
    // The default action must be back and the signal unblocked before raise, or a handler would
    // run or the signal stay pending. Status 143 raises signal 15; if the default action does not
    // end the process, the exit below does.
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(sig);
  }
  std::exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate([] {
    // abort runs no destructors, so the terminal session is ended first.
    morvo::pc::end_terminal_session();
    std::abort();
  });
  morvo::pc::TerminalFrontEnd front_end(
      morvo::pc::terminal_setup_from_environment(STDIN_FILENO, STDOUT_FILENO));
  morvo::pc::MachineSetup setup;
  setup.directory = ".";
  setup.command_tail = command_tail(argc, argv);
  setup.mouse =
      front_end.on_terminal() ? morvo::pc::MouseSetup::present : morvo::pc::MouseSetup::absent;
  setup.front_end = &front_end;
  morvo::pc::reset_machine(setup);

  // Stays in force unless a ProgramEnd brings its own status.
  int status = morvo::pc::exit_failure;
  std::string report;
  try {
    morvo::main_program();
  } catch (const morvo::pc::ProgramEnd& end) {
    status = end.status;
    report = report_text(end.report);
  } catch (const std::exception& e) {
    report = std::string("morvo-edit: ") + e.what() + "\n";
  }
  // Restored before the report is written, and by hand, since finish leaves through raise or exit
  // and front_end's destructor never runs.
  front_end.restore();
  // On the user's screen; a diagnostic when the output goes elsewhere.
  write_all(::isatty(STDOUT_FILENO) ? STDOUT_FILENO : STDERR_FILENO, report);
  finish(status);
}
