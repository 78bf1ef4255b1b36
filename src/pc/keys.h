// Key strings as the keyboard service yields them: one character, or
// character 0 followed by the key's scan code.
#pragma once

#include <string>

namespace morvo::pc {

inline std::string scan_key(unsigned char scan_code) {
  return std::string(1, '\0') + static_cast<char>(scan_code);
}

inline const std::string key_enter = "\r";
inline const std::string key_tab = "\t";
inline const std::string key_escape = "\x1b";
inline const std::string key_backspace = "\b";
inline const std::string key_space = " ";
inline const std::string key_ctrl_x = "\x18";
inline const std::string key_shift_tab = scan_key(15);
inline const std::string key_up = scan_key('H');
inline const std::string key_down = scan_key('P');
inline const std::string key_left = scan_key('K');
inline const std::string key_right = scan_key('M');
inline const std::string key_home = scan_key('G');
inline const std::string key_end = scan_key('O');
inline const std::string key_page_up = scan_key('I');
inline const std::string key_page_down = scan_key('Q');
inline const std::string key_insert = scan_key('R');
inline const std::string key_delete = scan_key('S');
inline const std::string key_ctrl_end = scan_key('u');

// F1..F10 are scan codes 59..68, F11 and F12 are 133 and 134.
inline std::string key_function(int n) {
  return scan_key(static_cast<unsigned char>(n <= 10 ? 58 + n : 122 + n));
}

// The key string of Alt with a letter, digit, '-' or '='; "" for others.
std::string alt_key(char c);

}  // namespace morvo::pc
