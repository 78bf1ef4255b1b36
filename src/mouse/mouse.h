// The mouse driver at interrupt 33h, and the register block with which every
// software interrupt is raised. Without a driver every mouse operation does
// nothing and the buttons read as released.
#pragma once

#include "console/text.h"

namespace morvo {

struct RegisterRecord {
  int16 ax = 0;
  int16 bx = 0;
  int16 cx = 0;
  int16 dx = 0;
  int16 bp = 0;
  int16 si = 0;
  int16 di = 0;
  int16 flags = 0;
};

// `in` and `out` may be the same record. A number outside 0-255 raises
// nothing and becomes -1.
void call_interrupt(int& number, const RegisterRecord& in, RegisterRecord& out);

extern int16 mouse_decided;
extern int16 mouse_present;

void mouse_call(int16& ax, int16& bx, int16& cx, int16& dx);
void mouse_reset();
void mouse_show();
void mouse_hide();
void mouse_poll(int16& row, int16& column, int16& left_down, int16& right_down);
void mouse_set_limits(int top, int left, int bottom, int right);

// Back to undecided, as at the start of a run.
void reset_mouse_module();

}  // namespace morvo
