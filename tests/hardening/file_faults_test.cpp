// SAVE.DAT in every state a real disk can put it in: missing, short, exactly
// 40 bytes, very long, a folder, a dangling link, on a full device, read-only,
// and removed or truncated while the editor runs. Each run ends with the
// failure named, or goes on; nothing is written before the save's own write.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "hardening/editor_run.h"
#include "pc/ending.h"
#include "pc/keys.h"
#include "pc/machine.h"
#include "support/scripted_pc.h"

namespace morvo {
namespace {

namespace fs = std::filesystem;
using pc::Script;
using testing::EditorRun;
using testing::EditorSetup;
using testing::file_bytes;
using testing::run_editor;
using testing::TempFolder;

constexpr int image_length = 40;
// Counted from 1, like the other positions here, so it is index 21 of the string.
constexpr int cleared_position = 22;
constexpr int white_on_black = 0x07;
const std::string not_found = "The file SAVE.DAT was not found.";

// Save bytes with every statistic in its byte range and position 22 not 0,
// so that a save of unchanged values changes exactly that one byte.
std::string save_bytes(std::size_t length, unsigned seed = 5) {
  std::mt19937 rng(seed);
  // Built with at least 40 bytes and cut to length last, so the fixed positions can be set even
  // when length is 0 or 1. With the same seed, a longer file begins with the bytes of a shorter
  // one.
  std::string bytes(std::max<std::size_t>(length, image_length), '\0');
  for (char& b : bytes) b = static_cast<char>(rng() % 256);
  bytes[cleared_position - 1] = 'Z';
  for (int p : {25, 27, 29, 38, 39, 40}) bytes[static_cast<std::size_t>(p - 1)] = 50;
  bytes.resize(length);
  return bytes;
}

// What a save of the unchanged values leaves on disk.
std::string saved(std::string bytes) {
  // Needs at least 22 bytes. The length and the other bytes stay, so a longer file is expected to
  // keep its tail.
  bytes[cleared_position - 1] = '\0';
  return bytes;
}

// Alt+F opens the menu, S picks Save, and Ctrl+X then leaves the program.
Script save_and_exit() {
  Script s;
  s.alt_key('F').key("S").key(pc::key_ctrl_x);
  return s;
}

Script just_exit() {
  Script s;
  s.key(pc::key_ctrl_x);
  return s;
}

EditorRun run_in(const TempFolder& folder, const Script& script) {
  return run_editor(EditorSetup{.folder = folder.path()}, script);
}

// The plain screen a load failure leaves: the words on row 1, white on black.
void expect_plain_message(const std::string& words) {
  EXPECT_EQ(pc::screen_row(pc::machine(), 1).substr(0, words.size()), words);
  // Checks all of row 1, beyond the words too. A failed ASSERT leaves only this helper; the
  // calling test goes on.
  for (int c = 1; c <= pc::screen_columns; ++c)
    ASSERT_EQ(pc::cell_attribute(1, c), white_on_black) << "column " << c;
}

// Sorted because a directory iterator gives no fixed order; the result can then be compared with a
// literal list.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// --- Missing, short and long files ------------------------------------------

TEST(SaveFileFaults, MissingFileEndsWithTheMessageAndLeavesNoFile) {
  TempFolder folder;
  // The script is empty, so the program has to end before it needs a key; if it waited for input,
  // the run would count as exhausted and ended would stay false.
  const EditorRun run = run_in(folder, {});
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.status, pc::exit_normal);
  EXPECT_EQ(run.report, not_found);
  expect_plain_message(not_found);
  EXPECT_TRUE(names_in(folder.path()).empty());
}

TEST(SaveFileFaults, ShortFilesEndWithTheMessageAndStayAsTheyWere) {
  // Nothing, a single byte, and one byte less than the 40 a load needs.
  for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{39}}) {
    TempFolder folder;
    const std::string bytes = save_bytes(length);
    folder.write("SAVE.DAT", bytes);
    const EditorRun run = run_in(folder, {});
    ASSERT_TRUE(run.ended) << length << " bytes";
    EXPECT_NE(run.status, pc::exit_normal);
    EXPECT_EQ(run.report, not_found) << length << " bytes";
    expect_plain_message(not_found);
    EXPECT_EQ(folder.read("SAVE.DAT"), bytes) << length << " bytes";
  }
}

