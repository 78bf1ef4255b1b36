// The monkey: the whole editor driven by long random streams of keys, Alt
// changes and mouse moves and clicks. After every poll the window, button and
// edit-field tables must be sound, the pointer shown, the desktop exactly as
// it was whenever no window and no menu is open, and SAVE.DAT untouched
// unless Save was just chosen, and then changed only in the bytes a save
// writes.
//
// Seeded and reproducible: session n uses seed MORVO_MONKEY_SEED + n (1 by
// default); MORVO_MONKEY_SESSIONS sets how many sessions run.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "editor/main_program.h"
#include "hardening/editor_run.h"
#include "menu/menu_tables.h"
#include "pc/ending.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/scripted_front_end.h"
#include "support/scripted_pc.h"
#include "window/window_invariants.h"
#include "window/window_tables.h"

namespace morvo {
namespace {

using pc::Script;
using testing::TempFolder;

constexpr int default_sessions = 1500;
constexpr unsigned default_seed = 1;
constexpr int min_steps = 20;
constexpr int max_steps = 260;
constexpr long polls_after_script = 300;
constexpr int file_menu_number = 1;
constexpr int save_item_number = 2;
constexpr int exit_item_number = 5;
constexpr int blank_white_on_black = 0x0720;

// Bytes a save may change (1-based); everything else stays as read.
constexpr int saved_positions[] = {22, 23, 24, 25, 27, 29, 38, 39, 40};
constexpr int cleared_position = 22;

long environment_number(const char* name, long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// --- Random sessions ---------------------------------------------------------

struct Target {
  int top, left, bottom, right;
};
// Where things are: the bar's titles, the pull-downs, the statistic dialog's
// field and button, the alert boxes, and anywhere at all.
constexpr Target targets[] = {
    {1, 2, 1, 16},    {2, 2, 9, 20},   {2, 8, 10, 24},  {11, 32, 11, 37},
    {11, 40, 11, 49}, {5, 28, 18, 52}, {9, 29, 13, 51}, {1, 1, 25, 80},
};

const std::vector<std::string>& plain_keys() {
  static const std::vector<std::string> keys = {
      pc::key_enter,
      pc::key_enter,
      pc::key_escape,
      pc::key_escape,
      pc::key_tab,
      pc::key_shift_tab,
      pc::key_backspace,
      pc::key_space,
      pc::key_up,
      pc::key_down,
      pc::key_left,
      pc::key_right,
      pc::key_home,
      pc::key_end,
      pc::key_page_up,
      pc::key_page_down,
      pc::key_delete,
      pc::key_ctrl_end,
      pc::key_function(1),
      pc::key_function(10),
      "1",
      "2",
      "3",
      "4",
      "5",
      "0",
      "9",
      ".",
      "-",
      "e",
      "f",
      "F",
      "o",
      "O",
      "s",
      "S",
      "v",
      "V",
      "a",
      "g",
      "t",
      "c",
      "w",
      "r",
      "x",
      "q",
      std::string(1, static_cast<char>(130)),
      std::string(1, static_cast<char>(0xC4)),
  };
  return keys;
}

constexpr const char* access_letters = "FOVSAXGDTCWRQ";

class SessionMaker {
 public:
  explicit SessionMaker(unsigned seed) : rng_(seed) {}

  Script make() {
    Script s;
    const int steps = pick(min_steps, max_steps);
    for (int n = 0; n < steps; ++n) add_step(s);
    settle(s);
    return s;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  bool chance(int percent) { return pick(1, 100) <= percent; }

  void aim(int& row, int& column) {
    const Target& t = targets[pick(0, static_cast<int>(std::size(targets)) - 1)];
    row = pick(t.top, t.bottom);
    column = pick(t.left, t.right);
  }

  void add_step(Script& s) {
    const int roll = pick(1, 100);
    int row = 0;
    int column = 0;
    if (roll <= 34) {
      s.key(plain_keys()[static_cast<std::size_t>(
          pick(0, static_cast<int>(plain_keys().size()) - 1))]);
    } else if (roll <= 40) {
      s.alt_key(access_letters[pick(0, 12)]);
    } else if (roll <= 44) {
      s.alt_tap();
    } else if (roll <= 47) {
      if (chance(50)) {
        s.alt_down();
      } else {
        s.alt_up();
      }
    } else if (roll <= 49) {
      s.insert();
    } else if (roll <= 60) {
      aim(row, column);
      s.move(row, column);
    } else if (roll <= 72) {
      aim(row, column);
      s.click(row, column);
    } else if (roll <= 78) {
      aim(row, column);
      s.press(row, column, chance(85) ? 1 : 2);
    } else if (roll <= 83) {
      aim(row, column);
      s.release(row, column);
    } else if (roll <= 90) {
      enter_number(s);
    } else if (roll <= 94) {
      s.alt_key(access_letters[1]).key(std::string(1, access_letters[pick(3, 11)]));
    } else if (roll <= 97) {
      s.alt_key('F').key("S");  // Save
    } else if (roll <= 98) {
      s.idle(pick(1, 40));
    } else if (chance(40)) {
      s.key(pc::key_ctrl_x);  // leaves the program at the desktop
    }
  }

  // A value typed into the statistic dialog's field and confirmed.
  void enter_number(Script& s) {
    s.key(pc::key_home).key(pc::key_ctrl_end);
    const int digits = pick(0, 6);
    for (int d = 0; d < digits; ++d) s.key(std::string(1, static_cast<char>('0' + pick(0, 9))));
    if (chance(15)) s.type(".5");
    s.key(pc::key_enter).key(pc::key_enter);
  }

  // Lets go of everything and backs out of menus and boxes, so most sessions
  // end at the desktop.
  static void settle(Script& s) {
    s.move(13, 70).buttons(0).alt_up().key(pc::key_escape).key(pc::key_escape);
  }

  std::mt19937 rng_;
};

// --- Checks after every poll -------------------------------------------------

class SaveWatch {
 public:
  SaveWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~SaveWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  SaveWatch(const SaveWatch&) = delete;
  SaveWatch& operator=(const SaveWatch&) = delete;

  bool watch(const std::filesystem::path& folder) {
    return fd_ >= 0 &&
           ::inotify_add_watch(fd_, folder.c_str(),
                               IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVE | IN_ATTRIB) >= 0;
  }
  // What happened in the folder since the last call.
  std::uint32_t take_events() {
    std::uint32_t mask = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        mask |= e->mask;
        at += sizeof(inotify_event) + e->len;
      }
    }
    return mask;
  }

 private:
  int fd_;
};

struct MonkeyFault {
  std::string what;
};

class Session {
 public:
  Session(const TempFolder& folder, SaveWatch& watch, std::string save)
      : folder_(folder), watch_(watch), original_(std::move(save)) {}

