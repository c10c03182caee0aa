// trelvane-cli on Windows, run as a program: Lithuanian file and folder
// names, standard streams without line-ending changes, files held open by
// another program, read-only files, a folder name that is a file.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/files.h"
#include "support/processes.h"
#include "trelvane/path_text.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Runs trelvane-cli once. The list begins with the subcommand, not with the program's path;
// standard input is empty unless a test gives it.
ProgramResult Cli(std::vector<std::string> arguments, const std::string& stdin_data = {},
                  std::vector<std::string> environment = {}) {
  testing::Launch launch = testing::CliLaunch(std::move(arguments));
  launch.standard_input = stdin_data;
  launch.environment = std::move(environment);
  return testing::Execute(launch);
}

// "Šiaulių ąžuolas" in Windows-1257 and in UTF-8, with both line endings.
const std::string k1257 = "\xD0iauli\xF8 \xE0\xFEuolas\r\nK\xE6stutis\n";
// The text of k1257 again: D0 becomes C5 A0 and F8 becomes C5 B3, while CR LF and the lone LF stay
// as they are. A stream that translated line endings would break the comparison.
const std::string kUtf8 = "\xC5\xA0iauli\xC5\xB3 \xC4\x85\xC5\xBEuolas\r\nK\xC4\x99stutis\n";
const std::string kFolder = "lai\xC5\xA1kai";                                 // laiškai
const std::string kFile = "\xC5\xA0iauli\xC5\xB3 \xC4\x85\xC5\xBEuolas.txt";  // Šiaulių ąžuolas.txt
// The literal is split after BE because a hex escape swallows every hex digit that follows: with
// the e of "emai" directly behind it, the escape would read BEe.
const std::string kRegion =
    "\xC5\xBE"
    "emai\xC4\x8D"
    "iai";  // žemaičiai

// The UTF-8 text of a name below `dir`, as a user would type it.
std::string Named(const TempDir& dir, const std::string& relative) {
  return Utf8Name(dir.path()) + "\\" + relative;
}

TEST(WindowsCli, LithuanianNamesIntoANewAndAnExistingOutput) {
  TempDir dir;
  const fs::path folder = dir.MakeDirectory(PathFromUtf8(kFolder));
  WriteBytes(folder / PathFromUtf8(kFile), k1257);
  const std::string input = Named(dir, kFolder + "\\" + kFile);
  const std::string output = Named(dir, kFolder + "\\utf-8 " + kFile);
  // The first round has to create the output; the second finds it there and has to replace it.
  for (const char* round : {"new", "existing"}) {
    const ProgramResult run = Cli({"convert", "--from", "1257", "--to", "utf-8", input, output});
    EXPECT_EQ(run.exit_code, 0) << round << ": " << run.err;
    EXPECT_EQ(ReadBytes(PathFromUtf8(output)), kUtf8) << round;
  }
  // The list is exact, so a temporary file left behind by either round fails the test too.
  EXPECT_EQ(testing::DirectoryEntries(folder), (std::vector<std::string>{"utf-8 " + kFile, kFile}));
}

TEST(WindowsCli, StandardStreamsKeepEveryByteOnEveryKernel) {
  for (const char* kernel : {"portable", "avx2", "avx512"}) {
    const ProgramResult run = Cli({"convert", "--from", "1257", "--to", "utf-8", "-", "-"}, k1257,
                                  {std::string("TRELVANE_KERNEL=") + kernel});
    EXPECT_EQ(run.exit_code, 0) << kernel << ": " << run.err;
    EXPECT_EQ(run.out, kUtf8) << kernel;
  }
}

// Detection reads standard input twice; beyond the 4 MiB kept in memory the
// second time comes from a scratch file in the temporary folder.
TEST(WindowsCli, LargeStandardInputIsDetectedAndConverted) {
  // k1257 has 26 bytes, so 200,000 copies make 5,200,000 bytes, past the 4,194,304 kept in memory.
  std::string input, expected;
  for (int i = 0; i < 200'000; ++i) {
    input += k1257;
    expected += kUtf8;
  }
  // Without --from the charset has to be detected first, and the output is whole only if the
  // second reading starts again at the first byte.
  const ProgramResult run = Cli({"convert", "--to", "utf-8", "-", "-"}, input);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, expected);
}

