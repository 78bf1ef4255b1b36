/*
 * Paces input so that the program can see one change before the next arrives. apply_change hands a
 * change to the machine and raises the matching wait flags, observe_poll lowers them as later
 * polls look at that input, and timeline_waiting tells whether any is still up. All state is in
 * the InputTimeline the caller passes in.
 */
#include "pc/input_timeline.h"

namespace morvo::pc {

bool timeline_waiting(const InputTimeline& timeline) {
  return timeline.wait_key || timeline.wait_shift || timeline.wait_mouse;
}

bool observe_poll(InputTimeline& timeline, const Machine& pc, PollKind kind) {
  bool seen_now = false;
  // An empty buffer means the key was taken before this poll, whatever its kind, so seen_now stays
  // false and the next change need not wait.
  if (timeline.wait_key && pc.key_buffer.empty()) timeline.wait_key = false;
  if (timeline.wait_shift && kind == PollKind::shift_state) {
    timeline.wait_shift = false;
    seen_now = true;
  }
  if (timeline.wait_mouse && kind == PollKind::mouse) {
    timeline.wait_mouse = false;
    seen_now = true;
  }
  // With a limit of 64, the 65th poll that still finds a flag up clears all three.
  if (timeline_waiting(timeline) && ++timeline.polls_since_applied > timeline_unseen_limit)
    timeline.wait_key = timeline.wait_shift = timeline.wait_mouse = false;
  return seen_now;
}

void apply_change(InputTimeline& timeline, const InputChange& change) {
  switch (change.kind) {
    case InputChange::Kind::key:
      push_key(change.key);
      timeline.wait_key = true;
      break;
    case InputChange::Kind::shift_down:
      set_shift_bits(change.bits, true);
      timeline.wait_shift = true;
      break;
    case InputChange::Kind::shift_up:
      set_shift_bits(change.bits, false);
      timeline.wait_shift = true;
      break;
    case InputChange::Kind::insert:
      press_insert();
      timeline.wait_key = true;
      timeline.wait_shift = true;
      break;
    case InputChange::Kind::mouse_move:
      move_mouse_points(change.x, change.y);
      timeline.wait_mouse = true;
      break;
    case InputChange::Kind::mouse_buttons:
      set_mouse_buttons(change.buttons);
      timeline.wait_mouse = true;
      break;
  }
  timeline.polls_since_applied = 0;
}

void settle_applied(InputTimeline& timeline, PollKind kind) {
  if (kind == PollKind::shift_state) timeline.wait_shift = false;
  if (kind == PollKind::mouse) timeline.wait_mouse = false;
}

}  // namespace morvo::pc
