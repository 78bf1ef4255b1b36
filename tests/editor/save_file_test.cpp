// The save file's byte layout: what is read, what is rewritten, and what is
// never touched.
#include "editor/save_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/console.h"
#include "editor/program_run.h"
#include "pc/dos.h"
#include "pc/ending.h"
#include "support/scripted_pc.h"

namespace morvo {
namespace {

using testing::make_save;
using testing::SaveStats;
using testing::TempFolder;

// A powered-on PC in a scratch folder, with the editor's state reset.
class SaveFileTest : public ::testing::Test {
 protected:
  // The statistics and the loaded image are namespace-level state that outlives a fixture, so they
  // are reset for each test; otherwise values loaded by an earlier test could make a later one
  // pass.
  SaveFileTest() : pc_({}, pc::MachineSetup{.directory = folder_.path()}) {
    reset_save_file_module();
  }

  // Loads the given file; fails the test if the program ends.
  void load(const std::string& bytes) {
    folder_.write("SAVE.DAT", bytes);
    try {
      load_save_file();
    } catch (const pc::ProgramEnd& end) {
      // FAIL() returns from the function it stands in, which must therefore return void. Only this
      // helper is left early: the calling test carries on after the failure.
      FAIL() << "the load ended the program: " << end.report;
    }
  }

  // The test must arrange the file first, since nothing is written here. ADD_FAILURE() replaces
  // FAIL() because a value has to be returned; the caller then checks an empty ProgramEnd.
  pc::ProgramEnd load_expecting_end() {
    try {
      load_save_file();
    } catch (const pc::ProgramEnd& end) {
      return end;
    }
    ADD_FAILURE() << "the load did not end the program";
    return {};
  }

  std::string saved() const { return folder_.read("SAVE.DAT"); }
  // Positions count from 1, so position 23 reads index 22. The unsigned cast makes 0xFF read as
  // 255 instead of -1 where char is signed, and at() throws if the file is too short.
  static int byte_at(const std::string& bytes, int position) {
    return static_cast<unsigned char>(bytes.at(static_cast<std::size_t>(position - 1)));
  }

