// The terminal input decoder after random garbage: once the pending prefix
// has been judged, a real key (or mouse report) is decoded as itself, in one
// read or split across several.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pc/keys.h"
#include "pc/terminal_decoder.h"
#include "pc/terminal_keys.h"

namespace morvo {
namespace {

using pc::TermEvent;

// A key as one terminal sends it, with the string pc_key_string must give for the decoded event;
// name serves only the failure messages.
struct RealKey {
  const char* name;
  std::string bytes;
  std::string key;  // the PC key string expected
};

const std::vector<RealKey>& real_keys() {
  // There are 16 entries and the test takes entry round % 16, so 4000 rounds try each one 250
  // times. The Alt+F literal is in two parts because f is a hex digit and would otherwise be read
  // into the \x1b escape.
  static const std::vector<RealKey> keys = {
      {"xterm Up", "\x1b[A", pc::key_up},
      {"application Down", "\x1bOB", pc::key_down},
      {"xterm F1", "\x1bOP", pc::key_function(1)},
      {"VT220 Delete", "\x1b[3~", pc::key_delete},
      {"xterm Ctrl+End", "\x1b[1;5F", pc::key_ctrl_end},
      {"rxvt Home", "\x1b[7~", pc::key_home},
      {"Linux F1", "\x1b[[A", pc::key_function(1)},
      {"Shift+Tab", "\x1b[Z", pc::key_shift_tab},
      {"Alt+F by prefix",
       "\x1b"
       "f",
       pc::alt_key('F')},
      {"kitty Alt+S", "\x1b[115;3u", pc::alt_key('S')},
      {"Backspace as DEL", "\x7f", pc::key_backspace},
      {"Enter", "\r", pc::key_enter},
      {"Ctrl+X", "\x18", pc::key_ctrl_x},
      {"letter", "q", "q"},
      {"e acute in UTF-8", "\xc3\xa9", std::string(1, static_cast<char>(130))},
      {"shade in UTF-8", "\xe2\x96\x91", std::string(1, static_cast<char>(176))},
  };
  return keys;
}

// Bytes that open, continue or break sequences, and plain noise.
std::string garbage(std::mt19937& rng) {
  // The multi-byte pieces are the first two bytes of longer UTF-8 characters, so the noise can
  // stop inside a character as well as inside an escape sequence.
  static const std::string pieces[] = {
      "\x1b", "[", "O",    "]",    "P",    "_",        "\\",       "\x07", "M",    "<",
      "?",    ";", ":",    "0",    "1",    "9",        "$",        "^",    "@",    "~",
      "u",    " ", "\x80", "\xbf", "\xc3", "\xe2\x96", "\xf0\x9f", "\xff", "\x00", "a",
  };
  std::uniform_int_distribution<int> length(0, 40);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::uniform_int_distribution<int> raw(0, 255);
  std::string out;
  for (int n = length(rng); n > 0; --n) {
    if (rng() % 4 == 0) {
      out += static_cast<char>(raw(rng));
    } else {
      out += pieces[pick(rng)];
    }
  }
  return out;
}

// Feeds the bytes in random short reads, 1 ms apart; returns the time after.
std::int64_t feed_split(pc::DecoderState& s, const std::string& bytes, std::int64_t now,
                        std::mt19937& rng, std::vector<TermEvent>& out) {
  std::uniform_int_distribution<std::size_t> length(1, 4);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = length(rng);
    // substr cuts the last read to what is left: 6 bytes taken as 4 and 4 arrive as 4 and 2, at
    // becomes 8 and the loop ends. The time returned is 1 ms past the last read.
    pc::decode_bytes(s, std::string_view(bytes).substr(at, n), now++, out);
    at += n;
  }
  return now;
}

// Lets the pending prefix's time run out.
std::int64_t pause(pc::DecoderState& s, std::int64_t now, std::vector<TermEvent>& out) {
  const std::int64_t deadline = pc::decoder_deadline(s);
  // A negative deadline means nothing is pending, so no time has to pass.
  if (deadline < 0) return now;
  pc::expire_pending(s, deadline, out);
  return deadline;
}

TEST(DecoderRecovery, ARealKeyAfterGarbageIsDecodedAsItself) {
  constexpr int rounds = 4000;
  std::mt19937 rng(20240607);
  for (int round = 0; round < rounds; ++round) {
    const RealKey& k = real_keys()[round % real_keys().size()];
    const std::string noise = garbage(rng);
    pc::DecoderState s;
    // The setting flips every 7 rounds, and 7 shares no factor with 16, so each key meets both
    // values: the first entry has it off in round 0 and on in round 64, where 64 / 7 is 9.
    s.kitty = (round / 7) % 2 == 1;
    std::vector<TermEvent> events;
    std::int64_t now = feed_split(s, noise, 1000, rng, events);
    now = pause(s, now, events);
    // Nothing may be pending here, or the key's first bytes could be taken as the rest of the
    // noise.
    ASSERT_EQ(pc::decoder_deadline(s), -1) << "round " << round;

    events.clear();
    if (round % 2 == 0) {
      pc::decode_bytes(s, k.bytes, now + 1, events);
    } else {
      now = feed_split(s, k.bytes, now + 1, rng, events);
    }
    ASSERT_EQ(events.size(), 1u) << k.name << " after garbage of round " << round;
    EXPECT_EQ(events[0].kind, TermEvent::Kind::key) << k.name;
    EXPECT_EQ(pc::pc_key_string(events[0]), k.key) << k.name << " in round " << round;
    EXPECT_EQ(pc::decoder_deadline(s), -1) << k.name << " left something pending";
  }
}

TEST(DecoderRecovery, AMouseReportAfterGarbageIsDecodedWhole) {
  constexpr int rounds = 1000;
  std::mt19937 rng(77);
  for (int round = 0; round < rounds; ++round) {
    pc::DecoderState s;
    std::vector<TermEvent> events;
    std::int64_t now = feed_split(s, garbage(rng), 1000, rng, events);
    now = pause(s, now, events);
    events.clear();
    // Both forms say left press at column 10, row 5. The second adds 32 to each value: 0x20 is
    // button 0, 0x2a is 42 for column 10, 0x25 is 37 for row 5. Even its 6 bytes exceed the
    // longest read of 4, so a report needs at least two reads.
    const std::string report = round % 2 ? "\x1b[<0;10;5M" : std::string("\x1b[M") + "\x20\x2a\x25";
    feed_split(s, report, now + 1, rng, events);
    ASSERT_EQ(events.size(), 1u) << "round " << round;
    EXPECT_EQ(events[0].kind, TermEvent::Kind::mouse);
    EXPECT_EQ(events[0].column, 10);
    EXPECT_EQ(events[0].row, 5);
    EXPECT_EQ(events[0].button, pc::mouse_report_left);
    EXPECT_EQ(events[0].mouse_action, pc::MouseAction::press);
  }
}

// An unfinished escape sequence is cut short by the ESC that starts the
// next one, without any pause.
TEST(DecoderRecovery, AnEscapeStartsAfreshInsideAnyUnfinishedSequence) {
  const char* unfinished[] = {"\x1b[1;5", "\x1b[<0;10", "\x1bO1", "\x1b]0;title",
                              "\x1bPq#",  "\x1b_Gi=1",  "\x1b[?", "\x1b[ "};
  for (const char* prefix : unfinished) {
    pc::DecoderState s;
    std::vector<TermEvent> events;
    // Prefix and key share one read and one time stamp, so no timeout can end the prefix.
    pc::decode_bytes(s, std::string(prefix) + "\x1b[B", 1000, events);
    ASSERT_FALSE(events.empty()) << "after " << prefix + 1;
    // Only the last event is compared, since the prefix may leave events of its own.
    EXPECT_EQ(pc::pc_key_string(events.back()), pc::key_down) << "after " << prefix + 1;
    EXPECT_EQ(pc::decoder_deadline(s), -1) << "after " << prefix + 1;
  }
}

}  // namespace
}  // namespace morvo
