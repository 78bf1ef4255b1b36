// Runs the whole editor on a scripted PC in a scratch folder and reports how
// the run ended, what it sounded and what it left in SAVE.DAT.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/scripted_front_end.h"

namespace morvo::testing {

struct ProgramSetup {
  std::optional<std::string> save;  // SAVE.DAT's bytes; none: no such file
  std::string save_name = "SAVE.DAT";
  std::string command_tail;
  pc::MouseSetup mouse = pc::MouseSetup::present;
};

// The display memory at one moment of a run.
struct ScreenShot {
  std::array<std::uint8_t, pc::display_bytes> cells{};
  pc::Cursor cursor;
  bool taken = false;

  // Columns first..last of a row as UTF-8 (1-based).
  std::string text(int row, int first = 1, int last = pc::screen_columns) const;
  int attribute(int row, int column) const;
  // True when every cell of the rectangle has this attribute.
  bool all_attributes(int top, int left, int bottom, int right, int attribute) const;
};

struct ProgramRun {
  int status = -1;
  std::string report;
  std::optional<std::string> save;  // SAVE.DAT's bytes after the run
  std::vector<pc::Sound> sounds;
  ScreenShot final_screen;
  bool script_finished = false;
};

ScreenShot take_screen_shot();
// SAVE.DAT's bytes in the running program's folder, "" when there is none.
std::string save_on_disk();
// Adds steps to the script that let the program settle for a few polls and
// then take a shot into `shot`.
pc::Script& shoot(pc::Script& script, ScreenShot& shot);

// Powers on a fresh PC in a new scratch folder holding the setup's save file,
// runs main_program to its end and collects the outcome. A script used up
// while the program still waits fails the test with ScriptExhausted.
ProgramRun run_program(const ProgramSetup& setup, const pc::Script& script);

// A 40-byte save with every byte distinct from what the editor writes, with
// the seven statistics set as given, followed by `tail` bytes.
struct SaveStats {
  int stamina = 80;
  int gold = 1234;
  int defense = 30;
  int stealth = 40;
  int chop = 50;
  int swing = 60;
  int thrust = 70;
};
std::string make_save(const SaveStats& stats = {}, const std::string& tail = "");

}  // namespace morvo::testing
