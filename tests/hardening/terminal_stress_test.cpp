// The real program on a pseudo-terminal under stress: resize storms during
// menus, dialogs and drags, a megabyte pasted into an edit field, invalid
// UTF-8, and signals at random moments. Each run goes on or ends cleanly, and
// the terminal is left as it was: modes reset in the bytes written, settings
// restored as the pseudo-terminal shows them.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "hardening/editor_run.h"
#include "hardening/pty_program.h"
#include "support/scripted_pc.h"

namespace morvo {
namespace {

namespace fs = std::filesystem;
using testing::ExitStatus;
using testing::PtyOptions;
using testing::PtyProgram;
using testing::TempFolder;

// Terminal input, as an xterm sends it.
const std::string alt_f =
    "\x1b"
    "f";
const std::string home = "\x1b[H";
const std::string ctrl_end = "\x1b[1;5F";
const std::string enter = "\r";
const std::string escape = "\x1b";
const std::string ctrl_x = "\x18";
const std::string paste_start = "\x1b[200~";
const std::string paste_end = "\x1b[201~";

// What the screen shows at each stage, as the program writes it.
constexpr std::string_view desktop_text = "Valdorian";
// Longer than the front-end's lone-ESC wait.
constexpr std::chrono::milliseconds lone_escape_pause{250};
// Enough to move to Accept and accept, with one key dropped on the way.
constexpr int enters_to_close = 3;
// Keys typed apart, so that each reaches its own pass of the dialog loop.
constexpr std::chrono::milliseconds key_pause{100};
// (the access letter is drawn in its own colour, so the rest of the word)
constexpr std::string_view file_menu_text = "bout...";
constexpr std::string_view gold_dialog_text = "Gold(0-40000)";

constexpr int gold_low = 23;
constexpr int gold_high = 24;

std::string sgr_mouse(int button, int column, int row, bool release) {
  return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
         std::to_string(row) + (release ? "m" : "M");
}

std::string save_file() {
  std::string bytes(64, 'x');
  for (int p : {22, 23, 24, 25, 27, 29, 38, 39, 40})
    bytes[static_cast<std::size_t>(p - 1)] = static_cast<char>(10 + p);
  return bytes;
}

int byte_at(const std::string& bytes, int position) {
  return static_cast<unsigned char>(bytes.at(static_cast<std::size_t>(position - 1)));
}

class TerminalStress : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("MORVO_BINARY");
    if (!binary || !fs::exists(binary)) GTEST_SKIP() << "MORVO_BINARY names no program";
    binary_ = binary;
    folder_.write("SAVE.DAT", save_file());
  }

  PtyOptions options(bool kitty = false) const {
    return PtyOptions{.binary = binary_, .folder = folder_.path(), .kitty = kitty};
  }

  // Waits for the text to appear in what is written from now on.
  static void expect_shown(PtyProgram& p, std::string_view text, std::size_t from) {
    ASSERT_TRUE(p.wait_for_text(text, from)) << "never showed " << text;
  }

  static void expect_restored(PtyProgram& p) {
    EXPECT_EQ(testing::restore_faults(p.output()), "");
    EXPECT_EQ(testing::settings_faults(p.settings_before(), p.settings_now()), "");
  }

  std::string save_now() const { return folder_.read("SAVE.DAT"); }

  fs::path binary_;
  TempFolder folder_;
};

// Sizes around and far from 80x25, including the exact fit and one short.
void storm(PtyProgram& p, std::mt19937& rng, int count) {
  static const std::pair<int, int> fixed[] = {{80, 25}, {79, 25}, {80, 24}, {1, 1}, {300, 100}};
  std::uniform_int_distribution<int> columns(2, 220);
  std::uniform_int_distribution<int> rows(2, 80);
  for (int n = 0; n < count && p.running(); ++n) {
    if (n % 7 == 0) {
      const auto& [c, r] = fixed[(n / 7) % std::size(fixed)];
      p.resize(c, r);
    } else {
      p.resize(columns(rng), rows(rng));
    }
  }
}

