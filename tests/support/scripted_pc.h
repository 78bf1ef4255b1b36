// Test support: a fresh emulated PC driven by a script, in a scratch folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "pc/keys.h"
#include "pc/machine.h"
#include "pc/scripted_front_end.h"

namespace morvo::testing {

// A scratch folder removed again at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

// Powers the PC on with a scripted front-end, the console and the mouse
// module reset.
// Keep the object alive while the program runs.
class ScriptedPc {
 public:
  explicit ScriptedPc(pc::Script script = {}, pc::MachineSetup setup = {},
                      long exhausted_limit = pc::ScriptedFrontEnd::default_exhausted_limit);
  pc::ScriptedFrontEnd& front_end() { return *front_end_; }
  pc::Machine& machine() { return pc::machine(); }
  // Row text as UTF-8 (1-based row).
  std::string row(int r) const;
  // Columns first..last of a row as UTF-8.
  std::string text(int r, int first, int last) const;
  std::string attributes(int r) const { return pc::attribute_row(pc::machine(), r); }
  int attribute(int r, int c) const { return pc::cell_attribute(r, c); }
  std::string picture() const { return pc::screen_picture(pc::machine()); }

 private:
  std::unique_ptr<pc::ScriptedFrontEnd> front_end_;
};

// Paints every cell with its own character and attribute, so that a
// misplaced copy of any cell shows.
void paint_test_pattern();

// Bytes as text for failure messages: printable ASCII as is, others as <n>.
std::string printable(const std::string& bytes);

}  // namespace morvo::testing