  // The order of these two members matters: they are built as declared, and pc_ takes its
  // directory from folder_. Destruction runs the other way, so the folder outlasts the PC.
  TempFolder folder_;
  testing::ScriptedPc pc_;
};

TEST_F(SaveFileTest, LoadGivesTheSevenStatisticsAsPlainDecimalTexts) {
  load(make_save({.stamina = 0,
                  .gold = 500,
                  .defense = 255,
                  .stealth = 9,
                  .chop = 100,
                  .swing = 1,
                  .thrust = 200}));
  EXPECT_EQ(stat_text[stat_stamina], "0");
  EXPECT_EQ(stat_text[stat_gold], "500");
  EXPECT_EQ(stat_text[stat_defense], "255");
  EXPECT_EQ(stat_text[stat_stealth], "9");
  EXPECT_EQ(stat_text[stat_chop], "100");
  EXPECT_EQ(stat_text[stat_swing], "1");
  // Loaded values are not held to the dialog ranges.
  EXPECT_EQ(stat_text[stat_thrust], "200");
  // Comparing all 40 bytes, fillers included, shows that the image is kept as read and not rebuilt
  // from the seven texts.
  EXPECT_EQ(loaded_image, make_save({.stamina = 0,
                                     .gold = 500,
                                     .defense = 255,
                                     .stealth = 9,
                                     .chop = 100,
                                     .swing = 1,
                                     .thrust = 200}));
}

// The value is low + 256 x high: 64 + 256 x 156 = 40000. That case and 65535 lie above 32767, so
// reading the word as signed would give negative texts.
TEST_F(SaveFileTest, GoldIsTheUnsignedLittleEndianWordAtBytes23And24) {
  struct Case {
    int low, high;
    const char* text;
  };
  for (const Case c : {Case{255, 255, "65535"}, Case{64, 156, "40000"}, Case{0, 0, "0"},
                       Case{0, 1, "256"}, Case{255, 0, "255"}}) {
    std::string image = make_save();
    image[22] = static_cast<char>(c.low);
    image[23] = static_cast<char>(c.high);
    load(image);
    EXPECT_EQ(stat_text[stat_gold], c.text) << c.low << ", " << c.high;
  }
}

TEST_F(SaveFileTest, SavingUnchangedValuesClearsByte22AndKeepsEverythingElse) {
  // Several thousand bytes after the image, none of which may change.
  std::string tail;
  // Since 7 and 256 share no factor, the tail runs through all 256 byte values, including zero,
  // line ends and 26, the DOS end-of-file mark. Text-mode handling would therefore show up as a
  // difference.
  for (int i = 0; i < 5000; ++i) tail += static_cast<char>(i * 7 % 256);
  const std::string original = make_save({}, tail);
  load(original);
  write_save_file();

  std::string expected = original;
  // Index 21 is byte 22. make_save puts the nonzero filler 0xB5 there, so the clearing is visible.
  expected[21] = '\0';
  EXPECT_EQ(saved(), expected);
  // A second save writes the same bytes again.
  write_save_file();
  EXPECT_EQ(saved(), expected);
}

// Forty bytes is the shortest file that loads; the short-file test below covers 39. Gold at its
// maximum sets both of its bytes to 255.
TEST_F(SaveFileTest, ExactlyFortyBytesLoadAndStayFortyBytes) {
  load(make_save({.gold = 65535}));
  EXPECT_EQ(stat_text[stat_gold], "65535");
  write_save_file();
  ASSERT_EQ(saved().size(), 40U);
  EXPECT_EQ(byte_at(saved(), 23), 255);
  EXPECT_EQ(byte_at(saved(), 24), 255);
  EXPECT_EQ(byte_at(saved(), 22), 0);
}

// Ties go to the even neighbour: 12.5 gives 12 but 13.5 gives 14. Gold has to be rounded before it
// is split into bytes, because 255.6 becomes 256 and carries into the high byte, giving 0 and 1.
TEST_F(SaveFileTest, EditedTextsAreWrittenAsTheNearestWholeValueHalvesToEven) {
  struct Case {
    const char* stamina;
    int stamina_byte;
    const char* gold;
    int gold_low, gold_high;
  };
  for (const Case c : {Case{"99.5", 100, "40000", 64, 156}, Case{".5", 0, "123.6", 124, 0},
                       Case{"12.5", 12, "255.6", 0, 1}, Case{"13.5", 14, "0", 0, 0},
                       Case{"100", 100, "39999.5", 64, 156}, Case{"1.5", 2, "256.5", 0, 1}}) {
    // Each round starts from a fresh file, so no byte written for the previous case can satisfy
    // this one.
    load(make_save({}, "TAIL"));
    stat_text[stat_stamina] = c.stamina;
    stat_text[stat_gold] = c.gold;
    write_save_file();
    const std::string bytes = saved();
    EXPECT_EQ(byte_at(bytes, 25), c.stamina_byte) << c.stamina;
    EXPECT_EQ(byte_at(bytes, 23), c.gold_low) << c.gold;
    EXPECT_EQ(byte_at(bytes, 24), c.gold_high) << c.gold;
    EXPECT_EQ(bytes.substr(40), "TAIL");
  }
}

// The six one-byte statistics get six different values, so swapping any two would show. Their
// positions are not contiguous, and the comparison of the whole file also covers the fillers
// between them.
TEST_F(SaveFileTest, EachStatisticGoesToItsOwnByteOnly) {
  const std::string original = make_save();
  load(original);
  stat_text[stat_stamina] = "1";
  stat_text[stat_defense] = "3";
  stat_text[stat_stealth] = "4";
  stat_text[stat_chop] = "5";
  stat_text[stat_swing] = "6";
  stat_text[stat_thrust] = "7";
  stat_text[stat_gold] = "515";
  write_save_file();

  std::string expected = original;
  expected[21] = '\0';
  expected[22] = 3;  // 515 = 2 x 256 + 3
  expected[23] = 2;
  expected[24] = 1;
  expected[26] = 3;
  expected[28] = 4;
  expected[37] = 5;
  expected[38] = 6;
  expected[39] = 7;
  EXPECT_EQ(saved(), expected);
  // The image read at start-up is kept as it was.
  EXPECT_EQ(loaded_image, original);
}

// Two names differing only in case need a case-sensitive file system. Either may be chosen, so the
// test asks find_dos_name and accepts both outcomes, as long as load and save agree.
TEST_F(SaveFileTest, LoadAndSaveUseTheSameFileWhateverTheLetterCase) {
  folder_.write("Save.Dat", make_save({.gold = 7}));
  folder_.write("save.dat", make_save({.gold = 9}));
  load_save_file();
  const std::string chosen = pc::find_dos_name("SAVE.DAT");
  EXPECT_EQ(stat_text[stat_gold], chosen == "Save.Dat" ? "7" : "9");
  stat_text[stat_gold] = "300";
  write_save_file();
  const std::string other = chosen == "Save.Dat" ? "save.dat" : "Save.Dat";
  // 300 is 256 + 44, so the high byte becomes 1. With gold at 7 or 9 it was 0, which proves that
  // the save reached the chosen file.
  EXPECT_EQ(byte_at(folder_.read(chosen), 24), 1);
  EXPECT_EQ(folder_.read(other), make_save({.gold = chosen == "Save.Dat" ? 9 : 7}));
  // Saving must not create a third file under the literal upper-case name.
  EXPECT_FALSE(folder_.exists("SAVE.DAT"));
}

// White on black, the message alone on row 1.
void expect_not_found_screen(const testing::ScriptedPc& pc) {
  // Each cell contributes two hex digits to the attribute string, so a full row is "07" repeated
  // once per column.
  std::string white_on_black;
  for (int c = 1; c <= pc::screen_columns; ++c) white_on_black += "07";
  const std::string message = "The file SAVE.DAT was not found.";
  EXPECT_EQ(pc.row(1), message + std::string(pc::screen_columns - message.size(), ' '));
  for (int r = 1; r <= pc::screen_rows; ++r) {
    if (r > 1) {
      EXPECT_EQ(pc.row(r), std::string(pc::screen_columns, ' ')) << "row " << r;
    }
    EXPECT_EQ(pc.attributes(r), white_on_black) << "row " << r;
  }
}

TEST_F(SaveFileTest, MissingFileEndsWithTheMessageAndLeavesNoFileBehind) {
  const pc::ProgramEnd end = load_expecting_end();
  EXPECT_NE(end.status, pc::exit_normal);
  EXPECT_EQ(end.report, "The file SAVE.DAT was not found.");
  expect_not_found_screen(pc_);
  // Opening the file in a mode that creates it would leave an empty SAVE.DAT here.
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path()));
}

