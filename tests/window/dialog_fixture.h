// A fresh desktop per test whose input script is given by the test, with a
// mouse driver reset and its pointer shown as at the program's start.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menu/menu_tables.h"
#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/scripted_front_end.h"
#include "support/scripted_pc.h"
#include "window/dialog_loop.h"
#include "window_invariants.h"

namespace morvo::testing {

class DialogTest : public ::testing::Test {
 protected:
  // Powers a new PC on with the script; windows are opened afterwards.
  void begin(pc::Script script, pc::MouseSetup mouse = pc::MouseSetup::present) {
    pc_ = std::make_unique<ScriptedPc>(std::move(script), pc::MachineSetup{.mouse = mouse});
    start_window_manager();
    reset_menu_module();
    reset_dialog_module();
    deferred_checks().clear();
    pc_->front_end().on_poll = [](pc::Machine& m, pc::PollKind kind) {
      if (kind != pc::PollKind::keyboard) return;
      auto checks = std::move(deferred_checks());
      deferred_checks().clear();
      for (const auto& check : checks) check(m);
    };
  }
  // One call of the loop; the kind of its event.
  static int16 run(int focus_button_id, int focus_edit_field_id) {
    run_dialog(focus_button_id, focus_edit_field_id);
    return dialog_event(take_event);
  }
  std::string text(int row, int first, int last) const { return pc_->text(row, first, last); }
  static const pc::Cursor& cursor() { return pc::machine().cursor; }
  static bool pointer_shown() { return pc::machine().mouse.visibility == 0; }

 public:
  // Checks waiting for the loop's next key read, when a pass has drawn all
  // it draws before reading.
  static std::vector<std::function<void(pc::Machine&)>>& deferred_checks() {
    static std::vector<std::function<void(pc::Machine&)>> checks;
    return checks;
  }

 protected:
  std::unique_ptr<ScriptedPc> pc_;
};

// A check run at the dialog's next key read instead of at once.
inline std::function<void(pc::Machine&)> at_key_read(std::function<void(pc::Machine&)> check) {
  return [check](pc::Machine&) { DialogTest::deferred_checks().push_back(check); };
}

// Checks for Script::check, run while the dialog is in its loop.
inline std::function<void(pc::Machine&)> cursor_at(int row, int column) {
  return [row, column](pc::Machine& m) {
    EXPECT_TRUE(m.cursor.visible) << "cursor hidden, expected at " << row << "," << column;
    EXPECT_EQ(m.cursor.row, row);
    EXPECT_EQ(m.cursor.column, column);
  };
}
// The cells from (row, column) on show the text (UTF-8).
inline std::function<void(pc::Machine&)> screen_shows(int row, int column, std::string expected) {
  return [row, column, expected](pc::Machine& m) {
    const std::string cells = pc::cp437_to_utf8(
        pc::screen_row(m, row).substr(column - 1, pc::utf8_to_cp437(expected).size()));
    EXPECT_EQ(cells, expected) << "row " << row << ", column " << column;
  };
}

}  // namespace morvo::testing
