/*
 * Converts text between code page 437 and UTF-8 by way of Unicode code points. One direction
 * indexes the cp437_unicode table, the other searches a sorted reverse of it and puts '?' where no
 * character fits.
 */
#include "pc/cp437.h"

#include <algorithm>
#include <utility>

namespace morvo::pc {

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: 2502h becomes E2h, 94h, 82h.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) append_utf8(out, cp437_unicode[c]);
  return out;
}

int unicode_to_cp437(char32_t cp) {
  // Settled before the search, so these two results do not depend on what the table holds for
  // them.
  if (cp == 0x20) return 0x20;
  if (cp == 0xA0) return 0xFF;
  // Sorted reverse map, built once.
  static const auto reverse = [] {
    std::array<std::pair<char32_t, int>, 256> r{};
    for (int i = 0; i < 256; ++i) r[i] = {cp437_unicode[i], i};
    std::sort(r.begin(), r.end());
    return r;
  }();
  // The -1 sorts before every real code, so the search lands on the first pair for cp; if several
  // codes share a character, the lowest wins.
  auto it = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(cp, -1));
  if (it == reverse.end() || it->first != cp) return -1;
  return it->second;
}

std::string utf8_to_cp437(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A stray continuation byte or a sequence cut off by the end costs one '?' and one byte, and
    // decoding resumes at the next byte.
    if (length == 0 || i + length > text.size()) {
      out += '?';
      ++i;
      continue;
    }
    // The mask keeps the payload of the lead byte: for length 3 it is 0Fh, so E2h gives 2.
    char32_t cp = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    const int code = unicode_to_cp437(cp);
    out += code < 0 ? '?' : static_cast<char>(code);
    i += length;
  }
  return out;
}

}  // namespace morvo::pc