// One byte too few and no bytes at all are both reported as a missing file. The mixed-case name
// shows that the lookup ignores case here too.
TEST_F(SaveFileTest, ShortFileEndsWithTheMessageAndIsLeftAsItWas) {
  for (const std::string& bytes : {make_save().substr(0, 39), std::string()}) {
    folder_.write("save.DAT", bytes);
    const pc::ProgramEnd end = load_expecting_end();
    EXPECT_NE(end.status, pc::exit_normal);
    EXPECT_EQ(end.report, "The file SAVE.DAT was not found.");
    expect_not_found_screen(pc_);
    EXPECT_EQ(folder_.read("save.DAT"), bytes);
  }
}

TEST_F(SaveFileTest, FileFailuresEndTheProgramNamingTheFailure) {
  // A folder in the file's place cannot be opened as a file.
  std::filesystem::create_directory(folder_.path() / "SAVE.DAT");
  pc::ProgramEnd end = load_expecting_end();
  EXPECT_NE(end.status, pc::exit_normal);
  EXPECT_NE(end.report.find("Path/File access error"), std::string::npos) << end.report;
  // The folder has to go first, because create_symlink fails on a name that already exists.
  std::filesystem::remove(folder_.path() / "SAVE.DAT");

  // A device that reads as zeros and refuses every write: the save fails.
  std::filesystem::create_symlink("/dev/full", folder_.path() / "SAVE.DAT");
  // Loading must succeed, so that the failure below comes from the write alone. Zeros at bytes 23
  // and 24 give gold 0.
  load_save_file();
  EXPECT_EQ(stat_text[stat_gold], "0");
  try {
    write_save_file();
    ADD_FAILURE() << "the save did not end the program";
  } catch (const pc::ProgramEnd& failed) {
    EXPECT_NE(failed.status, pc::exit_normal);
    EXPECT_NE(failed.report.find("Disk full"), std::string::npos) << failed.report;
  }
}

}  // namespace
}  // namespace morvo
