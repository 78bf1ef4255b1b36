// The decoder over real terminals' sequences: bytes in, PC key strings out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/keys.h"
#include "pc/terminal_decoder.h"
#include "pc/terminal_keys.h"
#include "support/scripted_pc.h"

namespace morvo::pc {
namespace {

constexpr std::int64_t late = 1000;  // well past any pending deadline

// The key strings of the key presses among the events.
std::vector<std::string> keys_of(const std::vector<TermEvent>& events) {
  std::vector<std::string> keys;
  for (const TermEvent& e : events) {
    // Repeats count like presses, so a held key gives one string per repeat. Keys without a PC
    // equivalent yield an empty string and are left out.
    if (e.kind != TermEvent::Kind::key || e.action == KeyAction::release) continue;
    if (std::string k = pc_key_string(e); !k.empty()) keys.push_back(k);
  }
  return keys;
}

// Feeds the chunks one read each, then lets any pending prefix expire.
std::vector<TermEvent> decode(const std::vector<std::string>& chunks, bool kitty = false) {
  DecoderState state;
  // The flag changes how the same bytes are read: modifier parameter 9 counts as Alt in legacy
  // input but as Super, which is ignored, under the kitty protocol.
  state.kitty = kitty;
  std::vector<TermEvent> events;
  // The chunks all arrive at time 0, so no deadline can pass between them; only the final expiry
  // settles a prefix still open.
  for (const std::string& chunk : chunks) decode_bytes(state, chunk, 0, events);
  expire_pending(state, late, events);
  return events;
}

using testing::printable;

// The brackets keep the boundaries between keys: "a" and "b" give [a][b], which cannot be confused
// with one two-byte key string.
std::string join(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& k : keys) out += "[" + printable(k) + "]";
  return out;
}

// One table row: the bytes sent, the key strings expected in order, and a name used only in
// failure messages. The bytes come from plain literals, which end at the first zero byte, so a
// case cannot contain one.
struct KeyCase {
  const char* terminal;
  std::string bytes;
  std::vector<std::string> keys;
};

// Takes an int so that codes above 127, such as 196, can be written as they stand whether or not
// char is signed.
std::string ch(int code) {
  return std::string(1, static_cast<char>(code));
}

// A modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4, so 1;5F is Ctrl+End and 1;3A is
// Alt+Up. Some literals are cut in two because a hex escape swallows the hex digits after it: an f
// directly behind \x1b would become part of the number. The split test runs over this table too,
// so a new row is also tried in pieces.
const std::vector<KeyCase> legacy_cases = {
    {"all: printable", "a", {"a"}},
    {"all: UTF-8 to code page 437", "\xc3\xa9\xe2\x94\x80", {ch(130), ch(196)}},
    {"all: character outside code page 437",
     "\xe2\x82\xac"
     "b",
     {"b"}},
    {"all: glyphs of control codes are no control keys",
     "\xe2\x99\xaa\xe2\x97\x98\xe2\x97\x8b"
     "c",
     {"c"}},
    {"all: Enter", "\r", {key_enter}},
    {"all: Tab", "\t", {key_tab}},
    {"VTE, kitty: Backspace DEL", "\x7f", {key_backspace}},
    {"xterm: Backspace BS", "\b", {key_backspace}},
    {"all: Ctrl+X", "\x18", {key_ctrl_x}},
    {"xterm normal: arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {key_up, key_down, key_right, key_left}},
    {"xterm application: arrows",
     "\x1bOA\x1bOB\x1bOC\x1bOD",
     {key_up, key_down, key_right, key_left}},
    {"xterm: Home End", "\x1b[H\x1b[F", {key_home, key_end}},
    {"xterm application: Home End", "\x1bOH\x1bOF", {key_home, key_end}},
    {"VT220, tmux, Linux: Home End", "\x1b[1~\x1b[4~", {key_home, key_end}},
    {"rxvt: Home End", "\x1b[7~\x1b[8~", {key_home, key_end}},
    {"all: Ins Del PgUp PgDn",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {key_insert, key_delete, key_page_up, key_page_down}},
    {"xterm: F1-F4 SS3",
     "\x1bOP\x1bOQ\x1bOR\x1bOS",
     {key_function(1), key_function(2), key_function(3), key_function(4)}},
    {"PuTTY, rxvt: F1-F4",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
     {key_function(1), key_function(2), key_function(3), key_function(4)}},
    {"Linux: F1, F5", "\x1b[[A\x1b[[E", {key_function(1), key_function(5)}},
    {"all: F5 F9 F11 F12",
     "\x1b[15~\x1b[20~\x1b[23~\x1b[24~",
     {key_function(5), key_function(9), key_function(11), key_function(12)}},
    {"xterm: Shift+Tab", "\x1b[Z", {key_shift_tab}},
    {"Linux: Shift+Tab", "\x1b\t", {key_shift_tab}},
    {"xterm: Ctrl+End", "\x1b[1;5F", {key_ctrl_end}},
    {"rxvt: Ctrl+End", "\x1b[8^", {key_ctrl_end}},
    {"rxvt: Shift+Home", "\x1b[7$", {key_home}},
    {"all: Alt+letter",
     "\x1b"
     "f\x1b"
     "F",
     {alt_key('F'), alt_key('F')}},
    {"all: Alt+digit, -, =",
     "\x1b"
     "1\x1b"
     "0\x1b-\x1b=",
     {scan_key(120), scan_key(129), scan_key(130), scan_key(131)}},
    {"xterm: Alt+Up", "\x1b[1;3A", {scan_key(152)}},
    {"iTerm2: Alt+Up as ESC CSI", "\x1b\x1b[A", {scan_key(152)}},
    {"iTerm2: Meta bit as Alt", "\x1b[1;9B", {scan_key(160)}},
    {"xterm: Shift/Ctrl/Alt+F1",
     "\x1b[1;2P\x1b[1;5P\x1b[1;3P",
     {scan_key(84), scan_key(94), scan_key(104)}},
    {"konsole: Shift+F1 in SS3", "\x1bO2P", {scan_key(84)}},
    {"xterm: Shift+F5, Alt+F10", "\x1b[15;2~\x1b[21;3~", {scan_key(88), scan_key(113)}},
    {"rxvt: Shift+F3", "\x1b[25~", {scan_key(86)}},
    {"rxvt: Ctrl+Left in SS3", "\x1bOd", {scan_key(115)}},
    {"xterm modifyOtherKeys: Ctrl+Enter, Shift+Tab",
     "\x1b[27;5;13~\x1b[27;2;9~",
     {ch(10), key_shift_tab}},
    {"tmux extended keys csi-u: Ctrl+Enter", "\x1b[13;5u", {ch(10)}},
    {"all: Ctrl+Enter as LF", "\n", {ch(10)}},
    {"all: Alt+Enter, Alt+Backspace", "\x1b\r\x1b\x7f", {scan_key(28), scan_key(14)}},
};

TEST(TerminalDecoder, LegacySequencesGiveTheirKeys) {
  for (const KeyCase& c : legacy_cases)
    EXPECT_EQ(join(keys_of(decode({c.bytes}))), join(c.keys)) << c.terminal;
}

// A read from a terminal can end in the middle of a sequence, so DecoderState has to carry the
// unfinished part to the next call. Both byte by byte and cut in two at each inner position, the
// cases must give the same keys as in one piece.
TEST(TerminalDecoder, SplitReadsDecodeAsWhole) {
  for (const KeyCase& c : legacy_cases) {
    std::vector<std::string> bytes;
    for (char b : c.bytes) bytes.emplace_back(1, b);
    EXPECT_EQ(join(keys_of(decode(bytes))), join(c.keys)) << c.terminal << " byte by byte";
    // The cut runs from 1 to size - 1, so neither half is empty; a one-byte case has no cut to
    // try.
    for (std::size_t at = 1; at < c.bytes.size(); ++at)
      EXPECT_EQ(join(keys_of(decode({c.bytes.substr(0, at), c.bytes.substr(at)}))), join(c.keys))
          << c.terminal << " split at " << at;
  }
}

// A good key follows the bad bytes in these cases, and its arrival shows that the decoder has
// found its footing again. Dropping too much would lose that key, and dropping too little would
// add stray ones.
TEST(TerminalDecoder, MalformedInputIsDroppedWithoutDisturbingWhatFollows) {
  // E0 81 81 would spell 41h, the letter A, in three bytes and must not pass for it. After a
  // surrogate, C3 A9 still decodes to code 82h. A lead byte C3 followed by a plain letter loses
  // only the lead. An X10 mouse report takes exactly three bytes after its M, so the d behind it
  // is the first key.
  const std::vector<KeyCase> cases = {
      {"unknown CSI", "\x1b[99~x", {"x"}},
      {"unknown CSI final", "\x1b[5;7zx", {"x"}},
      {"unknown SS3", "\x1bOzq", {"q"}},
      {"overlong CSI", "\x1b[" + std::string(300, '1') + "~a", {"a"}},
      {"ESC inside a CSI starts afresh", "\x1b[1;5\x1b[A", {key_up}},
      {"DCS reply to ST", "\x1bP>|xterm(390)\x1b\\a", {"a"}},
      {"OSC reply to BEL",
       "\x1b]11;rgb:0000/0000/0000\x07"
       "b",
       {"b"}},
      {"invalid UTF-8 lead",
       "\xff"
       "a",
       {"a"}},
      {"broken UTF-8",
       "\xc3"
       "a",
       {"a"}},
      {"stray continuation",
       "\x80"
       "a",
       {"a"}},
      {"overlong UTF-8 for A",
       "\xe0\x81\x81"
       "a",
       {"a"}},
      {"UTF-8 surrogate", "\xed\xa0\x80\xc3\xa9", {"\x82"}},
      {"UTF-8 past U+10FFFF", "\xf4\x90\x80\x80\xf0\x9f\x98\x80z", {"z"}},
      {"focus report",
       "\x1b[I\x1b[O"
       "c",
       {"c"}},
      {"X10 mouse bytes are no keys",
       "\x1b[M\x20\xa1\x21"
       "d",
       {"d"}},
      {"keypad Begin has no PC key",
       "\x1b[1;5E"
       "e",
       {"e"}},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(join(keys_of(decode({c.bytes}))), join(c.keys)) << c.terminal;
}

TEST(TerminalDecoder, KittyProtocolEvents) {
  // The fields are key code, then modifiers with an event type after a colon, then text: 97;2;65
  // is the a key with Shift and the text A. Event 1 is a press, 2 a repeat and 3 a release, so the
  // case with all three gives two keys. Key code 97 with no further fields counts as a plain
  // press.
  const std::vector<KeyCase> cases = {
      {"text key with its text", "\x1b[97;;97u", {"a"}},
      {"shifted text key", "\x1b[97;2;65u", {"A"}},
      {"shifted key, alternate form", "\x1b[49:33;2u", {"!"}},
      {"Ctrl+letter", "\x1b[120;5u", {key_ctrl_x}},
      {"Alt+letter", "\x1b[102;3u", {alt_key('F')}},
      {"press, repeat, release", "\x1b[97u\x1b[97;1:2u\x1b[97;1:3u", {"a", "a"}},
      {"Escape Enter Tab Backspace",
       "\x1b[27u\x1b[13u\x1b[9u\x1b[127u",
       {key_escape, key_enter, key_tab, key_backspace}},
      {"legacy-shaped arrow release ignored", "\x1b[1;1:1A\x1b[1;1:3A", {key_up}},
      {"F3 in the ~ form", "\x1b[13~", {key_function(3)}},
      {"keypad digit and Enter", "\x1b[57399u\x1b[57414u", {"0", key_enter}},
      {"lock and modifier keys give no key", "\x1b[57358u\x1b[57441;2u\x1b[57443;3u", {}},
      {"Super is no Alt", "\x1b[1;9A", {key_up}},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(join(keys_of(decode({c.bytes}, true))), join(c.keys)) << c.terminal;
}

TEST(TerminalDecoder, KittyAltKeyEventsCarryTheModifierState) {
  // Here 57443 is the Alt key itself. The press carries 3 = 1 + Alt and the release 1, no
  // modifiers, so mods describes the state once the event has happened.
  const auto events = decode({"\x1b[57443;3u", "\x1b[57443;1:3u"}, true);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, TermKey::alt);
  EXPECT_TRUE(events[0].live_mods);
  EXPECT_EQ(events[0].mods, mod_alt);
  EXPECT_EQ(events[1].action, KeyAction::release);
  EXPECT_EQ(events[1].mods, 0);
}

TEST(TerminalDecoder, LoneEscapeWaitsForTheRestOfASequence) {
  DecoderState state;
  std::vector<TermEvent> events;
  decode_bytes(state, "\x1b", 100, events);
  // The wait counts from the arrival of the byte, here time 100. One millisecond before the
  // deadline nothing may come out; exactly at it the byte becomes Escape.
  EXPECT_EQ(decoder_deadline(state), 100 + escape_wait_ms);
  expire_pending(state, 100 + escape_wait_ms - 1, events);
  EXPECT_TRUE(events.empty()) << "too early";
  expire_pending(state, 100 + escape_wait_ms, events);
  EXPECT_EQ(join(keys_of(events)), join({key_escape})) << "late enough";
  // A deadline of -1 means that nothing is pending.
  EXPECT_EQ(decoder_deadline(state), -1);

  events.clear();
  // No expiry runs between the pieces here, so each ESC joins what follows it: [A makes it the Up
  // key, and x makes it Alt+X.
  decode_bytes(state, "\x1b", 200, events);
  decode_bytes(state, "[A", 205, events);
  decode_bytes(state, "\x1b", 300, events);
  decode_bytes(state, "x", 305, events);
  expire_pending(state, late, events);
  EXPECT_EQ(join(keys_of(events)), join({key_up, alt_key('X')})) << "followed quickly";
}

TEST(TerminalDecoder, PrefixesAloneAtTheDeadline) {
  // ESC followed by [, O, P or another ESC may begin a longer sequence or be an Alt key. At the
  // deadline the two-byte forms are settled as Alt keys, while a CSI that already has parameters,
  // or half a UTF-8 character, can no longer be a key and vanishes.
  const std::vector<KeyCase> cases = {
      {"ESC [ alone is Alt+[", "\x1b[", {scan_key(26)}},
      {"ESC O alone is Alt+O", "\x1bO", {alt_key('O')}},
      {"ESC P alone is Alt+P", "\x1bP", {alt_key('P')}},
      {"ESC ESC alone is Alt+Escape", "\x1b\x1b", {scan_key(1)}},
      {"unfinished CSI dropped", "\x1b[1;5", {}},
      {"unfinished UTF-8 dropped", "\xe2\x94", {}},
  };
  for (const KeyCase& c : cases)
    EXPECT_EQ(join(keys_of(decode({c.bytes}))), join(c.keys)) << c.terminal;
}

TEST(TerminalDecoder, MouseReports) {
  // In the first form M is a press and m a release; adding 32 to the button marks motion, and 65
  // is 64 for the wheel plus 1, hence the middle button with wheel set. The X10 form adds 32 to
  // each byte: 84h is 132 - 32 = column 100 and 3Ah is 58 - 32 = row 26. Its button byte 23h is 35
  // - 32 = 3, a release that does not name the button.
  const auto events = decode({"\x1b[<0;3;1M\x1b[<32;4;2M\x1b[<0;4;2m\x1b[<2;80;25M\x1b[<65;1;1M",
                              "\x1b[M\x20\x84\x3a", "\x1b[M\x23\x84\x3a"});
  ASSERT_EQ(events.size(), 7u);
  auto expect = [&](int i, int column, int row, int button, MouseAction action, bool wheel) {
    EXPECT_EQ(events[i].kind, TermEvent::Kind::mouse) << i;
    EXPECT_EQ(events[i].column, column) << i;
    EXPECT_EQ(events[i].row, row) << i;
    EXPECT_EQ(events[i].button, button) << i;
    EXPECT_EQ(events[i].mouse_action, action) << i;
    EXPECT_EQ(events[i].wheel, wheel) << i;
  };
  expect(0, 3, 1, mouse_report_left, MouseAction::press, false);
  expect(1, 4, 2, mouse_report_left, MouseAction::motion, false);
  expect(2, 4, 2, mouse_report_left, MouseAction::release, false);
  expect(3, 80, 25, mouse_report_right, MouseAction::press, false);
  expect(4, 1, 1, mouse_report_middle, MouseAction::press, true);
  expect(5, 100, 26, mouse_report_left, MouseAction::press, false);  // X10, bytes >= 0x80
  expect(6, 100, 26, mouse_report_none, MouseAction::release, false);
}

TEST(TerminalDecoder, QueryReplies) {
  // The three replies share the same beginning and differ in their ending: u carries the keyboard
  // flags, $y a mode number with its state, and c the device attributes. Exactly three events
  // means that no part leaked out as a key.
  const auto events = decode({"\x1b[?11u\x1b[?2026;2$y\x1b[?62;22c"});
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, TermEvent::Kind::kitty_flags);
  EXPECT_EQ(events[0].value, 11);
  EXPECT_EQ(events[1].kind, TermEvent::Kind::mode_report);
  EXPECT_EQ(events[1].mode, 2026);
  EXPECT_EQ(events[1].value, 2);
  EXPECT_EQ(events[2].kind, TermEvent::Kind::device_attributes);
}

TEST(TerminalDecoder, CursorReportOnlyWhileOneIsAwaited) {
  DecoderState state;
  std::vector<TermEvent> events;
  // These bytes can mean row 1, column 4 or F3 with modifier 4 = 1 + Shift 1 + Alt 2. With no
  // report awaited they are the key, and Alt decides its code: 103 + 3 = 106.
  decode_bytes(state, "\x1b[1;4R", 0, events);
  EXPECT_EQ(join(keys_of(events)), join({scan_key(106)})) << "Shift+Alt+F3";
  events.clear();
  // Set before the reply is decoded, since nothing in the bytes themselves tells a cursor report
  // from the key.
  state.cursor_report_pending = true;
  decode_bytes(state, "\x1b[1;4R", 0, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, TermEvent::Kind::cursor_report);
  EXPECT_EQ(events[0].row, 1);
  EXPECT_EQ(events[0].column, 4);
}

TEST(TerminalDecoder, LargeInputDecodesInOnePass) {
  std::string paste;
  // All the letters arrive in a single chunk. A decoder that copied or rescanned the remainder for
  // each key would slow down with the square of the length.
  for (int i = 0; i < 100000; ++i) paste += static_cast<char>('a' + i % 26);
  EXPECT_EQ(keys_of(decode({paste})).size(), 100000u);
}

}  // namespace
}  // namespace morvo::pc
