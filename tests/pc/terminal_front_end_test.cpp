// The terminal front-end on a pseudo-terminal, driven by a program that
// polls like the PC program: what it sees of keys, Alt, Insert and the mouse,
// and what reaches the terminal.
#include <gtest/gtest.h>

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "pc/ending.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/terminal_front_end.h"
#include "pc/terminal_pty.h"
#include "support/scripted_pc.h"

namespace morvo::pc {
namespace {

using testing::PtyTerminal;

using testing::printable;

// Powers on a PC shown on a pseudo-terminal, with a mouse, in full screen.
class FrontEndRun {
 public:
  // The front end is built before the machine, which only holds a pointer to it, and the mouse is
  // reset before the screen is selected. The pseudo-terminal is held by reference and has to
  // outlive this object. Passing -1 as the idle wait lets the program sleep until input comes.
  explicit FrontEndRun(PtyTerminal& pty, int max_idle_wait_ms = 0) : pty_(pty) {
    TerminalSetup setup;
    setup.in_fd = setup.out_fd = pty.slave();
    setup.probe_wait_ms = 2000;
    setup.max_idle_wait_ms = max_idle_wait_ms;
    front_end_ = std::make_unique<TerminalFrontEnd>(setup);
    MachineSetup machine_setup;
    machine_setup.mouse = MouseSetup::present;
    machine_setup.front_end = front_end_.get();
    reset_machine(machine_setup);
    mouse(0);  // reset
    front_end_->text_screen_selected(machine());
  }
  // Also runs after a signal has already restored the terminal, so a second restore has to be
  // harmless.
  ~FrontEndRun() { front_end_->restore(); }

  TerminalFrontEnd& front_end() { return *front_end_; }

  // For function 3 the returned bx holds the buttons, and cx and dx the pointer in points.
  Registers mouse(std::uint16_t function) {
    Registers r;
    r.ax = function;
    raise_interrupt(0x33, r);
    return r;
  }

  // Polls as the program's loops do (a key, the shift state, the mouse) and
  // notes every change seen, in order.
  void run(int rounds) {
    for (int i = 0; i < rounds; ++i) {
      // The key is read before the shift state, so alt_ still holds the previous round's value:
      // "with Alt" means that the program saw Alt go down before the key arrived.
      if (std::string key = take_key(); !key.empty())
        seen.push_back("key " + printable(key) + (alt_ ? " with Alt" : ""));
      const std::uint8_t shift = read_shift_state();
      if (const bool alt = shift & shift_alt; alt != alt_)
        seen.push_back(alt ? "Alt down" : "Alt up");
      if (const bool insert = shift & shift_insert; insert != insert_)
        seen.push_back(insert ? "Insert on" : "Insert off");
      alt_ = shift & shift_alt;
      insert_ = shift & shift_insert;
      const Registers r = mouse(3);
      if (r.cx != x_ || r.dx != y_)
        seen.push_back("pointer " + std::to_string(r.cx) + "," + std::to_string(r.dx));
      if (r.bx != buttons_) {
        seen.push_back("buttons " + std::to_string(r.bx) + " after " +
                       std::to_string(mouse_polls_) + " polls");
        // Cleared on a change and then incremented below, so the poll that saw the change counts
        // as the first. The number in the next entry is thus how many polls saw the old state.
        mouse_polls_ = 0;
      }
      ++mouse_polls_;
      x_ = r.cx;
      y_ = r.dx;
      buttons_ = r.bx;
    }
  }

  std::vector<std::string> seen;

