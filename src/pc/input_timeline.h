// The order in which input changes reach the program.
//
// A real keyboard and mouse change one thing at a time, and a PC program
// sees each change before the next: Alt goes down and a shift-state read
// finds it alone, then the key comes while Alt is held, then Alt goes up; a
// button press and its release are seen by different mouse polls. Front-ends
// keep their pending changes in a queue and hand them over through this
// timeline, one per poll, each only after the program has seen the previous:
// a key when it has been taken from the buffer, a shift change at the next
// shift-state read, a mouse change at the next mouse poll. A change the
// program never looks at counts as seen after a few polls.
#pragma once

#include <cstdint>
#include <string>

#include "pc/front_end.h"

namespace morvo::pc {

struct InputChange {
  enum class Kind { key, shift_down, shift_up, insert, mouse_move, mouse_buttons };
  Kind kind = Kind::key;
  std::string key;            // key
  std::uint8_t bits = 0;      // shift_down, shift_up
  int x = 0;                  // mouse_move, in points
  int y = 0;                  // mouse_move, in points
  std::uint16_t buttons = 0;  // mouse_buttons
};

struct InputTimeline {
  bool wait_key = false;
  bool wait_shift = false;
  bool wait_mouse = false;
  long polls_since_applied = 0;
};

// Polls after which an unseen change counts as seen.
constexpr int timeline_unseen_limit = 64;

// True while the last change applied has not been seen yet.
bool timeline_waiting(const InputTimeline& timeline);
// Called at the start of each poll: notes what this poll sees of the
// changes applied earlier. True when this very poll is the one that sees a
// shift or mouse change: the machine answers it after the poll, so the next
// change must wait for a later poll or the program would never see this one.
bool observe_poll(InputTimeline& timeline, const Machine& pc, PollKind kind);
// Hands one change to the machine and starts waiting for it to be seen.
void apply_change(InputTimeline& timeline, const InputChange& change);
// After changes were applied during a poll: the poll itself sees a shift or
// mouse change (the machine answers it afterwards), never a key, which the
// machine takes from the buffer after the poll.
void settle_applied(InputTimeline& timeline, PollKind kind);

}  // namespace morvo::pc
