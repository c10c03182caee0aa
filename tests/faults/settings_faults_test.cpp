// The settings file of the window, read and written by the same functions
// start-up and closing use: odd contents, and folders and files the user
// may not touch (checked as nobody in a child process, since the kernel
// never refuses root). Nothing the file held may be lost.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fault_support.h"
#include "settings.h"
#include "support/processes.h"

namespace trelvane::faults {
namespace {

namespace fs = std::filesystem;

QString Q(const fs::path& path) { return QString::fromStdString(path.string()); }

// One settings file before and after a save. A value the file does not set is expected as its
// default: input -1, output 6, subdirectories off.
struct ContentCase {
  const char* name;
  std::string before;
  CharsetIndex input, output;  // as loaded
  bool include_subdirectories;
  SaveOutcome outcome;  // after the input charset became 2 and the output 0
  std::string after;    // empty: unchanged
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

// Gives the 128 bytes 0x80 to 0xFF, with no NUL and no line break among them. The counter is an
// int because an unsigned char would wrap from 0xFF to 0 and never end the loop.
std::string HighBytes() {
  std::string bytes;
  for (int b = 0x80; b <= 0xFF; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// The line holds 10 << 20 = 10485760 filler bytes. The file names output charset 7 while the test
// expects 6, which shows that nothing was taken from it.
const std::string kTenMegabyteLine =
    "[Trelvane]\noutput_charset_select=7\nfile_extensions=" + std::string(10 << 20, 'x');

class SettingsContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(SettingsContent, IsReadAndWrittenBackWithoutLoss) {
  const ContentCase& c = GetParam();
  TempDir dir;
  const fs::path ini = dir / "Trelvane.ini";
  WriteBytes(ini, c.before);

  SettingsValues settings = LoadSettings(Q(ini));
  EXPECT_EQ(settings.InputCharset, c.input);
  EXPECT_EQ(settings.OutputCharset, c.output);
  EXPECT_EQ(settings.IncludeSubdirectories, c.include_subdirectories);

  // Only the two charsets change in the loaded values, so the subdirectories flag has to survive
  // the round trip.
  settings.InputCharset = 2;
  settings.OutputCharset = 0;
  EXPECT_EQ(SaveSettings(Q(ini), settings), c.outcome);
  // EXPECT_TRUE on a comparison, with 200 bytes shown, keeps a failure from printing ten
  // megabytes.
  EXPECT_TRUE(ReadBytes(ini) == (c.after.empty() ? c.before : c.after)) << ReadBytes(ini).substr(0, 200);
  // After any other outcome the file still holds its old values, so reading it again would not
  // give 2 and 0.
  if (c.outcome == SaveOutcome::kWritten) {
    const SettingsValues again = LoadSettings(Q(ini));
    EXPECT_EQ(again.InputCharset, 2);
    EXPECT_EQ(again.OutputCharset, 0);
    EXPECT_EQ(again.IncludeSubdirectories, c.include_subdirectories);
  }
  EXPECT_EQ(testing::DirectoryEntries(dir.path()), std::vector<std::string>{"Trelvane.ini"});
}

// In the duplicates case the first value of a key wins, across sections whose names differ only in
// case: output is 3 from the first section, input 5 from the later one. The save rewrites just
// those two lines and leaves the later 4 and 6, as well as the 1 under [Other]. A key that was
// absent is added as a new line, ended the way the file's first line is, and a last line without a
// break gets one first.
INSTANTIATE_TEST_SUITE_P(
    Faults, SettingsContent,
    ::testing::Values(
        ContentCase{"Empty", "", -1, 6, false, SaveOutcome::kWritten,
                    "[Trelvane]\ninput_charset_select=2\noutput_charset_select=0\n"},
        // Too big to be a settings file of ours: left alone, defaults used.
        ContentCase{"TenMegabytesOnOneLine", kTenMegabyteLine, -1, 6, false, SaveOutcome::kNotReadable, ""},
        ContentCase{"BinaryWithoutNul", HighBytes() + "\n[Trelvane]\noutput_charset_select=3\n", -1, 3, false,
                    SaveOutcome::kWritten,
                    HighBytes() + "\n[Trelvane]\noutput_charset_select=0\ninput_charset_select=2\n"},
        ContentCase{"DuplicateSectionsAndKeys",
                    "[Trelvane]\noutput_charset_select=3\noutput_charset_select=4\n[Other]\n"
                    "output_charset_select=1\n[trelvane]\ninput_charset_select=5\noutput_charset_select=6\n",
                    5, 3, false, SaveOutcome::kWritten,
                    "[Trelvane]\noutput_charset_select=0\noutput_charset_select=4\n[Other]\n"
                    "output_charset_select=1\n[trelvane]\ninput_charset_select=2\noutput_charset_select=6\n"},
        ContentCase{"CrLf", "[Trelvane]\r\noutput_charset_select=3\r\n", -1, 3, false, SaveOutcome::kWritten,
                    "[Trelvane]\r\noutput_charset_select=0\r\ninput_charset_select=2\r\n"},
        // A lone CR ends a line: once read as one long line, so that every
        // value in the file was ignored.
        ContentCase{
            "CrLineEndsAreRead", "[Trelvane]\routput_charset_select=3\rinclude_subdirectories=1\r", -1, 3,
            true, SaveOutcome::kWritten,
            "[Trelvane]\routput_charset_select=0\rinclude_subdirectories=1\rinput_charset_select=2\r"},
        ContentCase{
            "MixedLineEndsWithoutFinalBreak", "[Trelvane]\r\noutput_charset_select=3\rfile_extensions=a;b",
            -1, 3, false, SaveOutcome::kWritten,
            "[Trelvane]\r\noutput_charset_select=0\rfile_extensions=a;b\r\ninput_charset_select=2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// What an unprivileged child found; 0 when everything was as expected.
enum ChildCheck { kAllAsExpected = 0, kWrongLocation = 10, kWrongValues, kWrongOutcome };

// The file itself is made writable for everybody, so the failed save comes from the folder, where
// no new entry can be made.
TEST(SettingsPermissions, ReadOnlyFolderKeepsTheFileAndFailsTheSave) {
  TempDir dir;
  const fs::path folder = dir / "Mirolta" / "Trelvane";
  fs::create_directories(folder);
  const std::string content = "[Trelvane]\noutput_charset_select=3\n; mine\n";
  WriteBytes(folder / "Trelvane.ini", content);
  fs::permissions(folder / "Trelvane.ini", fs::perms(0666));
  fs::permissions(folder, fs::perms(0555));

  // A failed expectation inside the child would not reach this process, so the lambda returns a
  // code and the parent checks it. Each return is an int, which gives the lambda a single return
  // type.
  const int result = testing::RunInChild(
      [&] {
        // The first folder, bin, does not exist here, and the existing file below the second one
        // is expected to be found.
        const QString ini = LocateSettingsFile({Q(dir / "bin"), Q(dir.path())});
        if (ini != Q(folder / "Trelvane.ini")) return int{kWrongLocation};
        SettingsValues settings = LoadSettings(ini);
        // The value 3 differs from the default 6, so it proves that the file was really read.
        if (settings.OutputCharset != 3) return int{kWrongValues};
        settings.OutputCharset = 0;
        if (SaveSettings(ini, settings) != SaveOutcome::kWriteFailed) return int{kWrongOutcome};
        return int{kAllAsExpected};
      },
      testing::Unprivileged());

  EXPECT_EQ(result, kAllAsExpected);
  EXPECT_EQ(ReadBytes(folder / "Trelvane.ini"), content);
  EXPECT_EQ(testing::DirectoryEntries(folder), std::vector<std::string>{"Trelvane.ini"});
}

// The folder is open to everybody and only the file is closed. The save could therefore put a new
// file in its place, and must refuse because it cannot read the old one.
TEST(SettingsPermissions, UnreadableFileStartsOnDefaultsAndIsNeverReplaced) {
  TempDir dir;
  const fs::path folder = dir / "Mirolta" / "Trelvane";
  fs::create_directories(folder);
  OpenToAll(folder);
  const std::string content = "[Trelvane]\noutput_charset_select=3\n";
  WriteBytes(folder / "Trelvane.ini", content);
  fs::permissions(folder / "Trelvane.ini", fs::perms::none);

  const int result = testing::RunInChild(
      [&] {
        const QString ini = Q(folder / "Trelvane.ini");
        SettingsValues settings = LoadSettings(ini);
        if (settings.OutputCharset != 6) return int{kWrongValues};
        settings.OutputCharset = 0;
        if (SaveSettings(ini, settings) != SaveOutcome::kNotReadable) return int{kWrongOutcome};
        return int{kAllAsExpected};
      },
      testing::Unprivileged());

  EXPECT_EQ(result, kAllAsExpected);
  // A replacement would probably show in the mode bits, so they are checked before the next line
  // changes them to let the content be read.
  EXPECT_EQ(testing::PermissionBits(folder / "Trelvane.ini"), 0u);
  fs::permissions(folder / "Trelvane.ini", fs::perms::owner_read);
  EXPECT_EQ(ReadBytes(folder / "Trelvane.ini"), content);
  EXPECT_EQ(testing::DirectoryEntries(folder), std::vector<std::string>{"Trelvane.ini"});
}

// Neither the per-user folder nor the program's folder can be written: the
// settings are looked for beside the program, the save fails, nothing is made.
TEST(SettingsPermissions, NoWritableFolderAnywhereFailsTheSaveQuietly) {
  TempDir dir;
  fs::create_directories(dir / "bin");
  fs::create_directories(dir / "home");
  fs::permissions(dir / "bin", fs::perms(0555));
  fs::permissions(dir / "home", fs::perms(0555));

  const int result = testing::RunInChild(
      [&] {
        // With no settings file in either folder, the expected path lies directly in bin, although
        // nothing can be created there.
        const QString ini = LocateSettingsFile({Q(dir / "bin"), Q(dir / "home")});
        if (ini != Q(dir / "bin" / "Trelvane.ini")) return int{kWrongLocation};
        // Loading a path where no file exists has to give the defaults, hence output 6.
        SettingsValues settings = LoadSettings(ini);
        if (settings.OutputCharset != 6) return int{kWrongValues};
        settings.OutputCharset = 0;
        if (SaveSettings(ini, settings) != SaveOutcome::kWriteFailed) return int{kWrongOutcome};
        return int{kAllAsExpected};
      },
      testing::Unprivileged());

  EXPECT_EQ(result, kAllAsExpected);
  // Both folders must be empty, which also rules out a subfolder made on the way to a save that
  // then failed.
  EXPECT_TRUE(fs::is_empty(dir / "bin"));
  EXPECT_TRUE(fs::is_empty(dir / "home"));
}

}  // namespace
}  // namespace trelvane::faults
