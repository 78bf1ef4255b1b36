/*
 * Serves DOS-style file requests with real files in one host directory and reports failures as
 * DosError values. Opening and deleting first resolve the name to a spelling on disk through
 * find_dos_name. dos_open then puts the descriptor in a slot of the machine's file table, and
 * reading, writing and closing reach it through open_file. A slot also keeps its own byte
 * position, which reads continue from and writes set, so the host's file offset plays no part.
 */
#include "pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace morvo::pc {
namespace {

// Folds only a to z, so the result does not depend on the locale and other bytes must match
// exactly. The sizes are compared first because std::equal reads as many bytes from b as a has.
bool same_dos_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
           return up(x) == up(y);
         });
}

std::string upper(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

// Several host errors share one DOS failure, and those without a case become path_file_access.
// Pass errno on at once, before another call can change it.
DosError from_errno(int error) {
  switch (error) {
    case ENOENT:
      return DosError::file_not_found;
    case ENOTDIR:
      return DosError::path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return DosError::permission_denied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::disk_full;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return DosError::disk_not_ready;
    case EBADF:
      return DosError::bad_file_number;
    case EIO:
      return DosError::device_io;
    default:
      return DosError::path_file_access;
  }
}

// Gives nullptr both for a number outside the table and for a slot with no descriptor, so callers
// need a single check.
OpenFile* open_file(int file_number) {
  auto& files = machine().dos.files;
  if (file_number < 0 || file_number >= static_cast<int>(files.size())) return nullptr;
  OpenFile& f = files[file_number];
  return f.fd >= 0 ? &f : nullptr;
}

std::filesystem::path in_directory(std::string_view name) {
  return machine().dos.directory / std::string(name);
}

}  // namespace

std::string find_dos_name(std::string_view name) {
  std::error_code ec;
  std::vector<std::string> matches;
  // A directory that cannot be opened sets ec and yields no entries, so the name counts as not
  // found.
  for (const auto& entry : std::filesystem::directory_iterator(machine().dos.directory, ec)) {
    std::string on_disk = entry.path().filename().string();
    if (same_dos_name(on_disk, name)) matches.push_back(std::move(on_disk));
  }
  if (matches.empty()) return "";
  // The host lists entries in no fixed order, so the smallest is picked: of "readme.txt" and
  // "README.TXT" the second wins, as capitals sort lower.
  return *std::min_element(matches.begin(), matches.end());
}

DosError dos_open(std::string_view name, int file_number) {
  auto& files = machine().dos.files;
  if (file_number < 0 || file_number >= static_cast<int>(files.size()))
    return DosError::bad_file_number;
  if (files[file_number].fd >= 0) return DosError::path_file_access;  // already open
  std::string on_disk = find_dos_name(name);
  int flags = O_RDWR | O_CLOEXEC;
  if (on_disk.empty()) {
    // A new file gets its name in capitals: opening "notes.txt" creates "NOTES.TXT".
    on_disk = upper(name);
    // O_EXCL makes the open fail if the name has appeared since the directory was scanned.
    flags |= O_CREAT | O_EXCL;
  } else {
    // A link to nothing is not created through: that would make a file
    // somewhere else.
    struct stat target {};
    if (::stat(in_directory(on_disk).c_str(), &target) != 0) return from_errno(errno);
    if (S_ISDIR(target.st_mode)) return DosError::path_file_access;
  }
  const int fd = ::open(in_directory(on_disk).c_str(), flags, 0666);
  if (fd < 0) return from_errno(errno);
  files[file_number] = OpenFile{fd, 0, on_disk};
  return DosError::none;
}

DosError dos_read(int file_number, std::size_t count, std::string& bytes) {
  bytes.clear();
  OpenFile* f = open_file(file_number);
  if (!f) return DosError::bad_file_number;
  // Makes room for the full count, then cuts it to what arrived. A shorter result without an error
  // means the file ended.
  bytes.resize(count);
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(f->fd, bytes.data() + got, count - got, f->position + got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.clear();
      return from_errno(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  // Moves on only after success; a failed read leaves the position alone and bytes empty.
  f->position += static_cast<std::uint32_t>(got);
  return DosError::none;
}

DosError dos_write(int file_number, std::uint32_t position, std::string_view bytes) {
  OpenFile* f = open_file(file_number);
  if (!f) return DosError::bad_file_number;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(f->fd, bytes.data() + done, bytes.size() - done, position + done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return from_errno(errno);
    // A write that makes no progress would repeat forever, so it ends as a full disk.
    if (n == 0) return DosError::disk_full;
    done += static_cast<std::size_t>(n);
  }
  // Reached once all bytes are written: 10 bytes at position 20 leave the position at 30.
  f->position = position + static_cast<std::uint32_t>(done);
  return DosError::none;
}

DosError dos_close(int file_number) {
  OpenFile* f = open_file(file_number);
  if (!f) return DosError::bad_file_number;
  DosError result = DosError::none;
  // Written bytes must be on disk once the file is closed.
  if (::fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS) result = from_errno(errno);
  // The descriptor is closed even when the flush failed, and the first error is the one returned.
  if (::close(f->fd) != 0 && result == DosError::none && errno != EINTR) result = from_errno(errno);
  *f = OpenFile{};
  return result;
}

// Unlike dos_close, neither flushes to disk nor reports errors.
void dos_close_all() {
  for (auto& f : machine().dos.files) {
    if (f.fd >= 0) ::close(f.fd);
    f = OpenFile{};
  }
}

DosError dos_delete(std::string_view name) {
  const std::string on_disk = find_dos_name(name);
  if (on_disk.empty()) return DosError::file_not_found;
  if (::unlink(in_directory(on_disk).c_str()) != 0) return from_errno(errno);
  return DosError::none;
}

std::string_view dos_error_text(DosError error) {
  switch (error) {
    case DosError::none:
      return "";
    case DosError::file_not_found:
      return "File not found";
    case DosError::path_not_found:
      return "Path not found";
    case DosError::permission_denied:
      return "Permission denied";
    case DosError::path_file_access:
      return "Path/File access error";
    case DosError::disk_full:
      return "Disk full";
    case DosError::disk_not_ready:
      return "Disk not ready";
    case DosError::bad_file_number:
      return "Bad file number";
    case DosError::device_io:
      return "Device I/O error";
  }
  // Reached only for a value outside the enumerators.
  return "Path/File access error";
}

}  // namespace morvo::pc