  void on_poll(pc::Machine& m) {
    ++polls_;
    check_tables();
    if (m.mouse.visibility != 0) fail("pointer hidden at a poll");
    if (!desktop_taken_) {
      desktop_ = testing::display_bytes();
      desktop_row1_ = desktop_.substr(0, pc::screen_columns * 2);
      desktop_taken_ = true;
    }
    check_desktop();
    check_save_file();
  }

  void check_end(const testing::EditorRun& run) {
    check_save_file();
    if (run.ended) {
      if (run.status != pc::exit_normal)
        fail("ended with status " + std::to_string(run.status) + ": " + run.report);
      if (taken_menu != file_menu_number || taken_item != exit_item_number)
        fail("ended without Exit being chosen");
      for (int r = 1; r <= pc::screen_rows; ++r)
        for (int c = 1; c <= pc::screen_columns; ++c)
          if ((pc::cell_attribute(r, c) << 8 | pc::cell_char(r, c)) != blank_white_on_black)
            fail("the screen is not cleared white on black after Exit");
    } else if (window_count == 0 && desktop_taken_ && !testing::screen_is(desktop_)) {
      // Everything was let go and backed out of: only an open menu loop or
      // a leftover may still show.
      if (testing::display_bytes().compare(0, desktop_row1_.size(), desktop_row1_) == 0)
        fail("the desktop did not come back: " +
             std::string(testing::screen_is(desktop_).message()));
    }
    for (const auto& e : std::filesystem::directory_iterator(folder_.path()))
      if (e.path().filename() != "SAVE.DAT")
        fail("a stray file appeared: " + e.path().filename().string());
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw MonkeyFault{what + " (at poll " + std::to_string(polls_) + ")"};
  }

  int saves() const { return saves_; }

 private:
  void check_tables() const {
    const ::testing::AssertionResult tables = testing::window_invariants_hold();
    if (!tables) fail(std::string("window tables: ") + tables.message());
  }

