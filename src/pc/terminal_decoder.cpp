/*
 * Turns the raw bytes of a terminal's input into key, mouse and reply events, appended to the
 * caller's vector. Bytes go one at a time through feed_byte, which picks a feed function by the
 * stage held in DecoderState; at a final byte the dispatch functions parse the collected
 * parameters and look the key up in a table. Everything that must outlive a read, such as a
 * half-read character or an ESC prefix, sits in that state. After decode_bytes the caller asks
 * decoder_deadline when to come back, then calls expire_pending, which settles a prefix that
 * nothing followed.
 */
#include "pc/terminal_decoder.h"

#include <algorithm>
#include <string>

namespace morvo::pc {
namespace {

constexpr std::uint8_t byte_escape = 0x1B;
constexpr std::uint8_t byte_bell = 0x07;
constexpr std::uint8_t byte_delete = 0x7F;
constexpr std::uint8_t mod_meta = 8;  // legacy Meta; Super under the kitty protocol
constexpr int event_repeat = 2;
constexpr int event_release = 3;
constexpr int x10_offset = 32;

// One parameter field of a CSI sequence with its colon-separated parts; an
// empty part is -1.
constexpr int max_parts = 4;
// Bounds the array below; parse_parameters stops raising its count here, so an index under count
// is valid.
constexpr int max_fields = 4;
struct Field {
  std::array<int, max_parts> part{-1, -1, -1, -1};
  int count = 0;
};
struct Parameters {
  char marker = 0;  // private marker < = > ?
  std::array<Field, max_fields> field{};
  // Number of fields begun, not of fields with a value: ";5" gives 2, with the first field's parts
  // left at -1.
  int count = 0;
  // Code points of a kitty text field (the third field).
  std::array<char32_t, 8> text{};
  int text_count = 0;
};

// Gives the fallback both for a field that was not sent and for one sent empty. The part index is
// not checked, so callers must keep it below max_parts.
int part_or(const Parameters& p, int field, int part, int fallback) {
  if (field >= p.count) return fallback;
  const int v = p.field[field].part[part];
  return v < 0 ? fallback : v;
}

// Splits at ';' into fields and at ':' into parts. "97:65;2:1;65" gives field 0 the parts 97 and
// 65, field 1 the parts 2 and 1, and the text the one code point 65.
Parameters parse_parameters(const DecoderState& s) {
  Parameters p;
  std::size_t i = 0;
  if (s.parameter_length > 0 && s.parameters[0] >= '<' && s.parameters[0] <= '?')
    p.marker = s.parameters[i++];
  // With no digits or separators the count stays 0, so part_or answers each lookup with its
  // fallback.
  if (i == s.parameter_length) return p;
  p.count = 1;
  int part = 0;
  // An empty part starts from 0 instead of -1. The cap of 1 << 24 keeps the next multiplication by
  // ten inside an int, however many digits arrive.
  auto digit_into = [](int& v, char c) { v = std::min((v < 0 ? 0 : v) * 10 + (c - '0'), 1 << 24); };
  for (; i < s.parameter_length; ++i) {
    const char c = s.parameters[i];
    const int f = p.count - 1;
    if (c >= '0' && c <= '9') {
      if (f == 2) {  // kitty text: code points separated by colons
        // The count rises at the first digit, so an empty third field still means no text.
        if (p.text_count == 0) p.text_count = 1;
        int v = static_cast<int>(p.text[p.text_count - 1]);
        digit_into(v, c);
        p.text[p.text_count - 1] = static_cast<char32_t>(v);
      }
      // Parts past the fourth are ignored here, while the text above has its own, longer array.
      if (f < max_fields && part < max_parts) {
        digit_into(p.field[f].part[part], c);
        p.field[f].count = std::max(p.field[f].count, part + 1);
      }
    } else if (c == ':') {
      ++part;
      if (f == 2 && p.text_count > 0 && p.text_count < static_cast<int>(p.text.size()))
        p.text[p.text_count++] = 0;
    } else if (c == ';') {
      if (p.count < max_fields) ++p.count;
      part = 0;
    }
  }
  return p;
}

TermEvent key_event(TermKey key, std::uint8_t mods, char32_t ch = 0) {
  TermEvent e;
  e.kind = TermEvent::Kind::key;
  e.key = key;
  e.mods = mods;
  e.ch = ch;
  return e;
}

// The modifier parameter (1 + bits) with its event type, as key modifiers.
void apply_modifier_field(const DecoderState& s, const Parameters& p, int field, TermEvent& e) {
  // A missing field reads as 1, meaning no modifiers. For "6:3" the bits are 5, Shift and Ctrl,
  // and the event is a release.
  const int m = part_or(p, field, 0, 1);
  int bits = std::max(m - 1, 0);
  // Must come before the mask below, which drops the Meta bit: without the kitty protocol a
  // parameter of 9 (bits 8) has to become Alt first.
  if (bits & mod_meta) bits = s.kitty ? bits & ~mod_meta : bits | mod_alt;
  // ORed in, so that Alt from an ESC prefix and modifiers implied by the key table survive. The
  // mask removes bits with no counterpart here, such as the lock keys.
  e.mods |= static_cast<std::uint8_t>(bits & (mod_shift | mod_alt | mod_ctrl));
  const int event = part_or(p, field, 1, 1);
  e.action = event == event_release  ? KeyAction::release
             : event == event_repeat ? KeyAction::repeat
                                     : KeyAction::press;
  // Events that do not pass through here, such as plain characters, keep live_mods false, since
  // their bytes say nothing of the current modifier state.
  e.live_mods = s.kitty;
}

// CSI n ~ (and rxvt's ^ $ @ endings): the number names the key.
struct NumberedKey {
  int number;
  TermKey key;
  // Modifiers that the number itself implies; those from the modifier parameter are added to them
  // later.
  std::uint8_t mods;
};
constexpr NumberedKey numbered_keys[] = {
    {1, TermKey::home, 0},          // VT220, Linux console, tmux, screen
    {2, TermKey::insert, 0},        // all
    {3, TermKey::del, 0},           // all
    {4, TermKey::end, 0},           // VT220, Linux console, tmux, screen
    {5, TermKey::page_up, 0},       // all
    {6, TermKey::page_down, 0},     // all
    {7, TermKey::home, 0},          // rxvt
    {8, TermKey::end, 0},           // rxvt
    {11, TermKey::f1, 0},           // PuTTY, rxvt, old xterm
    {12, TermKey::f2, 0},           // PuTTY, rxvt, old xterm
    {13, TermKey::f3, 0},           // PuTTY, rxvt, kitty
    {14, TermKey::f4, 0},           // PuTTY, rxvt, old xterm
    {15, TermKey::f5, 0},           // all but the Linux console
    {17, TermKey::f6, 0},           // all
    {18, TermKey::f7, 0},           // all
    {19, TermKey::f8, 0},           // all
    {20, TermKey::f9, 0},           // all
    {21, TermKey::f10, 0},          // all
    {23, TermKey::f11, 0},          // all (rxvt and Linux: also Shift+F1)
    {24, TermKey::f12, 0},          // all (rxvt and Linux: also Shift+F2)
    {25, TermKey::f3, mod_shift},   // rxvt Shift+F3
    {26, TermKey::f4, mod_shift},   // rxvt Shift+F4
    {28, TermKey::f5, mod_shift},   // rxvt Shift+F5
    {29, TermKey::f6, mod_shift},   // rxvt Shift+F6
    {31, TermKey::f7, mod_shift},   // rxvt Shift+F7
    {32, TermKey::f8, mod_shift},   // rxvt Shift+F8
    {33, TermKey::f9, mod_shift},   // rxvt Shift+F9
    {34, TermKey::f10, mod_shift},  // rxvt Shift+F10
};

// CSI [1;m] letter and SS3 [m] letter.
struct LetteredKey {
  char final;
  TermKey key;
  std::uint8_t mods;
  // True for a letter that names a key after ESC O but not after CSI, where a bare M opens a mouse
  // report.
  bool ss3_only;
};
constexpr LetteredKey lettered_keys[] = {
    {'A', TermKey::up, 0, false},             // all (SS3 in application mode)
    {'B', TermKey::down, 0, false},           // all
    {'C', TermKey::right, 0, false},          // all
    {'D', TermKey::left, 0, false},           // all
    {'H', TermKey::home, 0, false},           // xterm family
    {'F', TermKey::end, 0, false},            // xterm family
    {'P', TermKey::f1, 0, false},             // xterm family (SS3; CSI 1;m with modifiers)
    {'Q', TermKey::f2, 0, false},             // xterm family
    {'R', TermKey::f3, 0, false},             // xterm family (never asked for a cursor report)
    {'S', TermKey::f4, 0, false},             // xterm family
    {'Z', TermKey::tab, mod_shift, false},    // Shift+Tab, all but the Linux console
    {'M', TermKey::enter, 0, true},           // keypad Enter, konsole Shift+Return
    {'a', TermKey::up, mod_shift, false},     // rxvt Shift (CSI), Ctrl (SS3)
    {'b', TermKey::down, mod_shift, false},   // rxvt
    {'c', TermKey::right, mod_shift, false},  // rxvt
    {'d', TermKey::left, mod_shift, false},   // rxvt
};

// kitty keyboard protocol functional key codes.
struct KittyKey {
  int code;
  TermKey key;
  char32_t ch;
};
// Searched before the range test in decode_code_point_key, so control codes such as 13 and keypad
// codes above 0xE000 find their key instead of becoming TermKey::other.
constexpr KittyKey kitty_keys[] = {
    {27, TermKey::escape, 0},
    {13, TermKey::enter, 0},
    {9, TermKey::tab, 0},
    {127, TermKey::backspace, 0},
    {8, TermKey::backspace, 0},
    {57399, TermKey::character, '0'},
    {57400, TermKey::character, '1'},
    {57401, TermKey::character, '2'},
    {57402, TermKey::character, '3'},
    {57403, TermKey::character, '4'},
    {57404, TermKey::character, '5'},
    {57405, TermKey::character, '6'},
    {57406, TermKey::character, '7'},
    {57407, TermKey::character, '8'},
    {57408, TermKey::character, '9'},
    {57409, TermKey::character, '.'},
    {57410, TermKey::character, '/'},
    {57411, TermKey::character, '*'},
    {57412, TermKey::character, '-'},
    {57413, TermKey::character, '+'},
    {57414, TermKey::enter, 0},
    {57415, TermKey::character, '='},
    {57416, TermKey::character, ','},
    {57417, TermKey::left, 0},
    {57418, TermKey::right, 0},
    {57419, TermKey::up, 0},
    {57420, TermKey::down, 0},
    {57421, TermKey::page_up, 0},
    {57422, TermKey::page_down, 0},
    {57423, TermKey::home, 0},
    {57424, TermKey::end, 0},
    {57425, TermKey::insert, 0},
    {57426, TermKey::del, 0},
    {57443, TermKey::alt, 0},
    {57449, TermKey::alt, 0},
};
constexpr char32_t first_private_use = 0xE000;

// ASCII letters are the ones that can be capitalised here; for other characters the Shift form has
// to come from the terminal.
bool is_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char32_t upper(char32_t c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// A key that the kitty protocol (or xterm's modifyOtherKeys) names by its
// code point: CSI code[:shifted[:base]] ; mods[:event] ; text u.
void decode_code_point_key(const DecoderState& s, const Parameters& p, int code, int mods_field,
                           std::uint8_t alt, std::vector<TermEvent>& out) {
  // Starts as a key without a meaning, so the early exit for unnamed codes can push it as it is.
  TermEvent e = key_event(TermKey::other, alt);
  apply_modifier_field(s, p, mods_field, e);
  const auto* known = std::find_if(std::begin(kitty_keys), std::end(kitty_keys),
                                   [&](const KittyKey& k) { return k.code == code; });
  if (known != std::end(kitty_keys)) {
    e.key = known->key;
    e.ch = known->ch;
    out.push_back(e);
    return;
  }
  if (code < 0x20 || static_cast<char32_t>(code) >= first_private_use) {
    out.push_back(e);  // no PC meaning, but its modifiers still count
    return;
  }
  e.key = TermKey::character;
  // With Alt or Ctrl held the key's own code matters, not the text it would type, so the text and
  // Shift handling below is skipped: "97;6u" stays 'a' with Ctrl and Shift.
  const bool chord = (e.mods & (mod_alt | mod_ctrl)) != 0;
  // Text takes precedence over the key code, and one key may yield several events, one for each
  // code point. A release types nothing, so it goes on to the code below.
  if (!chord && mods_field == 1 && p.text_count > 0 && e.action != KeyAction::release) {
    for (int i = 0; i < p.text_count; ++i) {
      if (p.text[i] < 0x20) continue;
      e.ch = p.text[i];
      // The text already has Shift worked in; leaving the bit set would apply it twice.
      e.mods &= static_cast<std::uint8_t>(~mod_shift);
      out.push_back(e);
    }
    return;
  }
  const int shifted = part_or(p, 0, 1, -1);
  e.ch = static_cast<char32_t>(code);
  // Shift is folded into the character: "97:65;2u" takes the 65 that was sent, while "97;2u"
  // capitalises the 'a' itself; both give 'A' without the Shift bit. If neither way applies, the
  // character stays as it was.
  if (!chord && (e.mods & mod_shift)) {
    if (shifted > 0) {
      e.ch = static_cast<char32_t>(shifted);
    } else if (is_letter(e.ch)) {
      e.ch = upper(e.ch);
    }
    e.mods &= static_cast<std::uint8_t>(~mod_shift);
  }
  out.push_back(e);
}

void decode_mouse_sgr(const Parameters& p, char final, std::vector<TermEvent>& out) {
  // Button, column and row are all needed; a shorter report is dropped.
  if (p.count < 3) return;
  const int b = part_or(p, 0, 0, 0);
  TermEvent e;
  e.kind = TermEvent::Kind::mouse;
  e.column = part_or(p, 1, 0, 1);
  e.row = part_or(p, 2, 0, 1);
  // The low two bits name the button, so 35 (32 + 3) is motion with no button held.
  e.button = b & 3;
  e.wheel = (b & 64) != 0 || (b & 128) != 0;
  // The final letter is tested first because it alone tells a release here; the button bits still
  // say which button was let go.
  e.mouse_action = final == 'm' ? MouseAction::release
                   : (b & 32)   ? MouseAction::motion
                                : MouseAction::press;
  out.push_back(e);
}

// The order of the tests matters: private markers are handled first, since the same final letters
// mean other things without them.
void dispatch_csi(const DecoderState& s, char final, std::vector<TermEvent>& out) {
  const Parameters p = parse_parameters(s);
  const std::uint8_t alt = s.alt ? mod_alt : 0;
  if (p.marker == '<') {
    if (final == 'M' || final == 'm') decode_mouse_sgr(p, final, out);
    return;
  }
  if (p.marker == '?') {
    TermEvent e;
    if (final == 'u') {
      e.kind = TermEvent::Kind::kitty_flags;
      e.value = part_or(p, 0, 0, 0);
    } else if (final == 'c') {
      e.kind = TermEvent::Kind::device_attributes;
    } else if (final == 'y' && s.intermediate == '$') {
      e.kind = TermEvent::Kind::mode_report;
      e.mode = part_or(p, 0, 0, 0);
      e.value = part_or(p, 1, 0, 0);
    } else {
      return;
    }
    out.push_back(e);
    return;
  }
  // What is left here must be a plain key form; other markers and intermediates belong to
  // sequences that name no key.
  if (p.marker != 0 || (s.intermediate != 0 && final != '$')) return;
  // "CSI 1;2R" can be Shift+F3 or row 1, column 2, and only the pending flag tells them apart. The
  // state is const here, so the flag stays set after a report.
  if (final == 'R' && s.cursor_report_pending && p.count == 2) {
    TermEvent e;
    e.kind = TermEvent::Kind::cursor_report;
    e.row = part_or(p, 0, 0, 0);
    e.column = part_or(p, 1, 0, 0);
    out.push_back(e);
    return;
  }
  if (final == 'u') {
    decode_code_point_key(s, p, part_or(p, 0, 0, 0), 1, alt, out);
    return;
  }
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    const int number = part_or(p, 0, 0, 0);
    if (number == 27 && final == '~' && p.count >= 3) {  // xterm modifyOtherKeys
      Parameters q = p;
      // In "27;5;105~" the third field is the key code, 'i' with Ctrl, but the parser has also
      // stored it as text. Clearing the count keeps it from being taken for typed text.
      q.text_count = 0;
      decode_code_point_key(s, q, part_or(p, 2, 0, 0), 1, alt, out);
      return;
    }
    const auto* k = std::find_if(std::begin(numbered_keys), std::end(numbered_keys),
                                 [&](const NumberedKey& n) { return n.number == number; });
    // An unknown or missing number gives no event, and the caller has already consumed the whole
    // sequence.
    if (k == std::end(numbered_keys)) return;
    TermEvent e = key_event(k->key, static_cast<std::uint8_t>(k->mods | alt));
    // The modifiers sit in the second field: "3;5~" is Del with bits 4, Ctrl.
    apply_modifier_field(s, p, 1, e);
    if (final == '^') e.mods |= mod_ctrl;              // rxvt Ctrl
    if (final == '$') e.mods |= mod_shift;             // rxvt Shift
    if (final == '@') e.mods |= mod_ctrl | mod_shift;  // rxvt Ctrl+Shift
    out.push_back(e);
    return;
  }
  const auto* k =
      std::find_if(std::begin(lettered_keys), std::end(lettered_keys),
                   [&](const LetteredKey& l) { return l.final == final && !l.ss3_only; });
  if (k == std::end(lettered_keys)) return;
  TermEvent e = key_event(k->key, static_cast<std::uint8_t>(k->mods | alt));
  // "CSI 1;3A" has bits 2 and gives Alt+Up; "CSI A" has no second field and gives a plain Up.
  apply_modifier_field(s, p, 1, e);
  out.push_back(e);
}

void dispatch_ss3(const DecoderState& s, char final, std::vector<TermEvent>& out) {
  const auto* k = std::find_if(std::begin(lettered_keys), std::end(lettered_keys),
                               [&](const LetteredKey& l) { return l.final == final; });
  if (k == std::end(lettered_keys)) return;
  std::uint8_t mods = k->mods;
  // Replaces the table's Shift, which is right for the CSI forms of these letters.
  if (final >= 'a' && final <= 'd') mods = mod_ctrl;  // rxvt Ctrl+arrow
  TermEvent e = key_event(k->key, static_cast<std::uint8_t>(mods | (s.alt ? mod_alt : 0)));
  if (s.parameter_length > 0) {  // konsole: ESC O m P
    const Parameters p = parse_parameters(s);
    Parameters q;
    // The digits of ESC O 5 P arrive as the first field; moving them to the second gives the
    // layout of CSI 1;5P, and so Ctrl+F1.
    q.count = 2;
    q.field[1] = p.field[0];
    apply_modifier_field(s, q, 1, e);
  }
  out.push_back(e);
}

// The three bytes hold button, column and row, each raised by 32: 0x20 0x2A 0x25 is a left press
// at column 10, row 5.
void emit_x10_mouse(const DecoderState& s, std::vector<TermEvent>& out) {
  const int b = s.mouse_bytes[0] - x10_offset;
  TermEvent e;
  e.kind = TermEvent::Kind::mouse;
  e.column = std::max(s.mouse_bytes[1] - x10_offset, 1);
  e.row = std::max(s.mouse_bytes[2] - x10_offset, 1);
  e.button = b & 3;
  e.wheel = (b & 64) != 0;
  // This form has no final letter to mark a release: button 3 without motion or wheel means one,
  // and which button it was is not known.
  e.mouse_action = (b & 32)                                      ? MouseAction::motion
                   : (e.button == mouse_report_none && !e.wheel) ? MouseAction::release
                                                                 : MouseAction::press;
  out.push_back(e);
}

// A byte 0x00-0x1F or 0x7F outside any sequence.
void emit_control(std::uint8_t b, bool alt, std::vector<TermEvent>& out) {
  const std::uint8_t a = alt ? mod_alt : 0;
  switch (b) {
    case '\r':
      out.push_back(key_event(TermKey::enter, a));
      return;
    case '\n':  // Ctrl+Enter, Ctrl+J
      out.push_back(key_event(TermKey::enter, a | mod_ctrl));
      return;
    case '\t':  // ESC TAB is the Linux console's Shift+Tab
      out.push_back(key_event(TermKey::tab, alt ? mod_shift : 0));
      return;
    case '\b':  // upstream xterm's Backspace
    case byte_delete:
      out.push_back(key_event(TermKey::backspace, a));
      return;
    case 0:
      out.push_back(key_event(TermKey::character, a | mod_ctrl, '2'));
      return;
    default:
      break;
  }
  // Maps 1 to 26 onto the letters, so 3 is Ctrl+C. Tab, Enter, Backspace and line feed fall in
  // this range too, but have returned above.
  if (b >= 1 && b <= 26) {
    out.push_back(key_event(TermKey::character, a | mod_ctrl, U'a' + (b - 1)));
  } else if (b >= 0x1C && b <= 0x1F) {
    out.push_back(key_event(TermKey::character, a | mod_ctrl, U"\\]^_"[b - 0x1C]));
  }
}

// Clears the prefix after use, so that Alt covers one character and not those after it.
void emit_character(DecoderState& s, char32_t c, std::vector<TermEvent>& out) {
  out.push_back(key_event(TermKey::character, s.alt ? mod_alt : 0, c));
  s.alt = false;
}

// Ends a sequence and its ESC prefix. A partly read UTF-8 character is not touched; expire_pending
// has to clear that itself.
void to_ground(DecoderState& s) {
  s.stage = DecoderStage::ground;
  s.alt = false;
  s.parameter_length = 0;
  s.overflow = false;
  s.intermediate = 0;
  s.string_length = 0;
  s.mouse_count = 0;
}

// Unlike to_ground it leaves alt alone, which lets ESC ESC [ A carry its Alt through to the arrow
// key.
void begin_sequence(DecoderState& s, DecoderStage stage) {
  s.stage = stage;
  s.parameter_length = 0;
  s.overflow = false;
  s.intermediate = 0;
  s.string_length = 0;
  s.mouse_count = 0;
}

// The second byte of a UTF-8 character after `lead`: overlong forms,
// surrogates and code points past U+10FFFF are not characters.
bool valid_second_byte(std::uint8_t lead, std::uint8_t b) {
  switch (lead) {
    case 0xE0:
      return b >= 0xA0;
    case 0xED:
      return b <= 0x9F;
    case 0xF0:
      return b >= 0x90;
    case 0xF4:
      return b <= 0x8F;
    default:
      return true;
  }
}

void feed_ground(DecoderState& s, std::uint8_t b, std::vector<TermEvent>& out) {
  if (s.utf8_left > 0) {
    // For ED A0 80, a surrogate, the A0 is refused here and the 80 then falls to the last branch
    // as a stray byte.
    if ((b & 0xC0) == 0x80 && s.utf8_lead != 0 && !valid_second_byte(s.utf8_lead, b)) {
      s.utf8_left = 0;  // not a character: dropped with this byte
      s.alt = false;
      return;
    }
    // The tighter range holds for the second byte alone, so the lead is forgotten once that byte
    // has passed.
    s.utf8_lead = 0;
    if ((b & 0xC0) == 0x80) {
      // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC. A pending
      // Alt waits until the last byte has come.
      s.utf8_value = (s.utf8_value << 6) | (b & 0x3F);
      if (--s.utf8_left == 0) emit_character(s, s.utf8_value, out);
      return;
    }
    s.utf8_left = 0;  // broken character: dropped, the byte starts afresh
  }
  if (b == byte_escape) {
    begin_sequence(s, DecoderStage::escape);
    s.alt = false;
  } else if (b < 0x20 || b == byte_delete) {
    emit_control(b, s.alt, out);
    s.alt = false;
  } else if (b < 0x80) {
    // ASCII and the lead bytes below are split so that C0, C1 and F5 upward, which cannot begin a
    // valid character, reach the last branch.
    emit_character(s, b, out);
  } else if (b >= 0xC2 && b <= 0xDF) {
    s.utf8_value = b & 0x1F;
    s.utf8_left = 1;
    s.utf8_lead = b;
  } else if (b >= 0xE0 && b <= 0xEF) {
    s.utf8_value = b & 0x0F;
    s.utf8_left = 2;
    s.utf8_lead = b;
  } else if (b >= 0xF0 && b <= 0xF4) {
    s.utf8_value = b & 0x07;
    s.utf8_left = 3;
    s.utf8_lead = b;
  } else {
    s.alt = false;  // stray continuation or invalid lead: dropped
  }
}

// Decides what the byte after ESC means. The openers switch stage and keep a pending Alt; anything
// else is a key pressed with Alt.
void feed_escape(DecoderState& s, std::uint8_t b, std::vector<TermEvent>& out) {
  switch (b) {
    case '[':
      begin_sequence(s, DecoderStage::csi);
      return;
    case 'O':
      begin_sequence(s, DecoderStage::ss3);
      return;
    case ']':
    case 'P':
    case '_':
      begin_sequence(s, DecoderStage::string);
      // Kept so that expire_pending can turn an opener with no body back into the Alt key it may
      // have been.
      s.string_opener = static_cast<char>(b);
      return;
    case byte_escape:
      if (s.alt) {  // ESC ESC ESC: Alt+Escape, then a new prefix
        out.push_back(key_event(TermKey::escape, mod_alt));
        s.alt = false;
      } else {
        s.alt = true;  // ESC ESC: Alt with what follows (iTerm2 Alt+arrow)
      }
      return;
    default:
      // The stage must be ground before the byte is passed on, as a UTF-8 lead byte waits there
      // for the rest of its character.
      s.stage = DecoderStage::ground;
      s.alt = true;
      feed_ground(s, b, out);
      return;
  }
}

// Returns false when the byte does not belong to the sequence and must be
// read afresh.
bool feed_csi(DecoderState& s, std::uint8_t b, std::vector<TermEvent>& out) {
  // The characters '<' to '?' are the highest parameter bytes, so one comparison finds a marker.
  // It decides whether '$' ends a key or comes before the final byte of a mode report.
  const bool private_marker = s.parameter_length > 0 && s.parameters[0] >= '<';
  if (b >= 0x30 && b <= 0x3F && s.intermediate == 0) {
    if (s.parameter_length < s.parameters.size()) {
      s.parameters[s.parameter_length++] = static_cast<char>(b);
    } else {
      // The bytes go on being consumed up to the final one, and the sequence is then dropped
      // rather than decoded from cut-off parameters.
      s.overflow = true;
    }
    return true;
  }
  if (b == '$' && !private_marker && s.intermediate == 0) {
    // rxvt ends Shift+key with '$'; elsewhere '$' is an intermediate.
    if (!s.overflow) dispatch_csi(s, '$', out);
    to_ground(s);
    return true;
  }
  if (b >= 0x20 && b <= 0x2F) {
    s.intermediate = static_cast<char>(b);
    return true;
  }
  if (b >= 0x40 && b <= 0x7E) {
    // Only a bare M opens the raw form; the SGR mouse form has its '<' parameters before the final
    // byte and goes to dispatch_csi.
    if (s.parameter_length == 0 && s.intermediate == 0 && b == 'M') {
      const bool alt = s.alt;
      begin_sequence(s, DecoderStage::x10_mouse);
      s.alt = alt;
      return true;
    }
    if (s.parameter_length == 0 && s.intermediate == 0 && b == '[') {
      s.stage = DecoderStage::linux_fkey;
      return true;
    }
    if (!s.overflow) dispatch_csi(s, static_cast<char>(b), out);
    to_ground(s);
    return true;
  }
  // A control or non-ASCII byte breaks the sequence off. Handing it back lets an ESC here begin
  // the next sequence instead of being lost.
  to_ground(s);
  return false;
}

bool feed_ss3(DecoderState& s, std::uint8_t b, std::vector<TermEvent>& out) {
  // Digits are stored as in a CSI, so that dispatch_ss3 can use the same parser.
  if (b >= '0' && b <= '9' && s.parameter_length < s.parameters.size()) {
    s.parameters[s.parameter_length++] = static_cast<char>(b);
    return true;
  }
  if (b >= 0x40 && b <= 0x7E) {
    dispatch_ss3(s, static_cast<char>(b), out);
    to_ground(s);
    return true;
  }
  to_ground(s);
  return false;
}

void feed_string(DecoderState& s, std::uint8_t b) {
  if (b == byte_bell) {
    to_ground(s);
  } else if (b == byte_escape) {
    // The ESC may be the first half of the terminator or the start of a new sequence; the next
    // byte decides.
    s.stage = DecoderStage::string_escape;
  } else if (++s.string_length > string_cap) {
    // Byte 1025 of the body ends the wait, so a string without a terminator cannot hold the
    // decoder for good. The body is counted, not kept.
    to_ground(s);
  }
}

void feed_byte(DecoderState& s, std::uint8_t b, std::vector<TermEvent>& out) {
  switch (s.stage) {
    case DecoderStage::ground:
      feed_ground(s, b, out);
      return;
    case DecoderStage::escape:
      feed_escape(s, b, out);
      return;
    case DecoderStage::csi:
      // A refused byte has already put the state back to ground, so it can be read there at once.
      if (!feed_csi(s, b, out)) feed_ground(s, b, out);
      return;
    case DecoderStage::ss3:
      if (!feed_ss3(s, b, out)) feed_ground(s, b, out);
      return;
    case DecoderStage::string:
      feed_string(s, b);
      return;
    case DecoderStage::string_escape:
      // Also drops an Alt that belonged to the string, so it does not pass to the sequence that
      // may begin here.
      to_ground(s);
      if (b == '\\') return;                    // ST ends the string
      begin_sequence(s, DecoderStage::escape);  // the ESC began something new
      feed_escape(s, b, out);
      return;
    case DecoderStage::x10_mouse:
      // Taken whatever its value: column 95 is sent as 0x7F, which in ground would be Backspace.
      s.mouse_bytes[s.mouse_count++] = b;
      if (s.mouse_count == 3) {
        emit_x10_mouse(s, out);
        to_ground(s);
      }
      return;
    case DecoderStage::linux_fkey:
      // Relies on f1 to f5 standing in order in TermKey: 'C' is two past f1, hence f3.
      if (b >= 'A' && b <= 'E')
        out.push_back(key_event(static_cast<TermKey>(static_cast<int>(TermKey::f1) + (b - 'A')),
                                s.alt ? mod_alt : 0));
      to_ground(s);
      return;
  }
}

// A half-read UTF-8 character counts too, although the stage is ground while it is being read.
bool pending(const DecoderState& s) {
  return s.stage != DecoderStage::ground || s.utf8_left > 0;
}

}  // namespace

void decode_bytes(DecoderState& state, std::string_view bytes, std::int64_t now_ms,
                  std::vector<TermEvent>& out) {
  for (const char c : bytes) feed_byte(state, static_cast<std::uint8_t>(c), out);
  // The wait restarts with each call that leaves something pending, so it runs from the latest
  // read, not from the ESC: a call at 1000 sets 1050.
  state.deadline_ms = pending(state) ? now_ms + escape_wait_ms : -1;
}

std::int64_t decoder_deadline(const DecoderState& state) {
  return pending(state) ? state.deadline_ms : -1;
}

void expire_pending(DecoderState& state, std::int64_t now_ms, std::vector<TermEvent>& out) {
  // An early or needless call changes nothing, so the caller may wake at will.
  if (!pending(state) || now_ms < state.deadline_ms) return;
  const std::uint8_t alt = state.alt ? mod_alt : 0;
  // With parameters or an intermediate present it was a real sequence cut short, not a key pressed
  // with Alt, and it gives no event.
  const bool bare = state.parameter_length == 0 && state.intermediate == 0;
  switch (state.stage) {
    case DecoderStage::escape:  // the Escape key itself
      // After ESC ESC the prefix is still set, so this gives Alt+Escape.
      out.push_back(key_event(TermKey::escape, alt));
      break;
    case DecoderStage::csi:  // ESC [ alone: Alt+[
      if (bare) out.push_back(key_event(TermKey::character, mod_alt, '['));
      break;
    case DecoderStage::ss3:  // ESC O alone: Alt+Shift+O
      if (bare) out.push_back(key_event(TermKey::character, mod_alt, 'O'));
      break;
    case DecoderStage::string:  // ESC ] / ESC P / ESC _ alone: Alt with the key
      // A body byte shows that it was a string, and its opener is then not reported as a key.
      if (state.string_length == 0)
        out.push_back(
            key_event(TermKey::character, mod_alt, static_cast<char32_t>(state.string_opener)));
      break;
    default:
      break;  // an unfinished sequence or character: dropped
  }
  // Must follow the switch, which still needs the stage, the lengths and the prefix that this
  // wipes.
  to_ground(state);
  // Otherwise pending would stay true for a character that is never finished.
  state.utf8_left = 0;
  state.deadline_ms = -1;
}

}  // namespace morvo::pc
