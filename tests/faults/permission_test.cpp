// Permission denied on input files and output folders, as an unprivileged
// user: the kernel never refuses root, so the programs run as nobody.
#include <gtest/gtest.h>

#include "fault_support.h"

namespace trelvane::faults {
namespace {

namespace fs = std::filesystem;

const std::string kText = "\xC0\xFEuolas\n";
const std::string kUtf8 = "\xC4\x84\xC5\xBEuolas\n";

// A tree of readable files with one unreadable file, one unreadable folder,
// one output folder that exists read-only and one whose parent is read-only.
TEST(PermissionDenied, BatchNamesEveryRefusedFileAndConvertsTheRest) {
  TempDir dir;
  const fs::path in = dir / "in";
  const fs::path out = dir / "out";
  for (const char* folder : {"in/ok", "in/secret", "in/locked", "in/ro/new", "out/locked", "out/ro"})
    fs::create_directories(dir / folder);
  for (const char* file : {"a.txt", "ok/b.txt", "secret/c.txt", "locked/d.txt", "ro/new/e.txt", "f.txt"})
    WriteBytes(in / file, kText);
  fs::permissions(in / "f.txt", fs::perms::none);
  fs::permissions(in / "secret", fs::perms::none);
  for (const char* folder : {"out", "out/ok"}) {
    fs::create_directories(dir / folder);
    OpenToAll(dir / folder);
  }
  fs::permissions(out / "locked", fs::perms(0555));
  fs::permissions(out / "ro", fs::perms(0555));

  Launch launch =
      CliLaunch({"batch", "--from", "1257", "--to", "utf-8", "--recursive", in.string(), out.string()});
  launch.unprivileged = true;
  const ProgramResult run = Execute(launch);

  EXPECT_EQ(run.exit_code, 1);
  const auto reported = [&](const std::string& text) { return run.err.find(text) != std::string::npos; };
  EXPECT_TRUE(reported("Error: Unable to read input file:\n" + (in / "f.txt").string() +
                       "\nReason: Permission denied\n"))
      << run.err;
  EXPECT_TRUE(
      reported("Error: cannot read directory\n" + (in / "secret").string() + "\nReason: Permission denied\n"))
      << run.err;
  for (const char* refused : {"locked/d.txt", "ro/new/e.txt"})
    EXPECT_TRUE(reported("Error: Unable to write output file.\n" + (out / refused).string() + "\nReason: "))
        << refused << "\n"
        << run.err;
  EXPECT_EQ(CountLinesStartingWith(run.err, "Error:"), 4) << run.err;

  fs::permissions(in / "secret", fs::perms::owner_all);
  fs::permissions(in / "f.txt", fs::perms::owner_read);
  const Snapshot want_out{{"a.txt", kUtf8}, {"ok/b.txt", kUtf8}};
  EXPECT_EQ(TakeSnapshot(out), want_out);
  EXPECT_EQ(TakeSnapshot(in).size(), 6u);
  EXPECT_EQ(LeftoverTemporaryFiles(dir.path()), std::vector<std::string>{});
}

TEST(PermissionDenied, BatchOutputDirectoryThatCannotBeMadeStopsBeforeAnyFile) {
  TempDir dir;
  fs::create_directories(dir / "in");
  fs::create_directories(dir / "locked");
  fs::permissions(dir / "locked", fs::perms(0555));
  WriteBytes(dir / "in" / "a.txt", kText);
  const fs::path out = dir / "locked" / "out";

  Launch launch = CliLaunch({"batch", "--to", "utf-8", (dir / "in").string(), out.string()});
  launch.unprivileged = true;
  const ProgramResult run = Execute(launch);

  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "Error: failed to create\n" + out.string() + "\ndirectory.\nReason: Permission denied\n");
  EXPECT_TRUE(fs::is_empty(dir / "locked"));
}

// The file may be written, its folder not: the temporary output cannot be
// made beside it, so the conversion fails and the file stays as it was.
TEST(PermissionDenied, InPlaceConversionInAReadOnlyFolderKeepsTheFile) {
  TempDir dir;
  fs::create_directories(dir / "ro");
  const fs::path file = dir / "ro" / "a.txt";
  WriteBytes(file, kText);
  fs::permissions(file, fs::perms(0666));
  fs::permissions(dir / "ro", fs::perms(0555));

  Launch launch = CliLaunch({"convert", "--to", "utf-8", file.string(), file.string()});
  launch.unprivileged = true;
  const ProgramResult run = Execute(launch);

  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(
      run.err.find("Error: Unable to write output file.\n" + file.string() + "\nReason: Permission denied\n"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(file), kText);
  EXPECT_EQ(testing::DirectoryEntries(dir / "ro"), std::vector<std::string>{"a.txt"});
}

// A drop folder: files may be made in it, its listing may not be read.
// That is all an output needs.
TEST(PermissionDenied, WriteOnlyFolderStillTakesOutputs) {
  TempDir dir;
  fs::create_directories(dir / "drop");
  WriteBytes(dir / "in.txt", kText);
  fs::permissions(dir / "drop", fs::perms(0333));

  Launch launch = CliLaunch({"convert", "--from", "1257", "--to", "utf-8", (dir / "in.txt").string(),
                             (dir / "drop" / "out.txt").string()});
  launch.unprivileged = true;
  const ProgramResult run = Execute(launch);

  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "drop" / "out.txt"), kUtf8);
  EXPECT_EQ(LeftoverTemporaryFiles(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace trelvane::faults