  // With no window open and the bar as on the desktop (no title
  // highlighted, no access letters shown, so no menu open) the screen must
  // be the desktop, cell for cell.
  void check_desktop() const {
    if (window_count != 0) return;
    const std::string now = testing::display_bytes();
    if (now.compare(0, desktop_row1_.size(), desktop_row1_) != 0) return;
    if (now != desktop_)
      fail("screen not given back: " + std::string(testing::screen_is(desktop_).message()));
  }

  void check_save_file() {
    const std::uint32_t events = watch_.take_events();
    if (events == 0) return;
    if (events & ~static_cast<std::uint32_t>(IN_MODIFY))
      fail("SAVE.DAT was created, removed, moved or changed in mode");
    if (taken_menu != file_menu_number || taken_item != save_item_number)
      fail("SAVE.DAT was written without Save being chosen");
    ++saves_;
    const std::string now = testing::file_bytes(folder_.path() / "SAVE.DAT");
    if (now.size() != original_.size()) fail("the save changed the file's length");
    std::string expected_frame = original_;
    std::string actual_frame = now;
    for (int p : saved_positions) {
      expected_frame[static_cast<std::size_t>(p - 1)] =
          actual_frame[static_cast<std::size_t>(p - 1)];
    }
    if (actual_frame != expected_frame) fail("the save changed bytes it does not own");
    if (now[cleared_position - 1] != '\0') fail("the save left byte 22 as it was");
  }

  const TempFolder& folder_;
  SaveWatch& watch_;
  std::string original_;
  std::string desktop_;
  std::string desktop_row1_;
  bool desktop_taken_ = false;
  long polls_ = 0;
  int saves_ = 0;
};

// A save file of 40 to 90 bytes; byte 22 never 0, so every save shows; the
// statistics sometimes beyond the dialogs' ranges.
std::string random_save(std::mt19937& rng) {
  std::string bytes(static_cast<std::size_t>(40 + rng() % 51), '\0');
  for (char& b : bytes) b = static_cast<char>(rng() % 256);
  bytes[cleared_position - 1] = static_cast<char>(1 + rng() % 255);
  if (rng() % 2) {
    for (int p : {25, 27, 29, 38, 39, 40})
      bytes[static_cast<std::size_t>(p - 1)] = static_cast<char>(rng() % 101);
  }
  return bytes;
}

TEST(Monkey, RandomSessionsKeepTablesScreenAndSaveFileSound) {
  const long sessions = environment_number("MORVO_MONKEY_SESSIONS", default_sessions);
  const auto base_seed =
      static_cast<unsigned>(environment_number("MORVO_MONKEY_SEED", default_seed));
  TempFolder folder;
  SaveWatch watch;
  ASSERT_TRUE(watch.watch(folder.path()));
  const std::filesystem::path file = folder.path() / "SAVE.DAT";

  long exits = 0;
  long saves = 0;
  long faults = 0;
  for (long n = 0; n < sessions; ++n) {
    const unsigned seed = base_seed + static_cast<unsigned>(n);
    std::mt19937 rng(seed);
    const std::string save = random_save(rng);
    std::filesystem::remove(file);
    folder.write("SAVE.DAT", save);
    watch.take_events();

    Session session(folder, watch, save);
    testing::EditorSetup setup{.folder = folder.path(),
                               .command_tail = rng() % 4 == 0 ? "mono" : "",
                               .exhausted_limit = polls_after_script};
    setup.on_poll = [&session](pc::Machine& m, pc::PollKind) { session.on_poll(m); };
    try {
      const testing::EditorRun run = testing::run_editor(setup, SessionMaker(seed).make());
      session.check_end(run);
      exits += run.ended ? 1 : 0;
    } catch (const MonkeyFault& fault) {
      ADD_FAILURE() << "session with seed " << seed << " (MORVO_MONKEY_SEED=" << seed
                    << " MORVO_MONKEY_SESSIONS=1 repeats it): " << fault.what;
      if (++faults >= 5) break;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "session with seed " << seed << " threw: " << e.what();
      if (++faults >= 5) break;
    }
    saves += session.saves();
  }
  // The streams must reach the commands, or the checks above prove little.
  EXPECT_GT(saves, sessions / 20) << "saves";
  EXPECT_GT(exits, sessions / 50) << "exits";
  RecordProperty("saves", static_cast<int>(saves));
  RecordProperty("exits", static_cast<int>(exits));
}

}  // namespace
}  // namespace morvo
