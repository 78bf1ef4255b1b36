// The front-end that puts the emulated PC on a real terminal.
//
// Until the program selects its text screen the terminal is left alone (the
// program's plain messages come before that). Then it takes the terminal
// over: raw mode, the alternate screen, a probe for the kitty keyboard
// protocol and synchronized output, mouse reports. At each poll it acts on
// noted signals, reads what input is there without waiting, decodes it into
// a queue of changes and hands the machine one change (see
// pc/input_timeline.h), and draws what changed on the screen in one write.
// When polls keep finding nothing new it sleeps until input or a signal
// comes, so an idle program costs nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/front_end.h"
#include "pc/input_timeline.h"
#include "pc/terminal_decoder.h"
#include "pc/terminal_renderer.h"

namespace morvo::pc {

struct TerminalSetup {
  int in_fd = 0;
  int out_fd = 1;
  bool truecolor = false;      // the terminal declares 24-bit colour
  bool linux_console = false;  // the bell's pitch and length can be set
  int probe_wait_ms = 300;     // how long to wait for the start-up probe's answer
  int max_idle_wait_ms = -1;   // an idle poll sleeps at most this long (-1: until woken)
};

// The setup for the process's own terminal, from the environment.
TerminalSetup terminal_setup_from_environment(int in_fd, int out_fd);

class TerminalFrontEnd : public FrontEnd {
 public:
  // Changes held back at most; input waits in the terminal beyond that.
  static constexpr std::size_t queue_limit = 8192;
  // Consecutive polls that found nothing new before the front-end sleeps.
  static constexpr int idle_poll_limit = 16;
  // Frames are sent at most this often while queued input is being handed
  // over.
  static constexpr std::int64_t busy_frame_ms = 16;
  // A button state lasts for this many mouse polls before the next button
  // change, as a human click lasts for many polls of a PC program (the menu
  // bar follows a held button before it judges the release). After
  // `button_hold_limit` polls of any kind it counts as seen anyway.
  static constexpr int button_hold_mouse_polls = 8;
  static constexpr int button_hold_limit = 256;

  explicit TerminalFrontEnd(TerminalSetup setup);
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  // Both descriptors are terminals: full-screen mode, mouse reports and all
  // will be possible.
  bool on_terminal() const;

  void poll(Machine& pc, PollKind kind) override;
  void sound(Machine& pc, const Sound& sound) override;
  void text_screen_selected(Machine& pc) override;

  // Gives the terminal back as it was; the program's report may follow.
  void restore();
  bool full_screen() const { return full_screen_; }
  bool kitty_keyboard() const { return kitty_; }
  bool synchronized_output() const { return render_.synchronized; }
  bool repeats() const { return render_.repeat; }

 private:
  void probe_terminal();
  void handle_signals();
  void check_size(bool resized = false);
  bool read_input(int wait_ms);
  void take_events(std::vector<TermEvent>& events);
  void queue_key(const TermEvent& e);
  void queue_mouse(const TermEvent& e);
  void queue(InputChange change);
  void queue_alt(bool down);
  bool render(const Machine& pc, bool force);
  void wait_for_input();
  void flush();
  bool ready_for(const Machine& pc, const InputChange& next) const;

  TerminalSetup setup_;
  bool full_screen_ = false;
  bool kitty_ = false;
  bool probe_answered_ = false;
  bool kitty_answered_ = false;
  DecoderState decoder_;
  std::deque<InputChange> queue_;
  InputTimeline timeline_;
  bool alt_down_ = false;  // as queued
  std::uint16_t buttons_ = 0;
  int pointer_x_ = -1;
  int pointer_y_ = -1;
  RenderState render_;
  bool too_small_ = false;
  int columns_ = 0;
  int rows_ = 0;
  int idle_polls_ = 0;
  int button_mouse_polls_ = button_hold_mouse_polls;
  int button_polls_ = button_hold_limit;
  std::int64_t last_frame_ms_ = 0;
  std::string out_;
  std::vector<TermEvent> events_;
};

}  // namespace morvo::pc