TEST(SaveFileFaults, FilesOfFortyBytesAndMoreLoadAndSaveOnlyTheirFirstBytes) {
  struct Case {
    const char* name;
    std::size_t length;
  };
  const Case cases[] = {{"exactly 40 bytes", 40}, {"41 bytes", 41}, {"4 MiB", 4u << 20}};
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string bytes = save_bytes(c.length);
    // The name is in lower case here: the editor must find it all the same and save into that very
    // file. A second file named SAVE.DAT would show in the list of names below.
    folder.write("save.dat", bytes);
    const EditorRun run = run_in(folder, save_and_exit());
    ASSERT_TRUE(run.ended) << c.name << ": " << run.exhausted_at;
    EXPECT_EQ(run.status, pc::exit_normal) << c.name << ": " << run.report;
    const std::string after = folder.read("save.dat");
    EXPECT_EQ(after.size(), c.length) << c.name;
    // Compared inside EXPECT_TRUE so that a mismatch does not print 4 MiB of bytes.
    EXPECT_TRUE(after == saved(bytes)) << c.name << ": more than byte 22 changed";
    EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"save.dat"}) << c.name;
  }
}

// --- Names that are not plain files -----------------------------------------

TEST(SaveFileFaults, AFolderNamedSaveDatEndsTheRunWithAnAccessError) {
  TempFolder folder;
  fs::create_directory(folder.path() / "SAVE.DAT");
  // The exit key is there so that an editor which wrongly got past the load would leave with
  // exit_normal and fail the status check, not just run out of script.
  const EditorRun run = run_in(folder, just_exit());
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.status, pc::exit_normal);
  EXPECT_NE(run.report.find("Path/File access error"), std::string::npos) << run.report;
  EXPECT_TRUE(fs::is_directory(folder.path() / "SAVE.DAT"));
  EXPECT_TRUE(fs::is_empty(folder.path() / "SAVE.DAT"));
}

TEST(SaveFileFaults, ADanglingLinkEndsTheRunAndCreatesNothing) {
  TempFolder folder;
  // The target is relative, so it resolves inside the test folder; an open that creates files
  // through the link would leave elsewhere.dat there.
  fs::create_symlink("elsewhere.dat", folder.path() / "SAVE.DAT");
  const EditorRun run = run_in(folder, just_exit());
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.status, pc::exit_normal);
  EXPECT_FALSE(run.report.empty());
  // symlink_status does not follow links, so even a dangling link of that name would count as
  // something created.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path() / "elsewhere.dat")));
  EXPECT_TRUE(fs::is_symlink(folder.path() / "SAVE.DAT"));
}

// /dev/full reads as endless zero bytes and refuses every write.
TEST(SaveFileFaults, ASaveOnAFullDeviceEndsWithDiskFull) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempFolder folder;
  fs::create_symlink("/dev/full", folder.path() / "SAVE.DAT");

  // This first run shows that the load gets its 40 bytes from the device, so the failure of the
  // second run, which differs only by the Save keys, belongs to the write.
  const EditorRun leave = run_in(folder, just_exit());
  ASSERT_TRUE(leave.ended);
  EXPECT_EQ(leave.status, pc::exit_normal) << "loading needs no write: " << leave.report;

  const EditorRun run = run_in(folder, save_and_exit());
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.status, pc::exit_normal);
  EXPECT_NE(run.report.find("Disk full"), std::string::npos) << run.report;
}

// --- Changes behind the editor's back ----------------------------------------