TEST(WindowsCli, InPlaceWithBackupUnderALithuanianName) {
  TempDir dir;
  const fs::path file = dir.Write(PathFromUtf8(kFile), k1257);
  const ProgramResult run =
      Cli({"convert", "--from", "1257", "--to", "utf-8", "--in-place", "--backup", Named(dir, kFile)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(file), kUtf8);
  // The backup's name is the whole file name, extension included, with a tilde added.
  EXPECT_EQ(ReadBytes(PathFromUtf8(Named(dir, kFile + "~"))), k1257);
}

TEST(WindowsCli, BatchOverLithuanianFolders) {
  TempDir dir;
  dir.Write(PathFromUtf8("in\\" + kFolder + "\\" + kFile), k1257);
  dir.Write(PathFromUtf8("in\\" + kRegion + "\\a.txt"), k1257);
  // The folder "out" does not exist yet: the run has to create it and repeat both subfolders under
  // it.
  const ProgramResult run =
      Cli({"batch", "--from", "1257", "--to", "utf-8", "--recursive", Named(dir, "in"), Named(dir, "out")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(PathFromUtf8(Named(dir, "out\\" + kFolder + "\\" + kFile))), kUtf8);
  EXPECT_EQ(ReadBytes(PathFromUtf8(Named(dir, "out\\" + kRegion + "\\a.txt"))), kUtf8);
}

// The reason names the file, and the old output is untouched.
struct Refusal {
  // Picks the setup in the test body and, with spaces and hyphens replaced, ends the test's name.
  const char* name;
  const char* reason;
};

class WindowsCliRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(WindowsCliRefusal, LeavesTheOldOutputAndSaysWhy) {
  TempDir dir;
  dir.Write("in.txt", k1257);
  const fs::path out = dir.Write(PathFromUtf8(kFile), "old");
  HANDLE held = INVALID_HANDLE_VALUE;
  const std::string what = GetParam().name;
  std::string input = Named(dir, "in.txt");
  // Share mode 0 denies every other open of the file until the handle is closed.
  if (what == "in use")  // as an editor that locks its file holds it
    held = ::CreateFileW(out.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  else if (what == "read-only")
    ::SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_READONLY);
  else if (what == "missing input")
    input = Named(dir, "nowhere.txt");
  const ProgramResult run = Cli({"convert", "--from", "1257", "--to", "utf-8", input, Named(dir, kFile)});
  // The handle has to go before ReadBytes below, which could not open the file while it is held.
  // The attribute is reset because Windows refuses to delete a read-only file, and the temporary
  // folder has to be removable.
  if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
  ::SetFileAttributesW(out.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
  // With a missing input the message is about nowhere.txt, so only the other two cases have to
  // name the output.
  if (what != "missing input") {
    EXPECT_NE(run.err.find(kFile), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadBytes(out), "old");
  EXPECT_EQ(testing::DirectoryEntries(dir.path()), (std::vector<std::string>{"in.txt", kFile}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsCliRefusal,
                         ::testing::Values(Refusal{"in use", "in use by another program"},
                                           Refusal{"read-only", "read-only"},
                                           Refusal{"missing input", "nowhere.txt"}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "read-only" becomes "read_only".
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ' || c == '-') c = '_';
                           return name;
                         });

TEST(WindowsCli, AFolderNameThatIsAFileFails) {
  TempDir dir;
  dir.Write("in.txt", k1257);
  dir.Write("plain.txt", "old");
  // plain.txt stands where the path needs a folder, so the output cannot be created, and the file
  // has to survive the attempt.
  const ProgramResult run = Cli(
      {"convert", "--from", "1257", "--to", "utf-8", Named(dir, "in.txt"), Named(dir, "plain.txt\\out.txt")});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(ReadBytes(dir / "plain.txt"), "old");
  EXPECT_EQ(testing::DirectoryEntries(dir.path()), (std::vector<std::string>{"in.txt", "plain.txt"}));
}

}  // namespace
}  // namespace trelvane
