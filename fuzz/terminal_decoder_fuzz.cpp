// Fuzz target for the terminal input decoder and the key-string stage after
// it. Whatever bytes arrive, in whatever reads and at whatever times:
// - nothing crashes, hangs or goes undefined (the sanitizers watch);
// - the events do not depend on how the bytes were split into reads, as long
//   as no pending prefix is judged in between;
// - every key string is one a PC keyboard could give (0, 1 or 2 characters,
//   two only as character 0 and a scan code);
// - once a pending prefix has been judged the decoder is back at rest, and a
//   key typed then is decoded as itself.
//
// Input layout: byte 0 chooses the decoder's mode (bit 0: kitty protocol)
// and seeds the split pattern; the rest is the terminal's byte stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keys.h"
#include "pc/terminal_decoder.h"
#include "pc/terminal_keys.h"

namespace {

using morvo::pc::DecoderStage;
using morvo::pc::DecoderState;
using morvo::pc::TermEvent;

constexpr std::int64_t start_ms = 1000;
// Far below escape_wait_ms: a read boundary that judges nothing.
constexpr std::int64_t quick_gap_ms = 1;

[[noreturn]] void fail() {
  std::abort();
}

void require(bool condition) {
  if (!condition) fail();
}

bool same_event(const TermEvent& a, const TermEvent& b) {
  return a.kind == b.kind && a.key == b.key && a.ch == b.ch && a.mods == b.mods &&
         a.action == b.action && a.live_mods == b.live_mods && a.column == b.column &&
         a.row == b.row && a.button == b.button && a.mouse_action == b.mouse_action &&
         a.wheel == b.wheel && a.value == b.value && a.mode == b.mode;
}

bool same_events(const std::vector<TermEvent>& a, const std::vector<TermEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same_event(a[i], b[i])) return false;
  return true;
}

void check_key_strings(const std::vector<TermEvent>& events) {
  for (const TermEvent& e : events) {
    if (e.kind != TermEvent::Kind::key) continue;
    const std::string k = morvo::pc::pc_key_string(e);
    require(k.size() <= 2);
    if (k.size() == 2) require(k[0] == '\0');
    if (k.size() == 1) require(k[0] != '\0');
  }
}

DecoderState fresh_state(bool kitty) {
  DecoderState s;
  s.kitty = kitty;
  return s;
}

// Judges whatever is pending, then checks the decoder is at rest and decodes
// a plain key and a sequence key typed afterwards.
void check_recovers(DecoderState& s, std::int64_t now_ms) {
  std::vector<TermEvent> out;
  const std::int64_t deadline = morvo::pc::decoder_deadline(s);
  if (deadline >= 0) morvo::pc::expire_pending(s, deadline, out);
  check_key_strings(out);
  require(morvo::pc::decoder_deadline(s) < 0);
  require(s.stage == DecoderStage::ground && s.utf8_left == 0 && !s.alt);

  out.clear();
  morvo::pc::decode_bytes(s, "x\x1b[B", now_ms + morvo::pc::escape_wait_ms, out);
  require(out.size() == 2);
  require(morvo::pc::pc_key_string(out[0]) == "x");
  require(morvo::pc::pc_key_string(out[1]) == morvo::pc::key_down);
  require(morvo::pc::decoder_deadline(s) < 0);
}

// Small pseudo-random read lengths from the input's first byte.
std::size_t next_length(std::uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return 1 + (seed >> 16) % 7;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool kitty = (data[0] & 1) != 0;
  std::uint32_t seed = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  // All in one read.
  DecoderState whole = fresh_state(kitty);
  std::vector<TermEvent> whole_events;
  morvo::pc::decode_bytes(whole, bytes, start_ms, whole_events);
  check_key_strings(whole_events);

  // The same bytes in short reads, quickly one after another.
  DecoderState split = fresh_state(kitty);
  std::vector<TermEvent> split_events;
  std::int64_t now = start_ms;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = next_length(seed);
    morvo::pc::decode_bytes(split, bytes.substr(at, n), now, split_events);
    at += n;
    now += quick_gap_ms;
  }
  require(same_events(whole_events, split_events));
  require((morvo::pc::decoder_deadline(whole) < 0) == (morvo::pc::decoder_deadline(split) < 0));

  // The same bytes with pauses long enough to judge every pending prefix
  // between reads; the events differ, the decoder must still come back.
  DecoderState paused = fresh_state(kitty);
  std::vector<TermEvent> paused_events;
  now = start_ms;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t n = next_length(seed);
    morvo::pc::decode_bytes(paused, bytes.substr(at, n), now, paused_events);
    now += morvo::pc::escape_wait_ms;
    morvo::pc::expire_pending(paused, now, paused_events);
    require(morvo::pc::decoder_deadline(paused) < 0);
    at += n;
  }
  check_key_strings(paused_events);

  check_recovers(whole, start_ms);
  check_recovers(split, now);
  check_recovers(paused, now);
  return 0;
}