TEST(SaveFileFaults, ChangesWhileTheEditorRuns) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    bool save;
    // What SAVE.DAT holds at the end, from the bytes at the start; nullopt:
    // no SAVE.DAT.
    std::function<std::optional<std::string>(const std::string&)> expected;
  };
  // A save is expected to write the whole 40-byte image wherever the file stands: from 100 bytes,
  // a removed or truncated file comes back with 40, not 100, while the grown one keeps its tail
  // and has 104. Without a save, the change stays as it was made.
  const Case cases[] = {
      {"removed, then saved", [](const fs::path& f) { fs::remove(f); }, true,
       [](const std::string& b) { return saved(b.substr(0, image_length)); }},
      {"removed, then left", [](const fs::path& f) { fs::remove(f); }, false,
       [](const std::string&) { return std::nullopt; }},
      {"truncated to 10 bytes, then saved", [](const fs::path& f) { fs::resize_file(f, 10); }, true,
       [](const std::string& b) { return saved(b.substr(0, image_length)); }},
      {"truncated to 0 bytes, then left", [](const fs::path& f) { fs::resize_file(f, 0); }, false,
       [](const std::string&) { return std::string(); }},
      {"grown, then saved",
       [](const fs::path& f) { std::ofstream(f, std::ios::app | std::ios::binary) << "more"; },
       true, [](const std::string& b) { return saved(b) + "more"; }},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    const std::string bytes = save_bytes(100);
    folder.write("SAVE.DAT", bytes);
    const fs::path file = folder.path() / "SAVE.DAT";
    Script s;
    // First in the script, so it has to run after the load and before the keys; a file removed
    // before the load would end the run with the not-found message. The captured references are
    // good for the whole run, since c and file outlive it.
    s.check([&](pc::Machine&) { c.change(file); });
    if (c.save) s.alt_key('F').key("S");
    s.key(pc::key_ctrl_x);

    const EditorRun run = run_in(folder, s);
    ASSERT_TRUE(run.ended) << c.name << ": " << run.exhausted_at;
    EXPECT_EQ(run.status, pc::exit_normal) << c.name << ": " << run.report;
    const std::optional<std::string> expected = c.expected(bytes);
    ASSERT_EQ(folder.exists("SAVE.DAT"), expected.has_value()) << c.name;
    if (expected) {
      EXPECT_TRUE(folder.read("SAVE.DAT") == *expected) << c.name;
    }
  }
}

// --- Read-only files, as an ordinary user -------------------------------------

constexpr uid_t nobody = 65534;

// What a run gave, in a form that can be rebuilt from the child's message. With skipped set the
// other fields mean nothing, and the tests skip themselves.
struct ChildOutcome {
  bool skipped = false;
  bool ended = false;
  int status = -1;
  std::string report;
};

