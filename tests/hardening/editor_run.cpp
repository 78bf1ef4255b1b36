/*
 * Plays a script against the editor's main program on a simulated PC and turns the exception that
 * stops it, a program end or a used-up script, into plain result fields.
 */
#include "hardening/editor_run.h"

#include <fstream>
#include <iterator>

#include "editor/main_program.h"
#include "pc/dos.h"
#include "pc/ending.h"
#include "support/scripted_pc.h"

namespace morvo::testing {

EditorRun run_editor(const EditorSetup& setup, const pc::Script& script) {
  pc::MachineSetup machine_setup;
  machine_setup.mouse = setup.mouse;
  machine_setup.directory = setup.folder;
  machine_setup.command_tail = setup.command_tail;
  ScriptedPc pc(script, machine_setup, setup.exhausted_limit);
  pc.front_end().on_poll = setup.on_poll;

  EditorRun run;
  try {
    main_program();
  } catch (const pc::ProgramEnd& end) {
    run.ended = true;
    run.status = end.status;
    run.report = end.report;
  } catch (const pc::ScriptExhausted& e) {
    run.script_exhausted = true;
    run.exhausted_at = e.what();
  }
  // Closes what the program left open before the caller looks at the folder; an exception of
  // another type skips this and goes on to the caller.
  pc::dos_close_all();
  run.script_finished = pc.front_end().finished();
  return run;
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace morvo::testing
