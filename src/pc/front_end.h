// The seam between the emulated PC and the world.
//
// A front-end is told whenever the program looks at its input (a key read, a
// shift-state read, a mouse poll) and may then update the machine's input
// state and show the display. The program's polling loops are the only clock:
// nothing runs behind its back.
#pragma once

#include <string_view>

#include "pc/machine.h"

namespace morvo::pc {

enum class PollKind { keyboard, shift_state, mouse };

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Called before the machine answers a poll of the given kind.
  virtual void poll(Machine& pc, PollKind kind) = 0;
  // Called after a bell or tone was added to `pc.sounds`.
  virtual void sound(Machine& /*pc*/, const Sound& /*sound*/) {}
  // The program has selected its text screen: the full-screen part of the
  // run begins (before this only plain messages are shown).
  virtual void text_screen_selected(Machine& /*pc*/) {}
};

}  // namespace morvo::pc
