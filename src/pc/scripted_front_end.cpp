/*
 * Plays a prepared list of steps into the machine, driven by the program's own polls. The Script
 * calls append steps in order; ScriptedFrontEnd then takes them one after another in poll, where
 * apply turns their changes into timeline changes that hold back the next step until they count as
 * seen. If the program goes on polling too long after the last step, the run ends with an
 * exception that names the place reached and shows the screen.
 */
#include "pc/scripted_front_end.h"

#include <cstdio>

#include "pc/cp437.h"
#include "pc/keys.h"

namespace morvo::pc {
namespace {

const char* poll_name(PollKind kind) {
  switch (kind) {
    case PollKind::keyboard:
      return "a key";
    case PollKind::shift_state:
      return "the shift state";
    case PollKind::mouse:
      return "the mouse";
  }
  return "input";
}

}  // namespace

Script& Script::add(ScriptChange change) {
  ScriptStep step;
  step.changes.push_back(std::move(change));
  // The label stays in force for later steps too, until label is called again.
  step.label = pending_label_;
  steps_.push_back(std::move(step));
  return *this;
}

Script& Script::key(std::string key_string) {
  ScriptChange c;
  c.kind = ScriptChange::Kind::key;
  c.key = std::move(key_string);
  return add(std::move(c));
}

Script& Script::type(std::string_view text) {
  for (char ch : text) key(std::string(1, ch));
  return *this;
}

Script& Script::shift_down(std::uint8_t bits) {
  ScriptChange c;
  c.kind = ScriptChange::Kind::shift_down;
  c.bits = bits;
  return add(std::move(c));
}

Script& Script::shift_up(std::uint8_t bits) {
  ScriptChange c;
  c.kind = ScriptChange::Kind::shift_up;
  c.bits = bits;
  return add(std::move(c));
}

Script& Script::alt_down() {
  return shift_down(shift_alt);
}
Script& Script::alt_up() {
  return shift_up(shift_alt);
}
Script& Script::alt_tap() {
  return alt_down().alt_up();
}
Script& Script::alt_key(char c) {
  // Three separate steps, so the program can see Alt alone before the key comes, and Alt is
  // released only after that.
  return alt_down().key(pc::alt_key(c)).alt_up();
}

Script& Script::insert() {
  ScriptChange c;
  c.kind = ScriptChange::Kind::insert;
  return add(std::move(c));
}

Script& Script::move(int row, int column) {
  ScriptChange c;
  c.kind = ScriptChange::Kind::mouse_move;
  c.row = row;
  c.column = column;
  return add(std::move(c));
}

Script& Script::buttons(std::uint16_t buttons) {
  ScriptChange c;
  c.kind = ScriptChange::Kind::mouse_buttons;
  c.buttons = buttons;
  return add(std::move(c));
}

Script& Script::press(int row, int column, std::uint16_t buttons_down) {
  // Moving and pressing are separate steps, so the pointer is in place before the buttons change.
  return move(row, column).buttons(buttons_down);
}

Script& Script::release(int row, int column) {
  return move(row, column).buttons(0);
}

Script& Script::click(int row, int column) {
  // The release needs no move, since the pointer is still where press put it.
  return press(row, column).buttons(0);
}

// Flattens the other script into a single step, whose changes are all applied within one poll. The
// other script's labels and idle counts are not carried over.
Script& Script::together(const Script& other) {
  ScriptStep step;
  step.label = pending_label_;
  for (const auto& s : other.steps())
    for (const auto& c : s.changes) step.changes.push_back(c);
  steps_.push_back(std::move(step));
  return *this;
}

Script& Script::idle(int polls) {
  ScriptStep step;
  // The step has no changes; it only uses up this many polls before the script goes on.
  step.idle_polls = polls;
  step.label = pending_label_;
  steps_.push_back(std::move(step));
  return *this;
}

Script& Script::check(std::function<void(Machine&)> fn) {
  ScriptChange c;
  c.kind = ScriptChange::Kind::check;
  c.check = std::move(fn);
  return add(std::move(c));
}

Script& Script::label(std::string text) {
  // Adds no step of its own, so it marks only what is appended after it.
  pending_label_ = std::move(text);
  return *this;
}

ScriptedFrontEnd::ScriptedFrontEnd(Script script, long exhausted_limit)
    : script_(std::move(script)), exhausted_limit_(exhausted_limit) {}

void ScriptedFrontEnd::apply(Machine& pc, const ScriptStep& step) {
  for (const auto& c : step.changes) {
    InputChange change;
    switch (c.kind) {
      case ScriptChange::Kind::check:
        c.check(pc);
        // Skips apply_change, so a check runs in its place among the changes but gives the program
        // nothing to see.
        continue;
      case ScriptChange::Kind::key:
        change.kind = InputChange::Kind::key;
        change.key = c.key;
        break;
      case ScriptChange::Kind::shift_down:
        change.kind = InputChange::Kind::shift_down;
        change.bits = c.bits;
        break;
      case ScriptChange::Kind::shift_up:
        change.kind = InputChange::Kind::shift_up;
        change.bits = c.bits;
        break;
      case ScriptChange::Kind::insert:
        change.kind = InputChange::Kind::insert;
        break;
      case ScriptChange::Kind::mouse_move:
        change.kind = InputChange::Kind::mouse_move;
        // Script cells are 1-based and timeline positions are points from 0: column 11 becomes x
        // 80.
        change.x = (c.column - 1) * points_per_cell;
        change.y = (c.row - 1) * points_per_cell;
        break;
      case ScriptChange::Kind::mouse_buttons:
        change.kind = InputChange::Kind::mouse_buttons;
        change.buttons = c.buttons;
        break;
    }
    apply_change(timeline_, change);
  }
  timeline_.polls_since_applied = 0;
}

void ScriptedFrontEnd::poll(Machine& pc, PollKind kind) {
  ++polls_;
  // A change applied at an earlier poll may be seen by this one.
  const bool seen_now = waiting() && observe_poll(timeline_, pc, kind);
  // When this poll is the one that sees an earlier change, nothing new is applied, or the
  // machine's answer would already show the next change instead.
  while (!seen_now && !waiting() && next_ < script_.steps().size()) {
    const ScriptStep& step = script_.steps()[next_];
    // A negative value means the step's idle count is not loaded yet. With idle(2), two polls
    // count down to 0 and stop there, and the third moves on to the next step.
    if (idle_left_ < 0) idle_left_ = step.idle_polls;
    if (idle_left_ > 0) {
      --idle_left_;
      break;
    }
    // Marks the count as unloaded, so that the next step brings its own.
    idle_left_ = -1;
    ++next_;
    if (!step.label.empty()) place_ = step.label;
    apply(pc, step);
    // This very poll may see what it just applied, except a key, which the
    // machine takes from the buffer after the poll.
    settle_applied(timeline_, kind);
    // At most one step with changes is taken per poll; a step without changes lets the loop go
    // straight on.
    if (!step.changes.empty()) break;
  }
  // The increment stands last, so polls count only once the steps are used up and no change is
  // waiting. With a limit of 100, the 101st such poll throws.
  if (!waiting() && next_ >= script_.steps().size() && idle_left_ < 0 &&
      ++polls_after_end_ > exhausted_limit_)
    fail_exhausted(pc, kind);
  // Runs after any step was applied, so the hook sees the state from which the machine will
  // answer.
  if (on_poll) on_poll(pc, kind);
}

void ScriptedFrontEnd::fail_exhausted(const Machine& pc, PollKind kind) const {
  // next_ has been moved past each step taken, so it is also the number of steps played.
  std::string message = "script used up after " + std::to_string(next_) + " steps";
  if (!place_.empty()) message += " (last label: " + place_ + ")";
  message += "; the program is still polling ";
  message += poll_name(kind);
  message += ". Screen:\n" + screen_picture(pc);
  throw ScriptExhausted(message);
}

// Rows count from 1. The result is raw code page 437 bytes, one per cell, which screen_picture
// converts to UTF-8.
std::string screen_row(const Machine& pc, int row) {
  std::string out;
  for (int c = 0; c < screen_columns; ++c)
    out += static_cast<char>(pc.display[((row - 1) * screen_columns + c) * 2]);
  return out;
}

std::string screen_picture(const Machine& pc) {
  std::string out;
  for (int r = 1; r <= screen_rows; ++r) out += cp437_to_utf8(screen_row(pc, r)) + "\n";
  return out;
}

// Gives two hex digits per cell, 160 characters for 80 columns, so the cell in 0-based column c
// starts at character 2 * c.
std::string attribute_row(const Machine& pc, int row) {
  std::string out;
  // Two digits and the terminating zero.
  char buf[3];
  for (int c = 0; c < screen_columns; ++c) {
    std::snprintf(buf, sizeof buf, "%02X", pc.display[((row - 1) * screen_columns + c) * 2 + 1]);
    out += buf;
  }
  return out;
}

}  // namespace morvo::pc
