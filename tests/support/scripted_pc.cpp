/*
 * Gives a test a scratch folder and a freshly reset machine, and turns screen cells and raw bytes
 * into readable text. A ScriptedPc owns the front-end and hands the machine a bare pointer to it,
 * while its row and text helpers read the machine through pc::machine(). Painting goes through the
 * console module, so the PC has to be set up first.
 */
#include "support/scripted_pc.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "console/console.h"
#include "mouse/mouse.h"
#include "pc/cp437.h"

namespace morvo::testing {

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  // The process id keeps parallel runs apart, the counter the folders within one run.
  path_ = std::filesystem::temp_directory_path() /
          ("morvo-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Owner rights are added back first, so a folder the test made read-only can still be removed;
  // errors land in ec because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string TempFolder::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

bool TempFolder::exists(const std::string& name) const {
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name));
}

ScriptedPc::ScriptedPc(pc::Script script, pc::MachineSetup setup, long exhausted_limit)
    : front_end_(std::make_unique<pc::ScriptedFrontEnd>(std::move(script), exhausted_limit)) {
  setup.front_end = front_end_.get();
  pc::reset_machine(setup);
  reset_console_module();
  reset_mouse_module();
}

std::string ScriptedPc::row(int r) const {
  return pc::cp437_to_utf8(pc::screen_row(pc::machine(), r));
}

std::string ScriptedPc::text(int r, int first, int last) const {
  // Cut while a cell is still one byte: columns 3 to 5 are substr(2, 3).
  return pc::cp437_to_utf8(pc::screen_row(pc::machine(), r).substr(first - 1, last - first + 1));
}

void paint_test_pattern() {
  for (int r = 1; r <= pc::screen_rows; ++r) {
    for (int c = 1; c <= pc::screen_columns; ++c) {
      set_color((r + c) % 16, r % 8);
      set_cursor(r, c);
      // Codes stay within 33 to 232, so no cell is a blank.
      print_text(char_of(33 + (r * 7 + c) % 200));
    }
  }
}

std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // The blank falls outside the range, so "A " reads A<32>.
    if (c >= 0x21 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      out += "<" + std::to_string(c) + ">";
    }
  }
  return out;
}

}  // namespace morvo::testing
