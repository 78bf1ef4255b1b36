/*
 * Turns a decoded terminal key event into the string a PC program would read for it: a single
 * character byte, or what scan_key builds from a scan code. Named keys are looked up in a table
 * with one column per modifier state, while characters pass through the Alt or Ctrl rules and
 * otherwise through code page 437. An empty string means that no key results. No state is kept, so
 * the answer depends on the event alone.
 */
#include "pc/terminal_keys.h"

#include <algorithm>
#include <string_view>

#include "pc/cp437.h"
#include "pc/keys.h"

namespace morvo::pc {
namespace {

// A key string in a table cell: a character code, a scan code, or none.
constexpr std::uint16_t scan = 0x100;
constexpr std::uint16_t none = 0xFFFF;

// Each cell is either a plain code below 256 or scan | code: Shift+Tab holds 0x100 | 15, which
// code_string turns into scan_key(15).
struct KeyRow {
  TermKey key;
  std::uint16_t normal;
  std::uint16_t shifted;
  std::uint16_t ctrl;
  std::uint16_t alt;
};

// The BIOS codes, from the enhanced keyboard service.
constexpr KeyRow key_rows[] = {
    {TermKey::enter, 13, 13, 10, scan | 28},
    {TermKey::tab, 9, scan | 15, scan | 148, scan | 165},
    {TermKey::backspace, 8, 8, 127, scan | 14},
    {TermKey::escape, 27, 27, 27, scan | 1},
    {TermKey::up, scan | 72, scan | 72, scan | 141, scan | 152},
    {TermKey::down, scan | 80, scan | 80, scan | 145, scan | 160},
    {TermKey::left, scan | 75, scan | 75, scan | 115, scan | 155},
    {TermKey::right, scan | 77, scan | 77, scan | 116, scan | 157},
    {TermKey::home, scan | 71, scan | 71, scan | 119, scan | 151},
    {TermKey::end, scan | 79, scan | 79, scan | 117, scan | 159},
    {TermKey::page_up, scan | 73, scan | 73, scan | 132, scan | 153},
    {TermKey::page_down, scan | 81, scan | 81, scan | 118, scan | 161},
    {TermKey::insert, scan | 82, scan | 82, scan | 146, scan | 162},
    {TermKey::del, scan | 83, scan | 83, scan | 147, scan | 163},
    {TermKey::f1, scan | 59, scan | 84, scan | 94, scan | 104},
    {TermKey::f2, scan | 60, scan | 85, scan | 95, scan | 105},
    {TermKey::f3, scan | 61, scan | 86, scan | 96, scan | 106},
    {TermKey::f4, scan | 62, scan | 87, scan | 97, scan | 107},
    {TermKey::f5, scan | 63, scan | 88, scan | 98, scan | 108},
    {TermKey::f6, scan | 64, scan | 89, scan | 99, scan | 109},
    {TermKey::f7, scan | 65, scan | 90, scan | 100, scan | 110},
    {TermKey::f8, scan | 66, scan | 91, scan | 101, scan | 111},
    {TermKey::f9, scan | 67, scan | 92, scan | 102, scan | 112},
    {TermKey::f10, scan | 68, scan | 93, scan | 103, scan | 113},
    {TermKey::f11, scan | 133, scan | 135, scan | 137, scan | 139},
    {TermKey::f12, scan | 134, scan | 136, scan | 138, scan | 140},
};

// Alt with punctuation (enhanced keyboard scan codes).
constexpr std::string_view alt_punctuation = "[];'`\\,./";
// Matched to alt_punctuation by position: ';' is at index 2 and so takes scan code 39. An addition
// to one must go to the same place in the other.
constexpr unsigned char alt_punctuation_scan[] = {26, 27, 39, 40, 41, 43, 51, 52, 53};

// Ctrl with a character that is not a letter.
struct CtrlRow {
  char32_t ch;
  std::uint16_t code;
};
constexpr CtrlRow ctrl_rows[] = {
    {' ', scan | 3}, {'2', scan | 3}, {'@', scan | 3}, {'[', 27},  {'3', 27},  {'\\', 28},
    {'4', 28},       {']', 29},       {'5', 29},       {'^', 30},  {'6', 30},  {'_', 31},
    {'7', 31},       {'/', 31},       {'-', 31},       {'8', 127}, {'?', 127},
};

std::string code_string(std::uint16_t code) {
  // none has the scan bit set too, so it must be ruled out first or it would come out as scan code
  // 255.
  if (code == none) return "";
  if (code & scan) return scan_key(static_cast<unsigned char>(code & 0xFF));
  return std::string(1, static_cast<char>(code));
}

std::string character_key(char32_t ch, std::uint8_t mods) {
  if (mods & mod_alt) {
    if (ch == ' ') return " ";
    // Both lookups take a char, so wider characters are kept out: cut to its low byte, U+0161
    // would pass for 'a' (0x61).
    if (ch < 0x80) {
      if (std::string k = alt_key(static_cast<char>(ch)); !k.empty()) return k;
      if (auto at = alt_punctuation.find(static_cast<char>(ch)); at != std::string_view::npos)
        return scan_key(alt_punctuation_scan[at]);
    }
    return "";
  }
  if (mods & mod_ctrl) {
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
      return std::string(1, static_cast<char>((ch & 0x1F)));
    const auto* row = std::find_if(std::begin(ctrl_rows), std::end(ctrl_rows),
                                   [&](const CtrlRow& r) { return r.ch == ch; });
    // A character without a row falls through and is typed as though Ctrl were up; an Alt
    // combination without a match gives no key instead.
    if (row != std::end(ctrl_rows)) return code_string(row->code);
  }
  if (ch < 0x20) return "";
  // A typed character is a printable code: the glyphs shown for codes 1-31
  // (a note is 13, a bullet 7) must not act as Enter, Tab or Backspace.
  const int code = unicode_to_cp437(ch);
  // A negative result is dropped here as well, before the cast below could make a character of it.
  if (code < 0x20) return "";
  return std::string(1, static_cast<char>(code));
}

}  // namespace

std::string pc_key_string(const TermEvent& key) {
  if (key.key == TermKey::character) return character_key(key.ch, key.mods);
  const auto* row = std::find_if(std::begin(key_rows), std::end(key_rows),
                                 [&](const KeyRow& r) { return r.key == key.key; });
  if (row == std::end(key_rows)) return "";
  // One column decides, so Ctrl+Shift+Left uses the ctrl cell (scan code 115) and Shift is
  // ignored.
  if (key.mods & mod_alt) return code_string(row->alt);
  if (key.mods & mod_ctrl) return code_string(row->ctrl);
  if (key.mods & mod_shift) return code_string(row->shifted);
  return code_string(row->normal);
}

}  // namespace morvo::pc