 private:
  PtyTerminal& pty_;
  std::unique_ptr<TerminalFrontEnd> front_end_;
  bool alt_ = false;
  bool insert_ = false;
  // The pointer's place after a reset, the middle of 640 by 200 points, so no pointer entry
  // appears before it has moved.
  std::uint16_t x_ = 320;
  std::uint16_t y_ = 100;
  std::uint16_t buttons_ = 0;
  int mouse_polls_ = 0;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// Has to outlast the delays with which the front end spreads out a test's events. Surplus rounds
// do no harm, since only changes are noted.
constexpr int enough_rounds = 300;

TEST(TerminalFrontEnd, AltKeyWithoutKittyIsPlayedAsOnAPc) {
  PtyTerminal pty;
  FrontEndRun run(pty);
  EXPECT_FALSE(run.front_end().kitty_keyboard());
  // Without the kitty protocol an Alt key arrives only as an ESC prefix, so the front end has to
  // play Alt down and up around it. Alt+F has scan code 33, which prints as an exclamation mark
  // after the zero byte. The s must come after Alt is up again.
  pty.type(
      "\x1b"
      "f"
      "s");
  run.run(enough_rounds);
  EXPECT_EQ(joined(run.seen), "Alt down\nkey <0>! with Alt\nAlt up\nkey s\n");
}

TEST(TerminalFrontEnd, F10TapsAlt) {
  PtyTerminal pty;
  FrontEndRun run(pty);
  // This is the F10 sequence; it produces no key of its own, only a press and release of Alt.
  pty.type("\x1b[21~");
  run.run(enough_rounds);
  EXPECT_EQ(joined(run.seen), "Alt down\nAlt up\n");
}

TEST(TerminalFrontEnd, KittyAltEventsDriveTheAltBit) {
  // The terminal answers the probe as one with the kitty protocol, so Alt's own press and release
  // events set the bit and nothing needs to be made up around a key.
  PtyTerminal pty(80, 25, std::string(PtyTerminal::kitty_answer));
  FrontEndRun run(pty);
  ASSERT_TRUE(run.front_end().kitty_keyboard());
  EXPECT_NE(pty.take_output().find("\x1b[>27u"), std::string::npos) << "flags pushed";
  // A tap of Alt alone, then Alt held while F is pressed and released.
  pty.type("\x1b[57443;3u\x1b[57443;1:3u");
  pty.type("\x1b[57443;3u\x1b[102;3u\x1b[102;3:3u\x1b[57443;1:3u");
  run.run(enough_rounds);
  EXPECT_EQ(joined(run.seen), "Alt down\nAlt up\nAlt down\nkey <0>! with Alt\nAlt up\n");
}

TEST(TerminalFrontEnd, ClickInOneReadIsAPressThenARelease) {
  PtyTerminal pty;
  FrontEndRun run(pty);
  // Both clicks are waiting before the first poll. Column 3 is point (3 - 1) * 8 = 16 and column
  // 80 is 632; the right button reads as 2.
  pty.type("\x1b[<0;3;1M\x1b[<0;3;1m\x1b[<2;80;25M\x1b[<2;80;25m");
  run.run(enough_rounds);
  ASSERT_EQ(run.seen.size(), 6u) << joined(run.seen);
  EXPECT_EQ(run.seen[0], "pointer 16,0");
  // Only the first nine characters are compared, because the number of polls before the press is
  // not fixed.
  EXPECT_EQ(run.seen[1].substr(0, 9), "buttons 1");
  // The press stays visible for exactly this many mouse polls although its release is already
  // waiting; otherwise a program that polls would miss a quick click.
  EXPECT_EQ(run.seen[2], "buttons 0 after " +
                             std::to_string(TerminalFrontEnd::button_hold_mouse_polls) + " polls");
  EXPECT_EQ(run.seen[3], "pointer 632,192");
  EXPECT_EQ(run.seen[4].substr(0, 9), "buttons 2");
  EXPECT_EQ(run.seen[5].substr(0, 9), "buttons 0");
}

TEST(TerminalFrontEnd, InsertTogglesTheInsertBitAndGivesItsKey) {
  PtyTerminal pty;
  FrontEndRun run(pty);
  pty.type("\x1b[2~");
  run.run(enough_rounds);
  pty.type("\x1b[2~");
  run.run(enough_rounds);
  // The bit changes at each press and stays that way in between, while the key, scan code 82 or R,
  // is the same both times.
  EXPECT_EQ(joined(run.seen), "key <0>R\nInsert on\nkey <0>R\nInsert off\n");
}

TEST(TerminalFrontEnd, LargePasteArrivesWholeWithoutFloodingTheKeyboardBuffer) {
  PtyTerminal pty;
  FrontEndRun run(pty);
  std::string paste;
  for (int i = 0; i < 50000; ++i) paste += static_cast<char>('a' + i % 26);
  // A pseudo-terminal queues only a few kilobytes, so the text has to be written while the main
  // thread reads; written beforehand it could block for good.
  std::thread writer([&] { pty.type(paste); });
  std::string got;
  std::size_t most_buffered = 0;
  // The poll limit ends the loop if characters go missing.
  for (int polls = 0; got.size() < paste.size() && polls < 5'000'000; ++polls) {
    most_buffered = std::max(most_buffered, machine().key_buffer.size());
    got += take_key();
  }
  writer.join();
  EXPECT_EQ(got, paste);
  // A PC keyboard buffer has 16 slots with one kept free, so at most 15 keys wait there and the
  // rest of the paste has to be held back.
  EXPECT_LE(most_buffered, 15u);
}

TEST(TerminalFrontEnd, UnchangedScreenSendsNothing) {
  PtyTerminal pty;
  FrontEndRun run(pty);
  // Taking the output also empties it, so the next check sees only what the idle rounds send.
  const std::string first = pty.take_output();
  EXPECT_NE(first.find("\x1b[?1049h"), std::string::npos);
  run.run(50);
  EXPECT_EQ(printable(pty.take_output()), "");
  machine().display[0] = 'Q';
  run.run(1);
  const std::string frame = pty.take_output();
  EXPECT_NE(frame.find('Q'), std::string::npos);
  // One changed cell needs little more than a cursor move and the letter; repainting all 80 by 25
  // cells would take at least 2000 bytes.
  EXPECT_LT(frame.size(), 40u) << printable(frame);
}

TEST(TerminalFrontEnd, RestoreUndoesTheModesInReverseAndTheSettings) {
  PtyTerminal pty(80, 25, std::string(PtyTerminal::kitty_answer));
  termios before{};
  ::tcgetattr(pty.slave(), &before);
  {
    // The inner scope ends this object, and so restores the terminal, before the settings are
    // compared.
    FrontEndRun run(pty);
    termios raw{};
    ::tcgetattr(pty.slave(), &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    pty.take_output();
  }
  termios after{};
  ::tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  // The keyboard flags are popped before the alternate screen is left, because terminals with this
  // protocol keep separate flags for each screen.
  EXPECT_EQ(printable(pty.take_output()),
            printable("\x1b[0m\x1b[0 q\x1b[?25h\x1b[?7h\x1b[?1002l\x1b[?1000l\x1b[?1006l"
                      "\x1b[?1036l\x1b[<u\x1b[?1049l"));
}

TEST(TerminalFrontEnd, TerminatingSignalEndsTheRunRestored) {
  PtyTerminal pty;
  FrontEndRun run(pty);
  // The handler has run by the time raise returns, yet nothing is thrown here, outside the try
  // block; ProgramEnd comes out of the next round of polls.
  std::raise(SIGTERM);
  try {
    run.run(1);
    FAIL() << "the run went on";
  } catch (const ProgramEnd& end) {
    // The shell's convention for a process ended by a signal: 128 + 15 = 143.
    EXPECT_EQ(end.status, 128 + SIGTERM);
  }
  EXPECT_FALSE(run.front_end().full_screen());
  EXPECT_NE(pty.take_output().find("\x1b[?1049l"), std::string::npos);
}

TEST(TerminalFrontEnd, TooSmallTerminalShowsANoticeUntilItGrows) {
  PtyTerminal pty(60, 20);
  FrontEndRun run(pty);
  pty.type("x");
  run.run(50);
  EXPECT_NE(pty.take_output().find("Terminal too small: 80x25 needed, now 60x20"),
            std::string::npos);
  EXPECT_TRUE(run.seen.empty()) << "input waits while the screen cannot be seen";
  machine().display[0] = 'Q';
  pty.resize(100, 30);
  // Raised by hand, so the front end learns of the new size whether or not the resize itself
  // signals this process.
  std::raise(SIGWINCH);
  run.run(50);
  const std::string repaint = pty.take_output();
  EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos) << "cleared, nothing stale around";
  EXPECT_NE(repaint.find('Q'), std::string::npos);
  // The key typed while the terminal was too small was kept, not dropped.
  EXPECT_EQ(joined(run.seen), "key x\n");
}

TEST(TerminalFrontEnd, IdleProgramSleepsUntilInputComes) {
  PtyTerminal pty;
  FrontEndRun run(pty, -1);
  constexpr auto typing_delay = std::chrono::milliseconds(200);
  std::thread typist([&] {
    std::this_thread::sleep_for(typing_delay);
    pty.type("k");
  });
  const auto start = std::chrono::steady_clock::now();
  std::string key;
  long polls = 0;
  for (; key.empty(); ++polls) key = take_key();
  const auto waited = std::chrono::steady_clock::now() - start;
  typist.join();
  EXPECT_EQ(key, "k");
  // A busy loop spins through many thousands of polls in that time; a
  // sleeping one is woken by the key itself after a few.
  EXPECT_LT(polls, 10 * TerminalFrontEnd::idle_poll_limit);
  // The clock starts only after the typing thread, so a little less than the full delay may be
  // measured; half of it still proves that the loop waited.
  EXPECT_GE(waited, typing_delay / 2);
}

TEST(TerminalFrontEnd, SpeakerSoundsTheBell) {
  PtyTerminal pty;
  FrontEndRun run(pty);
  // Drops the start-up output, so that only the bell is left to compare.
  pty.take_output();
  sound_bell();
  EXPECT_EQ(pty.take_output(), "\a");
}

TEST(TerminalFrontEnd, LinuxConsoleTonesSetThePitchAndLengthThenRestoreThem) {
  PtyTerminal pty;
  TerminalSetup setup;
  setup.in_fd = setup.out_fd = pty.slave();
  setup.linux_console = true;
  TerminalFrontEnd front_end(setup);
  front_end.sound(machine(), Sound{125, 1});
  // A length counts timer ticks of about 54.95 ms: one tick is sent as 55, while 40 are cut to
  // 1999. Pitch and length are reset after each tone, and the empty sound below is a plain bell
  // without any settings.
  front_end.sound(machine(), Sound{2000, 40});  // 2198 ms: the console would keep silent
  front_end.sound(machine(), Sound{});
  EXPECT_EQ(printable(pty.take_output()), printable("\x1b[10;125]\x1b[11;55]\a\x1b[10]\x1b[11]"
                                                    "\x1b[10;2000]\x1b[11;1999]\a\x1b[10]\x1b[11]"
                                                    "\a"));
}

TEST(TerminalFrontEnd, NotATerminalEndsTheRun) {
  // Pipes stand in for redirected input and output. Building the front end on them succeeds; only
  // selecting the text screen ends the run, with a report that has to mention the terminal.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  TerminalSetup setup;
  setup.in_fd = fds[0];
  setup.out_fd = fds[1];
  TerminalFrontEnd front_end(setup);
  EXPECT_FALSE(front_end.on_terminal());
  try {
    front_end.text_screen_selected(machine());
    FAIL() << "went full screen on a pipe";
  } catch (const ProgramEnd& end) {
    EXPECT_NE(end.status, exit_normal);
    EXPECT_NE(end.report.find("terminal"), std::string::npos);
  }
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace morvo::pc
