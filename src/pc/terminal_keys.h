// Terminal keys as PC key strings: the second stage of input decoding.
#pragma once

#include <string>

#include "pc/terminal_decoder.h"

namespace morvo::pc {

// The key string a PC keyboard gives for the key with its modifiers (Alt
// before Ctrl before Shift, as the BIOS ranks them), or "" when the
// combination has none.
std::string pc_key_string(const TermEvent& key);

}  // namespace morvo::pc
