#include "pc/terminal_front_end.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "pc/ending.h"
#include "pc/keys.h"
#include "pc/terminal_keys.h"
#include "pc/terminal_session.h"

namespace morvo::pc {
namespace {

// A line-drawing character at the top-left repeated twice by REP, then the
// cursor position: column 4 when REP works. It must be a non-ASCII glyph:
// some terminals (tmux among them) repeat only ASCII characters. Then the
// kitty keyboard query, the synchronized output query (DECRQM 2026), and
// primary device attributes, which every terminal answers: its answer ends
// the probe.
constexpr std::string_view probe_request =
    "\x1b[H\xe2\x94\x80\x1b[2b\x1b[6n\x1b[?u\x1b[?2026$p\x1b[c";
constexpr int repeat_probe_column = 4;
constexpr std::string_view bell = "\a";
constexpr int synchronized_mode = 2026;
constexpr std::size_t read_chunk = 4096;
// The BIOS keyboard buffer holds 15 keys; keys wait in the queue beyond.
constexpr std::size_t bios_buffer_keys = 15;
constexpr double ticks_per_second = 18.2;
// The Linux console silences a bell of 2000 ms or more, so longer tones (the
// menu bar's error tones last 40 ticks) are cut to the longest it sounds.
constexpr int longest_console_bell_ms = 1999;
constexpr char not_a_terminal_report[] =
    "morvo-edit needs a terminal: standard input and output must both be terminals.";

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool decrpm_supported(int value) {
  return value == 1 || value == 2 || value == 3;  // set, reset, permanently set
}

std::string linux_console_tone(const Sound& sound) {
  const int hz = static_cast<int>(sound.frequency_hz + 0.5);
  const int ms = std::min(static_cast<int>(sound.ticks / ticks_per_second * 1000 + 0.5),
                          longest_console_bell_ms);
  // Linux console: bell pitch (CSI 10;n]) and length (CSI 11;n]), the bell,
  // then both back to their defaults.
  return "\x1b[10;" + std::to_string(hz) + "]\x1b[11;" + std::to_string(ms) + "]\a\x1b[10]\x1b[11]";
}

InputChange key_change(std::string key) {
  InputChange c;
  if (key == key_insert) {
    c.kind = InputChange::Kind::insert;
  } else {
    c.kind = InputChange::Kind::key;
    c.key = std::move(key);
  }
  return c;
}

}  // namespace

TerminalSetup terminal_setup_from_environment(int in_fd, int out_fd) {
  TerminalSetup setup;
  setup.in_fd = in_fd;
  setup.out_fd = out_fd;
  const char* colorterm = std::getenv("COLORTERM");
  const std::string_view ct = colorterm ? colorterm : "";
  setup.truecolor = ct == "truecolor" || ct == "24bit";
  const char* term = std::getenv("TERM");
  setup.linux_console = term && std::string_view(term) == "linux";
  return setup;
}

TerminalFrontEnd::TerminalFrontEnd(TerminalSetup setup) : setup_(setup) {
  render_.truecolor = setup.truecolor;
}

TerminalFrontEnd::~TerminalFrontEnd() {
  restore();
}

bool TerminalFrontEnd::on_terminal() const {
  return ::isatty(setup_.in_fd) && ::isatty(setup_.out_fd);
}

void TerminalFrontEnd::text_screen_selected(Machine& pc) {
  if (full_screen_) return;
  if (!begin_terminal_session(setup_.in_fd, setup_.out_fd))
    throw ProgramEnd{exit_failure, not_a_terminal_report};
  enable_terminal_mode(TerminalMode::alternate_screen);
  probe_terminal();
  if (kitty_answered_) {
    enable_terminal_mode(TerminalMode::kitty_keyboard);
    decoder_.kitty = kitty_ = true;
  }
  enable_terminal_mode(TerminalMode::meta_sends_escape);
  enable_terminal_mode(TerminalMode::mouse_reports);
  enable_terminal_mode(TerminalMode::no_autowrap);
  enable_terminal_mode(TerminalMode::cursor_style);
  enable_terminal_mode(TerminalMode::colours);
  full_screen_ = true;
  forget_screen(render_);
  check_size();
  render(pc, true);
  flush();
}

void TerminalFrontEnd::probe_terminal() {
  decoder_.cursor_report_pending = true;
  write_terminal(probe_request);
  const std::int64_t deadline = now_ms() + setup_.probe_wait_ms;
  for (std::int64_t now = now_ms(); !probe_answered_ && now < deadline; now = now_ms())
    read_input(static_cast<int>(deadline - now));
  decoder_.cursor_report_pending = false;
}

void TerminalFrontEnd::restore() {
  if (!full_screen_) return;
  flush();
  end_terminal_session();
  full_screen_ = false;
}

void TerminalFrontEnd::poll(Machine& pc, PollKind kind) {
  if (!full_screen_) return;
  handle_signals();
  const bool seen_now = observe_poll(timeline_, pc, kind);
  const bool idle = idle_polls_ >= idle_poll_limit && !timeline_waiting(timeline_) &&
                    (queue_.empty() || too_small_);
  int wait_ms = 0;
  if (idle) {
    // A signal handled above may have made a repaint due (a resize, a
    // resume): draw it before sleeping, or it waits for the next input.
    render(pc, false);
    flush();
    const std::int64_t deadline = decoder_deadline(decoder_);
    wait_ms = deadline < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(deadline - now_ms(), 0));
    if (setup_.max_idle_wait_ms >= 0 && (wait_ms < 0 || wait_ms > setup_.max_idle_wait_ms))
      wait_ms = setup_.max_idle_wait_ms;
  }
  bool progressed = read_input(wait_ms);
  if (idle) handle_signals();  // a signal may have ended the wait
  if (!seen_now && !too_small_ && !timeline_waiting(timeline_) && !queue_.empty() &&
      ready_for(pc, queue_.front())) {
    if (queue_.front().kind == InputChange::Kind::mouse_buttons)
      button_mouse_polls_ = button_polls_ = 0;
    apply_change(timeline_, queue_.front());
    queue_.pop_front();
    settle_applied(timeline_, kind);
    progressed = true;
  }
  if (kind == PollKind::mouse) ++button_mouse_polls_;  // this poll sees the buttons
  ++button_polls_;
  if (render(pc, false)) progressed = true;
  flush();
  idle_polls_ = progressed ? 0 : idle_polls_ + 1;
}

