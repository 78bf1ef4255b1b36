/*
 * Builds the key string for Alt with another key by finding that key in one of four keyboard rows
 * and adding its place to the row's first scan code.
 */
#include "pc/keys.h"

#include <string_view>

namespace morvo::pc {

std::string alt_key(char c) {
  static constexpr std::string_view row_digits = "1234567890-=";
  static constexpr std::string_view row_q = "QWERTYUIOP";
  static constexpr std::string_view row_a = "ASDFGHJKL";
  static constexpr std::string_view row_z = "ZXCVBNM";
  const char up = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  if (auto at = row_digits.find(up); at != std::string_view::npos)
    return scan_key(static_cast<unsigned char>(120 + at));
  if (auto at = row_q.find(up); at != std::string_view::npos)
    return scan_key(static_cast<unsigned char>(16 + at));
  // Scan codes rise by one along a row, so the order of the letters matters: 'd' becomes 'D',
  // index 2, giving 30 + 2 = 32.
  if (auto at = row_a.find(up); at != std::string_view::npos)
    return scan_key(static_cast<unsigned char>(30 + at));
  if (auto at = row_z.find(up); at != std::string_view::npos)
    return scan_key(static_cast<unsigned char>(44 + at));
  return "";
}

}  // namespace morvo::pc
