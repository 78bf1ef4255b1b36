// The user's terminal while the program owns it: raw mode, the modes set up
// in order and undone in reverse, and the signals that must not leave the
// terminal damaged.
//
// The bytes that undo the modes and the saved terminal settings are prepared
// whenever a mode is set, so a fatal signal's handler only writes them and
// calls tcsetattr before the signal takes its default course. Other signals
// are only noted (a flag and a byte down a self-pipe that wakes the idle
// wait); the front-end acts on them in its poll.
#pragma once

#include <csignal>
#include <cstdint>
#include <string_view>

namespace morvo::pc {

// The modes, in the order they are set up; undone in reverse.
enum class TerminalMode : std::uint8_t {
  alternate_screen,
  kitty_keyboard,
  meta_sends_escape,
  mouse_reports,
  no_autowrap,
  cursor_style,
  colours,
};

// Signals the session notes for the poll to act on.
enum class SessionSignal : std::uint8_t { resize, stop, resume, terminate };

// Saves the terminal's settings, switches it to raw mode and installs the
// signal handlers. False when either descriptor is not a terminal.
bool begin_terminal_session(int in_fd, int out_fd);
bool terminal_session_active();
// Sets up one mode (each once, in the order of TerminalMode).
void enable_terminal_mode(TerminalMode mode);
// Undoes every mode set, restores the settings and the signal handlers.
// Safe to call more than once.
void end_terminal_session();

// Writes all bytes to the terminal; false when it is gone.
bool write_terminal(std::string_view bytes);

// The descriptor that becomes readable when a signal was noted.
int signal_wake_fd();
// Takes the noted signals: a bit per SessionSignal. A terminating signal's
// number is kept in `terminating_signal`.
unsigned take_session_signals(int& terminating_signal);
inline bool has_signal(unsigned bits, SessionSignal s) {
  return (bits >> static_cast<unsigned>(s)) & 1u;
}

// Job control: undoes the modes and settings, stops the process, and when it
// is continued sets everything up again.
void suspend_terminal_session();
// After a continue without a stop of ours: raw mode again.
void reapply_raw_mode();

}  // namespace morvo::pc
