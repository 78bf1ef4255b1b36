// The real morvo-edit binary on a pseudo-terminal: the test plays the
// terminal, typing into the master side, answering the start-up probe,
// resizing, signalling, and reading back everything the program wrote.
// Single-threaded: every wait pumps the output so the program never blocks
// on a full terminal.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace morvo::testing {

// How long any wait may take before the test gives up: generous, for
// sanitizer builds on a loaded machine.
constexpr std::chrono::seconds pty_deadline{120};

struct PtyOptions {
  std::filesystem::path binary;
  std::filesystem::path folder;  // the program's current directory
  std::vector<std::string> arguments;
  int columns = 80;
  int rows = 25;
  bool kitty = false;  // answer the probe as a terminal with the kitty protocol
};

struct ExitStatus {
  bool exited = false;  // false: ended by a signal
  int code = -1;        // exit status or signal number
  bool timed_out = false;
  // 128 + n for signal n, as a shell reports it.
  int shell_status() const { return exited ? code : 128 + code; }
};

class PtyProgram {
 public:
  explicit PtyProgram(const PtyOptions& options);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t pid() const { return pid_; }
  // The terminal's settings before the program started.
  const termios& settings_before() const { return before_; }
  termios settings_now() const;

  // Writes all bytes as typed input, reading output meanwhile.
  void type(std::string_view bytes);
  void resize(int columns, int rows);
  void signal(int number) const;

  // Reads output until the predicate holds for all output so far, the
  // program ends, or the deadline passes. True when the predicate held.
  bool wait_for(const std::function<bool(const std::string&)>& done);
  // Waits until the output holds the text after position `from`.
  bool wait_for_text(std::string_view text, std::size_t from = 0);
  ExitStatus wait_exit();

  const std::string& output() const { return output_; }
  bool running();

 private:
  void pump(int wait_ms);
  void answer_probes();

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  ExitStatus status_;
  termios before_{};
  bool kitty_ = false;
  std::size_t answered_up_to_ = 0;
  std::string output_;
};

// What the terminal is left with once the output has been played: the
// terminal's modes, as a list of faults ("" when it is restored).
std::string restore_faults(const std::string& output);
// The same for the terminal's settings.
std::string settings_faults(const termios& before, const termios& after);

}  // namespace morvo::testing
