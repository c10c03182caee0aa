// A full disk while writing, made with RLIMIT_FSIZE in the child: every
// write past the limit fails with EFBIG, as on a disk with that much room.
// The failure must be reported, and no output may be left half-written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "fault_support.h"
#include "support/reference.h"

namespace trelvane::faults {
namespace {

namespace fs = std::filesystem;

constexpr rlim_t kRoom = 64 * 1024;

std::string Repeat(const std::string& piece, std::size_t size) {
  std::string text;
  while (text.size() < size) text += piece;
  return text;
}

std::string Converted(const std::string& text, int from, int to) {
  const auto result = reference::Convert(std::vector<std::uint8_t>(text.begin(), text.end()), from, to);
  return {result.bytes.begin(), result.bytes.end()};
}

const std::string kLarge1257 = Repeat("\xD0iauli\xF8 \xC0\xFEuolas\n", 4 * kRoom);
const std::string kLargeUtf8 = Converted(kLarge1257, 4, 7);
// Large enough to be written on a thread of its own: room for half the
// output, or for all of it but its last blocks, which are still on their way
// when the conversion ends.
const std::string kHuge1257 = Repeat("\xD0iauli\xF8 \xC0\xFEuolas\n", 6 << 20);
const std::string kHugeUtf8 = Converted(kHuge1257, 4, 7);
const rlim_t kHalfOfHugeUtf8 = kHugeUtf8.size() / 2;
const rlim_t kNearlyAllOfHugeUtf8 = kHugeUtf8.size() - 65536;
const rlim_t kNearlyAllOfHuge1257 = kHuge1257.size() - 65536;

struct SingleCase {
  const char* name;
  std::string from, to;
  const std::string* text;
  bool output_exists;  // an older output that must survive
  bool in_place;
  rlim_t room = kRoom;
};

void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.name; }

class DiskFullSingle : public ::testing::TestWithParam<SingleCase> {};

TEST_P(DiskFullSingle, IsReportedAndLeavesNoPartialFile) {
  const SingleCase& c = GetParam();
  TempDir dir;
  const fs::path input = dir / "in.txt";
  const fs::path output = c.in_place ? input : dir / "out.txt";
  WriteBytes(input, *c.text);
  if (c.output_exists && !c.in_place) WriteBytes(output, "old output");
  const Snapshot before = TakeSnapshot(dir.path());

  Launch launch = CliLaunch({"convert", "--from", c.from, "--to", c.to, input.string(), output.string()});
  launch.file_size_limit = c.room;
  const ProgramResult run = Execute(launch);

  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(
      run.err.find("Error: Unable to write output file.\n" + output.string() + "\nReason: File too large\n"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(TakeSnapshot(dir.path()), before) << "an output was left, changed or lost";
  EXPECT_EQ(LeftoverTemporaryFiles(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DiskFullSingle,
    ::testing::Values(
        SingleCase{"EncodeToNewFile", "1257", "utf-8", &kLarge1257, false, false},
        SingleCase{"EncodeWithBomOverOldOutput", "1257", "utf-8-bom", &kLarge1257, true, false},
        SingleCase{"RecodeOverOldOutput", "1257", "775", &kLarge1257, true, false},
        SingleCase{"DecodeOverOldOutput", "utf-8", "kbl", &kLargeUtf8, true, false},
        SingleCase{"BomAddToNewFile", "utf-8", "utf-8-bom", &kLargeUtf8, false, false},
        SingleCase{"SameCharsetCopyOverOldOutput", "1257", "1257", &kLarge1257, true, false},
        SingleCase{"DetectedSameCharsetCopy", "auto", "1257", &kLarge1257, false, false},
        SingleCase{"DecodeInPlace", "utf-8", "1257", &kLargeUtf8, false, true},
        SingleCase{"HugeEncodeToNewFile", "1257", "utf-8", &kHuge1257, false, false, kHalfOfHugeUtf8},
        SingleCase{"HugeEncodeNearlyFitting", "1257", "utf-8", &kHuge1257, false, false,
                   kNearlyAllOfHugeUtf8},
        SingleCase{"HugeDetectedDecodeOverOldOutput", "auto", "775", &kHugeUtf8, true, false,
                   kNearlyAllOfHuge1257},
        SingleCase{"HugeEncodeInPlace", "1257", "utf-8", &kHuge1257, false, true, kNearlyAllOfHugeUtf8}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that is always full: a real "No space left on device", named as
// the output or behind standard output.
TEST(DiskFull, DeviceWithNoRoomIsReported) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  TempDir dir;
  WriteBytes(dir / "in.txt", kLarge1257);
  for (const bool named : {true, false}) {
    Launch launch = CliLaunch(
        {"convert", "--from", "1257", "--to", "utf-8", (dir / "in.txt").string(), named ? "/dev/full" : "-"});
    if (!named) launch.standard_output = "/dev/full";
    const ProgramResult run = Execute(launch);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, std::string("Error: Unable to write output file.\n") +
                           (named ? "/dev/full" : "(standard output)") +
                           "\nReason: No space left on device\n");
  }
  EXPECT_EQ(testing::DirectoryEntries(dir.path()), std::vector<std::string>{"in.txt"});
}

class DiskFullBatch : public ::testing::TestWithParam<int> {};

// One file too big for the room left, between files that fit: that file
// fails and is named, the others are converted, the run goes on.
TEST_P(DiskFullBatch, FailsOnlyTheFileThatDoesNotFit) {
  const int jobs = GetParam();
  TempDir dir;
  const fs::path in = dir / "in";
  const fs::path out = dir / "out";
  fs::create_directories(in / "sub");
  fs::create_directories(out);
  const std::string small = "\xC0\xFEuolas\n";
  WriteBytes(in / "a.txt", small);
  WriteBytes(in / "big.txt", kLarge1257);
  WriteBytes(in / "c.txt", small + small);
  WriteBytes(in / "sub" / "d.txt", small);
  WriteBytes(out / "big.txt", "old output");
  const Snapshot inputs = TakeSnapshot(in);

  Launch launch = CliLaunch({"batch", "--from", "1257", "--to", "utf-8", "--recursive", "--jobs",
                             std::to_string(jobs), in.string(), out.string()});
  launch.file_size_limit = kRoom;
  const ProgramResult run = Execute(launch);

  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Error: Unable to write output file.\n" + (out / "big.txt").string() +
                         "\nReason: File too large\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(CountLinesStartingWith(run.err, "Error:"), 1) << run.err;
  EXPECT_TRUE(
      run.err.ends_with("\nConversion completed.\nNumber of converted files: 3\nNumber of failed files: 1\n"))
      << run.err;
  EXPECT_EQ(TakeSnapshot(in), inputs);
  const Snapshot want{{"a.txt", Converted(small, 4, 7)},
                      {"big.txt", "old output"},
                      {"c.txt", Converted(small + small, 4, 7)},
                      {"sub/d.txt", Converted(small, 4, 7)}};
  EXPECT_EQ(TakeSnapshot(out), want);
  EXPECT_EQ(LeftoverTemporaryFiles(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, DiskFullBatch, ::testing::Values(1, 3),
                         [](const auto& info) { return "Jobs" + std::to_string(info.param); });

}  // namespace
}  // namespace trelvane::faults
