// Terminal input decoding: the bytes a terminal sends, as key, mouse and
// reply events.
//
// The decoder is resumable: its state is a plain record fed whatever bytes a
// read returned, so a sequence or a UTF-8 character split across reads is
// simply continued and nothing is scanned twice. It never reads the clock:
// it is told the time with each feed and says when it must be woken to judge
// a pending prefix (a lone ESC is the Escape key only once no sequence
// follows it in time). Sequences are consumed by their grammar (a CSI ends at
// its final byte, strings at their terminator); a sequence it does not know
// is dropped whole, never leaked as keys.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace morvo::pc {

// Time a lone ESC waits for the rest of a sequence.
constexpr std::int64_t escape_wait_ms = 50;

// Keys as the terminal names them, before they become PC key strings.
enum class TermKey : std::uint8_t {
  other,  // a key with no PC meaning (lock keys, F13 and up, ...)
  character,
  enter,
  tab,
  backspace,
  escape,
  up,
  down,
  left,
  right,
  home,
  end,
  page_up,
  page_down,
  insert,
  del,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  f11,
  f12,
  alt,  // the Alt key itself (kitty protocol only)
};

// Modifier bits as terminals count them (the modifier parameter minus 1).
constexpr std::uint8_t mod_shift = 1;
constexpr std::uint8_t mod_alt = 2;
constexpr std::uint8_t mod_ctrl = 4;

enum class KeyAction : std::uint8_t { press, repeat, release };
enum class MouseAction : std::uint8_t { press, release, motion };

// Mouse buttons as reports name them.
constexpr int mouse_report_left = 0;
constexpr int mouse_report_middle = 1;
constexpr int mouse_report_right = 2;
constexpr int mouse_report_none = 3;

struct TermEvent {
  enum class Kind : std::uint8_t {
    key,
    mouse,
    kitty_flags,
    device_attributes,
    mode_report,
    cursor_report,
  };
  Kind kind = Kind::key;
  // key
  TermKey key = TermKey::other;
  char32_t ch = 0;  // TermKey::character
  std::uint8_t mods = 0;
  KeyAction action = KeyAction::press;
  bool live_mods = false;  // mods tell the modifier keys' current state
  // mouse and cursor_report (1-based cell)
  int column = 0;
  int row = 0;
  int button = mouse_report_none;
  MouseAction mouse_action = MouseAction::press;
  bool wheel = false;
  // kitty_flags: the flags; mode_report: the mode and its setting
  int value = 0;
  int mode = 0;
};

enum class DecoderStage : std::uint8_t {
  ground,
  escape,         // ESC seen
  csi,            // ESC [ and parameters so far
  ss3,            // ESC O and its digits so far
  string,         // ESC ] / ESC P / ESC _ body
  string_escape,  // ESC inside a string body
  x10_mouse,      // CSI M and its raw bytes so far
  linux_fkey,     // ESC [ [ (Linux console F1-F5)
};

constexpr std::size_t csi_parameter_cap = 64;
constexpr std::size_t string_cap = 1024;

struct DecoderState {
  DecoderStage stage = DecoderStage::ground;
  bool alt = false;  // an ESC prefix applies to what follows
  std::array<char, csi_parameter_cap> parameters{};
  std::size_t parameter_length = 0;
  bool overflow = false;
  char intermediate = 0;
  char string_opener = 0;
  std::size_t string_length = 0;
  std::array<std::uint8_t, 3> mouse_bytes{};
  int mouse_count = 0;
  char32_t utf8_value = 0;
  int utf8_left = 0;
  std::uint8_t utf8_lead = 0;  // the first byte, which limits the second
  std::int64_t deadline_ms = -1;
  // Set once the kitty keyboard protocol is on: CSI key forms then carry the
  // live modifier state and parameter bit 8 is Super, not Meta.
  bool kitty = false;
  // Set while a cursor position report is awaited: CSI row;column R is then
  // the report, not F3.
  bool cursor_report_pending = false;
};

// Decodes one read's bytes at time now_ms, appending events.
void decode_bytes(DecoderState& state, std::string_view bytes, std::int64_t now_ms,
                  std::vector<TermEvent>& out);
// When the decoder must be woken to judge a pending prefix, or -1.
std::int64_t decoder_deadline(const DecoderState& state);
// Judges a pending prefix once its deadline has passed.
void expire_pending(DecoderState& state, std::int64_t now_ms, std::vector<TermEvent>& out);

}  // namespace morvo::pc
