/*
 * Runs the editor's main program in-process against a scripted PC and collects what it left
 * behind. run_program prepares a scratch folder and a machine, lets the script supply the input,
 * and gathers status, report, sounds, screen and save file when the program ends. Screen shots
 * copy the machine's display memory, either at the end or at a moment that shoot builds into the
 * script.
 */
#include "editor/program_run.h"

#include <fstream>
#include <iterator>

#include "editor/main_program.h"
#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/ending.h"
#include "support/scripted_pc.h"

namespace morvo::testing {
namespace {

constexpr int cell_bytes = 2;
// Polls to let pass before a shot, so that a loop that has just redrawn
// has also placed its cursor.
constexpr int settle_polls = 8;

// Rows and columns count from 1. With 80 columns, row 2 column 1 is at byte 160.
std::size_t cell_offset(int row, int column) {
  return static_cast<std::size_t>(((row - 1) * pc::screen_columns + (column - 1)) * cell_bytes);
}

}  // namespace

// Collects the raw codes first and converts them together, so the result can have more bytes than
// columns: a frame character takes several bytes in UTF-8.
std::string ScreenShot::text(int row, int first, int last) const {
  std::string raw;
  for (int c = first; c <= last; ++c) raw += static_cast<char>(cells[cell_offset(row, c)]);
  return pc::cp437_to_utf8(raw);
}

int ScreenShot::attribute(int row, int column) const {
  return cells[cell_offset(row, column) + 1];
}

bool ScreenShot::all_attributes(int top, int left, int bottom, int right, int attr) const {
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c)
      if (attribute(r, c) != attr) return false;
  return true;
}

ScreenShot take_screen_shot() {
  ScreenShot shot;
  for (int r = 1; r <= pc::screen_rows; ++r) {
    for (int c = 1; c <= pc::screen_columns; ++c) {
      shot.cells[cell_offset(r, c)] = pc::cell_char(r, c);
      shot.cells[cell_offset(r, c) + 1] = pc::cell_attribute(r, c);
    }
  }
  shot.cursor = pc::machine().cursor;
  shot.taken = true;
  return shot;
}

std::string save_on_disk() {
  const std::string name = pc::find_dos_name("SAVE.DAT");
  if (name.empty()) return "";
  std::ifstream in(pc::machine().dos.directory / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The step keeps a reference to the shot, so the shot must outlive the run and stays untaken until
// the script gets there.
pc::Script& shoot(pc::Script& script, ScreenShot& shot) {
  return script.idle(settle_polls).check([&shot](pc::Machine&) { shot = take_screen_shot(); });
}

ProgramRun run_program(const ProgramSetup& setup, const pc::Script& script) {
  TempFolder folder;
  if (setup.save) folder.write(setup.save_name, *setup.save);
  pc::MachineSetup machine_setup;
  machine_setup.mouse = setup.mouse;
  machine_setup.directory = folder.path();
  machine_setup.command_tail = setup.command_tail;
  ScriptedPc pc(script, machine_setup);

  ProgramRun run;
  // The program reports its end by throwing ProgramEnd. If main_program simply returned, the
  // status would stay -1; other exceptions pass through to the test.
  try {
    main_program();
  } catch (const pc::ProgramEnd& end) {
    run.status = end.status;
    run.report = end.report;
  }
  // Files the program still has open are closed before SAVE.DAT is read back below.
  pc::dos_close_all();
  run.sounds = pc::machine().sounds;
  run.final_screen = take_screen_shot();
  run.script_finished = pc.front_end().finished();
  const std::string on_disk = pc::find_dos_name("SAVE.DAT");
  if (!on_disk.empty()) run.save = folder.read(on_disk);
  return run;
}

}  // namespace morvo::testing