bool TerminalFrontEnd::ready_for(const Machine& pc, const InputChange& next) const {
  switch (next.kind) {
    case InputChange::Kind::key:
    case InputChange::Kind::insert:
      return pc.key_buffer.size() < bios_buffer_keys;
    case InputChange::Kind::mouse_buttons:
      return button_mouse_polls_ >= button_hold_mouse_polls || button_polls_ >= button_hold_limit;
    default:
      return true;
  }
}

void TerminalFrontEnd::sound(Machine& /*pc*/, const Sound& sound) {
  const std::string bytes = setup_.linux_console && sound.frequency_hz > 0
                                ? linux_console_tone(sound)
                                : std::string(bell);
  if (full_screen_) {
    out_ += bytes;
    flush();
  } else if (::isatty(setup_.out_fd)) {
    [[maybe_unused]] const ssize_t n = ::write(setup_.out_fd, bytes.data(), bytes.size());
  }
}

void TerminalFrontEnd::handle_signals() {
  int terminating = 0;
  const unsigned bits = take_session_signals(terminating);
  if (bits == 0) return;
  if (has_signal(bits, SessionSignal::terminate)) {
    restore();
    throw ProgramEnd{128 + terminating, ""};
  }
  if (has_signal(bits, SessionSignal::stop)) {
    flush();
    suspend_terminal_session();
    forget_screen(render_);
  } else if (has_signal(bits, SessionSignal::resume)) {
    reapply_raw_mode();
    forget_screen(render_);
  }
  check_size(has_signal(bits, SessionSignal::resize));
}

