// A front-end that plays a script of input changes to the program, for tests.
//
// The script advances as the program polls, one step at a time. A step is
// applied at a poll and must be seen before the next one comes: a key when
// it has been read from the buffer, a shift change at the next shift-state
// read, a mouse change at the next mouse poll. A program that polls the
// keyboard, the shift state and the mouse in any order thus sees Alt go down
// alone before the key that follows, and a press apart from its release. A
// change the program never looks at counts as seen after a few polls.
//
// When the script is used up and the program goes on polling, the run fails
// with `ScriptExhausted`, naming what it was waiting for.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/front_end.h"
#include "pc/input_timeline.h"

namespace morvo::pc {

struct ScriptChange {
  enum class Kind { key, shift_down, shift_up, insert, mouse_move, mouse_buttons, check };
  Kind kind = Kind::key;
  std::string key;
  std::uint8_t bits = 0;
  int row = 0;
  int column = 0;
  std::uint16_t buttons = 0;
  std::function<void(Machine&)> check;
};

struct ScriptStep {
  std::vector<ScriptChange> changes;  // applied together in one poll
  int idle_polls = 0;                 // polls to let pass before the changes
  std::string label;                  // the last label names the place in messages
};

class Script {
 public:
  // One key string (see pc/keys.h), e.g. key(key_enter).
  Script& key(std::string key_string);
  // Each character of the text as its own key.
  Script& type(std::string_view text);
  Script& alt_down();
  Script& alt_up();
  Script& alt_tap();  // Alt down, then up, with no key between
  // Alt held while a letter or digit is pressed: Alt down, the Alt key
  // string, Alt up.
  Script& alt_key(char c);
  Script& insert();
  Script& shift_down(std::uint8_t bits);
  Script& shift_up(std::uint8_t bits);
  Script& move(int row, int column);
  Script& press(int row, int column, std::uint16_t buttons = 1);
  Script& release(int row, int column);
  Script& click(int row, int column);  // move, press, release
  Script& buttons(std::uint16_t buttons);
  // Everything in `other` applied in a single poll.
  Script& together(const Script& other);
  // Let n polls pass before the next step.
  Script& idle(int polls);
  // Runs `check` against the machine when the script reaches this point.
  Script& check(std::function<void(Machine&)> check);
  Script& label(std::string text);

  const std::vector<ScriptStep>& steps() const { return steps_; }

 private:
  Script& add(ScriptChange change);
  std::vector<ScriptStep> steps_;
  std::string pending_label_;
};

class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ScriptedFrontEnd : public FrontEnd {
 public:
  // Polls allowed after the last step before the run fails.
  static constexpr long default_exhausted_limit = 20000;
  // Polls after which an unseen change counts as seen.
  static constexpr int unseen_limit = timeline_unseen_limit;

  explicit ScriptedFrontEnd(Script script, long exhausted_limit = default_exhausted_limit);

  void poll(Machine& pc, PollKind kind) override;

  bool finished() const { return next_ >= script_.steps().size() && !waiting(); }
  std::size_t steps_done() const { return next_; }
  long polls() const { return polls_; }
  // Called on every poll after the script's own work, e.g. to check
  // invariants while the program runs.
  std::function<void(Machine&, PollKind)> on_poll;

 private:
  bool waiting() const { return timeline_waiting(timeline_); }
  void apply(Machine& pc, const ScriptStep& step);
  [[noreturn]] void fail_exhausted(const Machine& pc, PollKind kind) const;

  Script script_;
  long exhausted_limit_;
  std::size_t next_ = 0;
  long polls_ = 0;
  long polls_after_end_ = 0;
  int idle_left_ = -1;
  InputTimeline timeline_;
  std::string place_;
};

// The screen as text, one line per row, code page 437 shown as UTF-8.
std::string screen_picture(const Machine& pc);
// One row (1-based) as raw code page 437 bytes.
std::string screen_row(const Machine& pc, int row);
// One row's attributes as two hex digits a cell, background then foreground.
std::string attribute_row(const Machine& pc, int row);

}  // namespace morvo::pc
