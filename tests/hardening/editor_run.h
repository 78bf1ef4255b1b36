// Runs the whole editor on a scripted PC in a given folder, with a hook on
// every poll, and reports how the run ended. Unlike the editor's own run
// helper it leaves the folder to the caller, so a test can prepare odd files
// (links, folders, devices) and change them while the editor runs.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "pc/machine.h"
#include "pc/scripted_front_end.h"

namespace morvo::testing {

struct EditorSetup {
  std::filesystem::path folder;
  std::string command_tail;
  pc::MouseSetup mouse = pc::MouseSetup::present;
  // Polls allowed once the script is used up; small for long random runs.
  long exhausted_limit = pc::ScriptedFrontEnd::default_exhausted_limit;
  std::function<void(pc::Machine&, pc::PollKind)> on_poll;
};

struct EditorRun {
  bool ended = false;  // through end_program
  int status = -1;
  std::string report;
  bool script_exhausted = false;  // the program still waited for input
  std::string exhausted_at;
  bool script_finished = false;
};

EditorRun run_editor(const EditorSetup& setup, const pc::Script& script);

// The bytes of a file, or "" when it cannot be read.
std::string file_bytes(const std::filesystem::path& path);

}  // namespace morvo::testing
