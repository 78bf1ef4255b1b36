/*
 * Drives the mouse module against a simulated PC whose mouse driver can be present, absent, silent
 * or a bare IRET vector. A test powers on a machine, lets the module decide whether a mouse
 * exists, then compares its globals and poll results with the simulated driver's own state and
 * call count. The machine has to be set up before the module is used, because the decision depends
 * on the driver found there. The last test covers the general interrupt call instead.
 */
#include "mouse/mouse.h"

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "support/scripted_pc.h"

namespace morvo {
namespace {

// A fresh PC with the given driver, the mouse module undecided.
void power_on(pc::MouseSetup mouse) {
  pc::MachineSetup setup;
  setup.mouse = mouse;
  pc::reset_machine(setup);
  // The module keeps its decision in globals, so a test that skipped this would inherit the answer
  // of the one before.
  reset_mouse_module();
}

struct Poll {
  int16 row = 0;
  int16 column = 0;
  int16 left = 0;
  int16 right = 0;
};

Poll poll() {
  Poll p;
  mouse_poll(p.row, p.column, p.left, p.right);
  return p;
}

TEST(Mouse, DriverPresentIsDecidedByTheReset) {
  power_on(pc::MouseSetup::present);
  EXPECT_EQ(mouse_decided, 0);
  mouse_reset();
  EXPECT_EQ(mouse_decided, -1);
  EXPECT_EQ(mouse_present, -1);
  EXPECT_EQ(pc::machine().mouse.calls, 1);
  EXPECT_EQ(pc::machine().mouse.visibility, -1);
  mouse_show();
  EXPECT_EQ(pc::machine().mouse.visibility, 0);
  // Hides nest: from 0, two hides give -2 and one show gives -1, so the pointer is still hidden.
  mouse_hide();
  mouse_hide();
  mouse_show();
  EXPECT_EQ(pc::machine().mouse.visibility, -1);
}

TEST(Mouse, NoDriverMeansNoCallsAndReleasedButtons) {
  for (const auto setup : {pc::MouseSetup::absent, pc::MouseSetup::iret_vector}) {
    power_on(setup);
    mouse_reset();
    EXPECT_EQ(mouse_decided, -1);
    EXPECT_EQ(mouse_present, 0);
    mouse_show();
    mouse_hide();
    mouse_set_limits(3, 10, 20, 70);
    const Poll p = poll();
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.right, 0);
    EXPECT_EQ(pc::machine().mouse.calls, 0);
  }
}

TEST(Mouse, DriverAnsweringTheResetWithZeroIsAbsent) {
  power_on(pc::MouseSetup::silent);
  mouse_reset();
  EXPECT_EQ(mouse_present, 0);
  EXPECT_EQ(mouse_decided, -1);
  mouse_show();
  poll();
  // The single call is the reset itself; after its zero answer, show and poll no longer reach the
  // driver.
  EXPECT_EQ(pc::machine().mouse.calls, 1);
}

TEST(Mouse, AbsentMouseCallLeavesArgumentsAlone) {
  power_on(pc::MouseSetup::absent);
  int16 ax = 3, bx = 11, cx = 22, dx = 33;
  mouse_call(ax, bx, cx, dx);
  EXPECT_EQ(ax, 3);
  EXPECT_EQ(bx, 11);
  EXPECT_EQ(cx, 22);
  EXPECT_EQ(dx, 33);
}

TEST(Mouse, PollGivesCellsAndButtons) {
  power_on(pc::MouseSetup::present);
  mouse_reset();
  struct Case {
    int x, y;
    std::uint16_t buttons;
    Poll expected;
  };
  // Cells are 8 by 8 points and count from 1: x 639 gives 639 / 8 + 1 = 80, y 199 gives 24 + 1 =
  // 25. Button bit 0 is left and bit 1 right, each reported as -1 when down.
  const Case cases[] = {
      {0, 0, 0, {1, 1, 0, 0}},     {632, 192, 0, {25, 80, 0, 0}}, {639, 199, 1, {25, 80, -1, 0}},
      {72, 16, 2, {3, 10, 0, -1}}, {79, 23, 3, {3, 10, -1, -1}},
  };
  for (const auto& c : cases) {
    pc::move_mouse_points(c.x, c.y);
    pc::set_mouse_buttons(c.buttons);
    const Poll p = poll();
    EXPECT_EQ(p.row, c.expected.row) << c.x << "," << c.y;
    EXPECT_EQ(p.column, c.expected.column) << c.x << "," << c.y;
    EXPECT_EQ(p.left, c.expected.left) << c.buttons;
    EXPECT_EQ(p.right, c.expected.right) << c.buttons;
  }
}

TEST(Mouse, LimitsConfineThePointer) {
  power_on(pc::MouseSetup::present);
  mouse_reset();
  // Arguments are top row, left column, bottom row, right column; column 10 becomes point (10 - 1)
  // * 8 = 72.
  mouse_set_limits(3, 10, 20, 70);
  const auto& driver = pc::machine().mouse;
  EXPECT_EQ(driver.min_x, 72);
  EXPECT_EQ(driver.max_x, 552);
  EXPECT_EQ(driver.min_y, 16);
  EXPECT_EQ(driver.max_y, 152);
  pc::move_mouse_cell(1, 1);
  Poll p = poll();
  EXPECT_EQ(p.row, 3);
  EXPECT_EQ(p.column, 10);
  pc::move_mouse_cell(25, 80);
  p = poll();
  EXPECT_EQ(p.row, 20);
  EXPECT_EQ(p.column, 70);
}

TEST(Mouse, PollFollowsTheScriptedPointer) {
  pc::MachineSetup setup;
  setup.mouse = pc::MouseSetup::present;
  testing::ScriptedPc pc(pc::Script().press(5, 7).release(6, 8), setup);
  reset_mouse_module();
  mouse_reset();
  // The script advances as the program polls, so the test loops until the button changes rather
  // than counting polls.
  Poll p = poll();
  while (p.left == 0) p = poll();
  EXPECT_EQ(p.row, 5);
  EXPECT_EQ(p.column, 7);
  while (p.left != 0) p = poll();
  EXPECT_EQ(p.row, 6);
  EXPECT_EQ(p.column, 8);
}

TEST(Interrupts, CallInterruptCopiesAllRegistersAndRejectsBadNumbers) {
  power_on(pc::MouseSetup::absent);
  pc::machine().shift_state = pc::shift_alt | pc::shift_insert;
  RegisterRecord r;
  r.ax = 0x0200;
  r.bx = 0x1234;
  r.si = 7;
  r.flags = 0;
  int number = 0x16;
  // One record serves as input and output. Service 02h returns the shift state in the low byte,
  // Alt 08h plus Insert 80h, and leaves 02h in the high byte.
  call_interrupt(number, r, r);
  EXPECT_EQ(number, 0x16);
  EXPECT_EQ(r.ax, 0x0288);
  EXPECT_EQ(r.bx, 0x1234);
  EXPECT_EQ(r.si, 7);

  RegisterRecord out;
  out.ax = 99;
  // Numbers outside 0 to 255 come back as -1, and the output record stays untouched, as the
  // surviving 99 shows.
  for (int bad : {-1, 256, 1000}) {
    number = bad;
    call_interrupt(number, r, out);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(out.ax, 99);
  }
}

}  // namespace
}  // namespace morvo