// Ends the storm too small for the screen and waits for the notice, so that
// the full screen must be drawn again once the size fits.
void back_to_full_size(PtyProgram& p) {
  const std::size_t before = p.output().size();
  p.resize(40, 10);
  ASSERT_TRUE(p.wait_for([&](const std::string& out) { return out.size() > before; }))
      << "no notice for a small terminal";
  const std::size_t from = p.output().size();
  p.resize(80, 25);
  ASSERT_TRUE(p.wait_for_text(desktop_text, from)) << "no full repaint after the storm";
}

TEST_F(TerminalStress, ResizeStormsDuringMenusDialogsAndDragsLeaveTheProgramWorking) {
  for (const bool kitty : {false, true}) {
    SCOPED_TRACE(kitty ? "kitty terminal" : "plain terminal");
    std::mt19937 rng(kitty ? 11 : 7);
    PtyProgram p(options(kitty));
    expect_shown(p, desktop_text, 0);

    storm(p, rng, 100);  // at the desktop
    back_to_full_size(p);

    std::size_t from = p.output().size();
    p.type(alt_f);
    expect_shown(p, file_menu_text, from);
    storm(p, rng, 100);  // with the File menu open
    back_to_full_size(p);
    from = p.output().size();
    p.type(escape);  // a lone ESC: judged once nothing follows it
    ASSERT_TRUE(p.wait_for([&](const std::string& out) { return out.size() > from; }));
    // What follows an ESC within the lone-ESC wait belongs to it (ESC 2 is
    // Alt+2), as on any terminal: let the wait pass before the next key.
    std::this_thread::sleep_for(lone_escape_pause);

    from = p.output().size();
    p.type("2");
    expect_shown(p, gold_dialog_text, from);
    storm(p, rng, 100);  // in the Gold dialog
    back_to_full_size(p);

    // A drag across the dialog and beyond while the size keeps changing.
    p.type(sgr_mouse(0, 33, 11, false));
    for (int n = 0; n < 100 && p.running(); ++n) {
      p.type(sgr_mouse(32, 1 + n % 80, 1 + n % 25, false));
      storm(p, rng, 1);
    }
    p.type(sgr_mouse(0, 60, 20, true));
    back_to_full_size(p);

    // Still answering: accept the unchanged Gold and leave. A key read in
    // the same pass as the release is dropped, as the dialog loop does, and
    // Enter first moves to Accept; a spare Enter at the desktop does
    // nothing. Ctrl+X then ends the program only if the dialog has closed.
    for (int n = 0; n < enters_to_close; ++n) {
      p.type(enter);
      std::this_thread::sleep_for(key_pause);
    }
    p.type(ctrl_x);
    const ExitStatus end = p.wait_exit();
    ASSERT_FALSE(end.timed_out) << "still running after Ctrl+X: the dialog did not close";
    EXPECT_EQ(end.shell_status(), 0);
    expect_restored(p);
    EXPECT_EQ(save_now(), save_file()) << "nothing was saved";
  }
}

// A burst of size changes that ends at the size seen last (80x25, then
// 40x10, then 80x25 before the next poll) still repaints: the terminal may
// have cut or reflowed its cells in between.
TEST_F(TerminalStress, ABurstOfResizesEndingAtTheSameSizeRepaints) {
  PtyProgram p(options());
  expect_shown(p, desktop_text, 0);
  const std::size_t from = p.output().size();
  p.resize(40, 10);
  p.resize(80, 25);
  EXPECT_TRUE(p.wait_for_text(desktop_text, from)) << "no repaint after the burst";
  p.type(ctrl_x);
  EXPECT_EQ(p.wait_exit().shell_status(), 0);
}

// Gold typed through the terminal, accepted, saved and the program left.
void enter_gold_and_save(PtyProgram& p, const std::string& typed) {
  std::size_t from = p.output().size();
  p.type("2");
  ASSERT_TRUE(p.wait_for_text(gold_dialog_text, from));
  p.type(home + ctrl_end);
  p.type(typed);
  p.type(enter + enter);
  from = p.output().size();
  p.type(alt_f);
  ASSERT_TRUE(p.wait_for_text(file_menu_text, from));
  p.type("s");
  p.type(ctrl_x);
}