void TerminalFrontEnd::check_size(bool resized) {
  winsize size{};
  int columns = screen_columns, rows = screen_rows;
  if (::ioctl(setup_.out_fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
  const bool small = columns < screen_columns || rows < screen_rows;
  const bool changed = columns != columns_ || rows != rows_;
  columns_ = columns;
  rows_ = rows;
  // A burst of resizes may end at the size last seen while the terminal cut
  // or reflowed its cells in between: every resize repaints.
  if (small && (changed || resized || !too_small_))
    render_size_notice(render_, columns, rows, out_);
  if (!small && (changed || resized || too_small_)) forget_screen(render_);
  too_small_ = small;
}

bool TerminalFrontEnd::read_input(int wait_ms) {
  pollfd fds[2] = {{setup_.in_fd, POLLIN, 0}, {signal_wake_fd(), POLLIN, 0}};
  const bool room = queue_.size() < queue_limit;
  if (!room) fds[0].fd = -1;
  events_.clear();
  bool got = false;
  if (::poll(fds, 2, wait_ms) > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
    char buffer[read_chunk];
    const ssize_t n = ::read(setup_.in_fd, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      restore();  // the terminal is gone
      throw ProgramEnd{exit_failure, ""};
    }
    if (n > 0) {
      decode_bytes(decoder_, std::string_view(buffer, static_cast<std::size_t>(n)), now_ms(),
                   events_);
      got = true;
    }
  }
  const std::int64_t deadline = decoder_deadline(decoder_);
  if (deadline >= 0 && now_ms() >= deadline) expire_pending(decoder_, now_ms(), events_);
  got = got || !events_.empty();
  take_events(events_);
  return got;
}

void TerminalFrontEnd::take_events(std::vector<TermEvent>& events) {
  for (const TermEvent& e : events) {
    switch (e.kind) {
      case TermEvent::Kind::key:
        queue_key(e);
        break;
      case TermEvent::Kind::mouse:
        queue_mouse(e);
        break;
      case TermEvent::Kind::kitty_flags:
        kitty_answered_ = true;
        break;
      case TermEvent::Kind::device_attributes:
        probe_answered_ = true;
        break;
      case TermEvent::Kind::cursor_report:
        decoder_.cursor_report_pending = false;
        render_.repeat = e.row == 1 && e.column == repeat_probe_column;
        break;
      case TermEvent::Kind::mode_report:
        if (e.mode == synchronized_mode) render_.synchronized = decrpm_supported(e.value);
        break;
    }
  }
  events.clear();
}

void TerminalFrontEnd::queue(InputChange change) {
  if (change.kind == InputChange::Kind::mouse_move && !queue_.empty() &&
      queue_.back().kind == InputChange::Kind::mouse_move) {
    queue_.back() = change;  // the pointer's latest place is what counts
    return;
  }
  queue_.push_back(std::move(change));
}

void TerminalFrontEnd::queue_alt(bool down) {
  InputChange c;
  c.kind = down ? InputChange::Kind::shift_down : InputChange::Kind::shift_up;
  c.bits = shift_alt;
  queue(c);
  alt_down_ = down;
}

void TerminalFrontEnd::queue_key(const TermEvent& e) {
  if (e.live_mods) {
    // kitty protocol: every key event carries the modifiers' state, the
    // Alt key's own press and release included.
    const bool alt = (e.mods & mod_alt) != 0;
    if (alt != alt_down_) queue_alt(alt);
    if (e.key == TermKey::alt || e.key == TermKey::other || e.action == KeyAction::release) return;
    if (e.key == TermKey::f10 && e.mods == 0) {  // F10 taps Alt
      queue_alt(true);
      queue_alt(false);
      return;
    }
    std::string key = pc_key_string(e);
    if (!key.empty()) queue(key_change(std::move(key)));
    return;
  }
  if (e.key == TermKey::alt || e.key == TermKey::other || e.action == KeyAction::release) return;
  if (e.key == TermKey::f10 && e.mods == 0) {
    queue_alt(true);
    queue_alt(false);
    return;
  }
  std::string key = pc_key_string(e);
  if (key.empty()) return;
  // Without Alt's own events, a key that came with Alt is played as on a
  // PC: Alt down (seen alone), the key while it is held, Alt up.
  const bool wrap = (e.mods & mod_alt) != 0 && !alt_down_;
  if (wrap) queue_alt(true);
  queue(key_change(std::move(key)));
  if (wrap) queue_alt(false);
}

void TerminalFrontEnd::queue_mouse(const TermEvent& e) {
  if (e.wheel) return;
  const int x = (e.column - 1) * points_per_cell;
  const int y = (e.row - 1) * points_per_cell;
  if (x != pointer_x_ || y != pointer_y_) {
    InputChange move;
    move.kind = InputChange::Kind::mouse_move;
    move.x = x;
    move.y = y;
    queue(move);
    pointer_x_ = x;
    pointer_y_ = y;
  }
  std::uint16_t buttons = buttons_;
  const std::uint16_t bit = e.button == mouse_report_left    ? 1
                            : e.button == mouse_report_right ? 2
                                                             : 0;
  if (e.mouse_action == MouseAction::press) buttons |= bit;
  if (e.mouse_action == MouseAction::release)
    buttons = e.button == mouse_report_none ? 0 : static_cast<std::uint16_t>(buttons & ~bit);
  if (buttons == buttons_) return;
  buttons_ = buttons;
  InputChange change;
  change.kind = InputChange::Kind::mouse_buttons;
  change.buttons = buttons;
  queue(change);
}

bool TerminalFrontEnd::render(const Machine& pc, bool force) {
  if (too_small_) return false;
  const std::int64_t now = now_ms();
  if (!force && !queue_.empty() && now - last_frame_ms_ < busy_frame_ms) return false;
  const bool pointer = pc.mouse.setup == MouseSetup::present && pc.mouse.visibility == 0;
  const std::size_t before = out_.size();
  render_frame(render_, capture_frame(pc, pointer), out_);
  if (out_.size() == before) return false;
  last_frame_ms_ = now;
  return true;
}

void TerminalFrontEnd::flush() {
  if (out_.empty()) return;
  write_terminal(out_);
  out_.clear();
}

}  // namespace morvo::pc
