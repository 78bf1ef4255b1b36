// DOS file services on the machine's current directory. Names are matched
// without regard to case; where several names on disk match, the one that
// sorts first byte-wise is used, so every service picks the same file.
#pragma once

#include <string>
#include <string_view>

#include "pc/machine.h"

namespace morvo::pc {

// The name on disk that a DOS name refers to, or "" when none matches.
std::string find_dos_name(std::string_view name);

// Opens (creating when missing) for raw reading and writing at byte 1.
DosError dos_open(std::string_view name, int file_number);
DosError dos_read(int file_number, std::size_t count, std::string& bytes);
// position is 0-based.
DosError dos_write(int file_number, std::uint32_t position, std::string_view bytes);
DosError dos_close(int file_number);
void dos_close_all();
DosError dos_delete(std::string_view name);

// The runtime's words for a failure ("Permission denied", "Disk full", ...).
std::string_view dos_error_text(DosError error);

}  // namespace morvo::pc
