// Files that vanish or change between the walk that found them and their
// conversion. A preloaded library (fault_shim.cpp) does the change
// when the batch opens the first file of the input tree, after the walk.
#include <gtest/gtest.h>

#include "fault_support.h"

namespace trelvane::faults {
namespace {

namespace fs = std::filesystem;

// The same word in Windows-1257 and in UTF-8: the two letter bytes C0 FE become C4 84 C5 BE, the
// rest is ASCII and stays.
const std::string kText = "\xC0\xFEuolas\n";
const std::string kUtf8 = "\xC4\x84\xC5\xBEuolas\n";
// Differs from kText, so the output shows whether the old or the new content of a replaced file
// was read.
const std::string kOtherText = "\xD0iauli\xF8 \xD0iauli\xF8\n";
const std::string kOtherUtf8 = "\xC5\xA0iauli\xC5\xB3 \xC5\xA0iauli\xC5\xB3\n";

// One change to the input tree and what must come of it. The exit code, the error lines and the
// final report are all derived from `missing`, so a new case needs no numbers of its own.
struct VanishCase {
  const char* name;
  const char* victim;                // below the input directory
  std::string action;                // for the shim; "rename:" is completed with the source
  std::vector<std::string> missing;  // reported as gone, below the input directory
  Snapshot outputs;                  // the output tree afterwards
};

void PrintTo(const VanishCase& c, std::ostream* os) { *os << c.name; }

class VanishedOrChanged : public ::testing::TestWithParam<VanishCase> {};

TEST_P(VanishedOrChanged, IsReportedOrConvertedAsItIsNow) {
  const VanishCase& c = GetParam();
  TempDir dir;
  // Canonical, so that the command line, the shim's variables and the expected messages spell each
  // path alike even when the temporary directory is reached through a link.
  const fs::path in = fs::canonical(dir.path()) / "in";
  const fs::path out = fs::canonical(dir.path()) / "out";
  fs::create_directories(in / "sub");
  for (const char* file : {"a.txt", "b.txt", "c.txt", "sub/d.txt", "sub/e.txt"}) WriteBytes(in / file, kText);
  // Lies beside the input directory, not in it; otherwise the walk would find a sixth file.
  WriteBytes(dir / "replacement", kOtherText);
  const std::string action = c.action == "rename:" ? "rename:" + (dir / "replacement").string() : c.action;

  Launch launch =
      CliLaunch({"batch", "--from", "1257", "--to", "utf-8", "--recursive", in.string(), out.string()});
  launch.environment =
      WithFaultShim({"TRELVANE_FAULT_WATCH=" + in.string() + "/", "TRELVANE_FAULT_ACTION=" + action,
                     "TRELVANE_FAULT_VICTIM=" + (in / c.victim).string()});
  const ProgramResult run = Execute(launch);

  // One file gone makes the exit code 1, yet the batch goes on: the remaining files must still
  // appear in `outputs`.
  EXPECT_EQ(run.exit_code, c.missing.empty() ? 0 : 1) << run.err;
  for (const std::string& gone : c.missing)
    EXPECT_NE(run.err.find("Error: Unable to open input file:\n" + (in / gone).string() + "\n"),
              std::string::npos)
        << gone << "\n"
        << run.err;
  // With the search above this means one error for each missing file and no further ones.
  EXPECT_EQ(CountLinesStartingWith(run.err, "Error:"), static_cast<int>(c.missing.size())) << run.err;
  // The files gone are failures, not converted files.
  std::string report =
      "Conversion completed.\nNumber of converted files: " + std::to_string(5 - c.missing.size()) + "\n";
  // FolderRemoved loses two of the five files: 3 converted, then a line with 2 failed. Without
  // failures that line must be absent.
  if (!c.missing.empty()) report += "Number of failed files: " + std::to_string(c.missing.size()) + "\n";
  // The report is either the whole error output or its last lines; the leading line break makes
  // sure it starts on a line of its own.
  EXPECT_TRUE(run.err == report || run.err.ends_with("\n" + report)) << run.err;
  EXPECT_EQ(TakeSnapshot(out), c.outputs);
  EXPECT_EQ(LeftoverTemporaryFiles(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, VanishedOrChanged,
    ::testing::Values(
        VanishCase{"Deleted",
                   "b.txt",
                   "unlink",
                   {"b.txt"},
                   {{"a.txt", kUtf8}, {"c.txt", kUtf8}, {"sub/d.txt", kUtf8}, {"sub/e.txt", kUtf8}}},
        VanishCase{"BecameADirectory",
                   "c.txt",
                   "directory",
                   {"c.txt"},
                   {{"a.txt", kUtf8}, {"b.txt", kUtf8}, {"sub/d.txt", kUtf8}, {"sub/e.txt", kUtf8}}},
        VanishCase{"FolderRemoved",
                   "sub",
                   "remove-tree",
                   {"sub/d.txt", "sub/e.txt"},
                   {{"a.txt", kUtf8}, {"b.txt", kUtf8}, {"c.txt", kUtf8}}},
        VanishCase{
            "Emptied",
            "a.txt",
            "truncate",
            {},
            {{"a.txt", ""}, {"b.txt", kUtf8}, {"c.txt", kUtf8}, {"sub/d.txt", kUtf8}, {"sub/e.txt", kUtf8}}},
        VanishCase{"ReplacedByOtherText",
                   "sub/d.txt",
                   "rename:",
                   {},
                   {{"a.txt", kUtf8},
                    {"b.txt", kUtf8},
                    {"c.txt", kUtf8},
                    {"sub/d.txt", kOtherUtf8},
                    {"sub/e.txt", kUtf8}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trelvane::faults