TEST_F(TerminalStress, AMegabytePastedIntoTheGoldFieldKeepsFiveCharacters) {
  PtyProgram p(options());
  expect_shown(p, desktop_text, 0);
  const std::string paste = paste_start + std::string(1 << 20, '1') + paste_end;
  enter_gold_and_save(p, paste);
  const ExitStatus end = p.wait_exit();
  ASSERT_FALSE(end.timed_out);
  EXPECT_EQ(end.shell_status(), 0);
  expect_restored(p);
  const std::string saved = save_now();
  EXPECT_EQ(byte_at(saved, gold_low) + 256 * byte_at(saved, gold_high), 11111);
}

TEST_F(TerminalStress, InvalidUtf8IsDroppedAndTheKeysAroundItStillCount) {
  PtyProgram p(options());
  expect_shown(p, desktop_text, 0);
  // Stray continuations, impossible leads, an overlong slash, a surrogate, a
  // code point past U+10FFFF and characters cut short, around the digits 4
  // and 2.
  const std::string noise_a = "\x80\xbf\xfe\xff\xc0\xaf\xed\xa0\x80";
  const std::string noise_b = "\xf4\x90\x80\x80\xe2\x82\xc3";
  p.type(noise_a + noise_b);  // at the desktop: nothing happens
  enter_gold_and_save(p, noise_a + "4" + noise_b + "2" + noise_a + "\xe2\x96");
  const ExitStatus end = p.wait_exit();
  ASSERT_FALSE(end.timed_out);
  EXPECT_EQ(end.shell_status(), 0);
  expect_restored(p);
  const std::string saved = save_now();
  EXPECT_EQ(byte_at(saved, gold_low) + 256 * byte_at(saved, gold_high), 42);
}

// --- Signals -------------------------------------------------------------------

enum class Moment { at_start, desktop, menu, dialog, paste };

const char* moment_name(Moment m) {
  switch (m) {
    case Moment::at_start:
      return "at start";
    case Moment::desktop:
      return "at the desktop";
    case Moment::menu:
      return "in a menu";
    case Moment::dialog:
      return "in a dialog";
    case Moment::paste:
      return "during a paste";
  }
  return "";
}

// Brings the program to the moment; false when it could not get there.
bool reach(PtyProgram& p, Moment m) {
  if (m == Moment::at_start) return true;
  if (!p.wait_for_text(desktop_text)) return false;
  std::size_t from = p.output().size();
  switch (m) {
    case Moment::menu:
      p.type(alt_f);
      return p.wait_for_text(file_menu_text, from);
    case Moment::dialog:
    case Moment::paste:
      p.type("2");
      if (!p.wait_for_text(gold_dialog_text, from)) return false;
      if (m == Moment::paste) p.type(paste_start + std::string(64 << 10, '7'));
      return true;
    default:
      return true;
  }
}

TEST_F(TerminalStress, EverySignalAtAnyMomentEndsWithItsStatusAndRestoresTheTerminal) {
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT};
  const Moment moments[] = {Moment::at_start, Moment::desktop, Moment::menu, Moment::dialog,
                            Moment::paste};
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> extra_ms(0, 20);
  for (const int sig : signals) {
    for (const Moment m : moments) {
      SCOPED_TRACE(std::string(strsignal(sig)) + " " + moment_name(m));
      PtyProgram p(options(sig % 2 == 0));
      ASSERT_TRUE(reach(p, m));
      // Somewhere within the next frames, not at a chosen instant.
      std::this_thread::sleep_for(std::chrono::milliseconds(extra_ms(rng)));
      p.signal(sig);
      const ExitStatus end = p.wait_exit();
      ASSERT_FALSE(end.timed_out) << "still running after the signal";
      EXPECT_EQ(end.shell_status(), 128 + sig);
      expect_restored(p);
      EXPECT_EQ(save_now(), save_file());
    }
  }
}

}  // namespace
}  // namespace morvo