// Runs the editor as the user nobody when running as root (permissions do
// not stop root's writes), in a forked child so the test process keeps its
// privileges; as an ordinary user it runs in place.
ChildOutcome run_unprivileged(const TempFolder& folder, const Script& script) {
  auto outcome_of = [](const EditorRun& run) {
    return ChildOutcome{false, run.ended, run.status, run.report};
  };
  if (::geteuid() != 0) return outcome_of(run_in(folder, script));

  int channel[2];
  if (::pipe(channel) != 0) return ChildOutcome{.skipped = true};
  const pid_t child = ::fork();
  if (child < 0) return ChildOutcome{.skipped = true};
  // The child does the run and sends its outcome through the pipe. It leaves by _exit, so it
  // neither runs the test process's exit handlers nor flushes output buffers copied from it.
  if (child == 0) {
    ::close(channel[0]);
    // Groups go first and the user last: once the process is nobody, it may no longer change its
    // groups. Exit code 2 makes the parent report a skip.
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0 ||
        ::geteuid() != nobody)
      ::_exit(2);
    const EditorRun run = run_in(folder, script);
    // One letter for ended or not, the status, a newline, then the report. A run that ended with
    // status 1 and report x gives "E1\nx"; one that never ended starts with "R-1".
    const std::string message =
        std::string(run.ended ? "E" : "R") + std::to_string(run.status) + "\n" + run.report;
    [[maybe_unused]] const ssize_t n = ::write(channel[1], message.data(), message.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  // The parent has closed its own write end, so read returns 0 once the child is gone. Reading
  // comes before waitpid because a child blocked on a full pipe would never exit.
  std::string message;
  char buffer[256];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  ::close(channel[0]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0 || message.empty())
    return ChildOutcome{.skipped = true};
  // Only the first newline separates, so the report may hold more of them. In "E1\nx" it is at
  // index 2, and substr(1, 1) gives the status "1".
  const std::size_t line = message.find('\n');
  return ChildOutcome{false, message[0] == 'E', std::stoi(message.substr(1, line - 1)),
                      message.substr(line + 1)};
}

// Replaces the folder's mode outright. The user nobody needs the execute bit for others to reach
// files in a folder owned by root.
void make_reachable(const TempFolder& folder, fs::perms mode) {
  fs::permissions(folder.path(), mode);
}

TEST(SaveFileFaults, AReadOnlyFileEndsTheRunAtTheLoadUnchanged) {
  TempFolder folder;
  const std::string bytes = save_bytes(60);
  folder.write("SAVE.DAT", bytes);
  make_reachable(folder, fs::perms::all);
  // Everyone may still read the file, and the folder is open to all, so what the run lacks is the
  // right to write this file.
  fs::permissions(folder.path() / "SAVE.DAT",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ChildOutcome run = run_unprivileged(folder, save_and_exit());
  if (run.skipped) GTEST_SKIP() << "cannot run as an ordinary user here";
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.status, pc::exit_normal);
  EXPECT_NE(run.report.find("Permission denied"), std::string::npos) << run.report;
  EXPECT_TRUE(folder.read("SAVE.DAT") == bytes);
}

TEST(SaveFileFaults, AFileMadeReadOnlyWhileTheEditorRunsFailsAtTheSaveUnchanged) {
  TempFolder folder;
  const std::string bytes = save_bytes(60);
  folder.write("SAVE.DAT", bytes);
  const fs::path file = folder.path() / "SAVE.DAT";
  make_reachable(folder, fs::perms::all);
  // Only a file's owner or root may change its mode, and the script's check step runs in the child
  // as nobody; without the new owner that step itself would fail.
  if (::geteuid() == 0 && ::chown(file.c_str(), nobody, nobody) != 0)
    GTEST_SKIP() << "cannot hand the file to an ordinary user";
  Script s;
  s.check([file](pc::Machine&) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  });
  s.alt_key('F').key("S").key(pc::key_ctrl_x);
  const ChildOutcome run = run_unprivileged(folder, s);
  if (run.skipped) GTEST_SKIP() << "cannot run as an ordinary user here";
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.status, pc::exit_normal);
  EXPECT_NE(run.report.find("Permission denied"), std::string::npos) << run.report;
  EXPECT_TRUE(folder.read("SAVE.DAT") == bytes);
}

TEST(SaveFileFaults, AMissingFileInAFolderThatCannotBeWrittenStillGivesTheMessage) {
  TempFolder folder;
  // This is mode 0755: when the tests run as root, the child as nobody can search the folder but
  // not create a file in it, and the missing file must still be what gets reported.
  make_reachable(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  const ChildOutcome run = run_unprivileged(folder, {});
  if (run.skipped) GTEST_SKIP() << "cannot run as an ordinary user here";
  ASSERT_TRUE(run.ended);
  EXPECT_NE(run.status, pc::exit_normal);
  EXPECT_EQ(run.report, not_found);
  EXPECT_TRUE(names_in(folder.path()).empty());
}

}  // namespace
}  // namespace morvo
