// trelvane-cli batch run as a program, on real directory trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/files.h"
#include "support/processes.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::TempDir;

ProgramResult Batch(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "batch");
  ProgramResult run = testing::RunCli(arguments);
#ifdef _WIN32
  // Reports are text, whose lines the C library ends with \r\n on Windows.
  for (std::string* text : {&run.out, &run.err})
    for (std::size_t at = text->find("\r\n"); at != std::string::npos; at = text->find("\r\n", at))
      text->erase(at, 1);
#endif
  return run;
}

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  testing::WriteBytes(path, bytes);
}

// Every regular file below `root`, by its path relative to it, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(root).generic_string()] = ReadBytes(entry.path());
  return files;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The lines of a report, without their line breaks.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

std::multiset<std::string> LineSet(const std::string& text) {
  const std::vector<std::string> lines = Lines(text);
  return {lines.begin(), lines.end()};
}

// The system's iconv program, the oracle. A Windows build has none: under
// Wine /usr/bin/iconv is visible, but it is a Linux executable that a test
// program there cannot start.
bool HaveIconv() {
#ifdef _WIN32
  return false;
#else
  return fs::exists("/usr/bin/iconv");
#endif
}

std::string Iconv(const char* from, const char* to, const std::string& bytes) {
  const ProgramResult run = testing::RunProgram({"/usr/bin/iconv", "-f", from, "-t", to}, bytes);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// Lithuanian letters and ASCII only: the bytes iconv and the program agree on.
const std::vector<std::string> kTexts = {
    "\xC4\x84\xC5\xBEuolas, \xC4\x8Ciurlionis\n",
    "\xC4\xAE\xC5\xA0\xC5\xB2\xC5\xAA\xC5\xBD \xC4\x85\xC4\x8D\xC4\x99\xC4\x97\xC4\xAF\n",
    "K\xC4\x99stutis ir \xC5\xA0iauliai.\r\n",
    "",
};

TEST(BatchCli, ConvertsTheMirroredTreeAsIconvDoes) {
  if (!HaveIconv()) GTEST_SKIP() << "no iconv program";
  TempDir dir;
  const fs::path in = dir / "in";
  const std::vector<std::string> names = {"a.txt", "sub/b.TXT", "sub/deeper/c.xml", "d.h"};
  std::map<std::string, std::string> expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string cp1257 = Iconv("UTF-8", "CP1257", kTexts[i]);
    Write(in / names[i], cp1257);
    expected[names[i]] = Iconv("CP1257", "UTF-8", cp1257);
  }
  Write(in / "skipped.dat", "\xD0");
  Write(in / "sub" / "noext", "\xD0");

  const ProgramResult run =
      Batch({"--from", "1257", "--to", "utf-8", "--recursive", in.string(), (dir / "new" / "out").string()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Conversion completed.\nNumber of converted files: 4\n");
  EXPECT_EQ(Tree(dir / "new" / "out"), expected);

  // Without --recursive only the top directory; the item list decides the rest.
  const ProgramResult flat = Batch(
      {"--from", "1257", "--to", "utf-8", "--extensions", "dat; ", in.string(), (dir / "flat").string()});
  EXPECT_EQ(flat.exit_code, 0) << flat.err;
  EXPECT_EQ(flat.err, "Conversion completed.\nNumber of converted files: 1\n");
  EXPECT_EQ(Tree(dir / "flat"), (std::map<std::string, std::string>{{"skipped.dat", "\xC5\xA0"}}));
}

// A folder of private letters stays private in the copy, as with cp -r.
TEST(BatchCli, PrivateFoldersAndFilesStayPrivate) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows folders have no mode bits to keep private";
#endif
  const testing::ScopedUmask mask(022);
  TempDir dir;
  Write(dir / "tree" / "private" / "a.txt", "\xD0iauli\xF8");
  fs::permissions(dir / "tree" / "private" / "a.txt", fs::perms(0600));
  fs::permissions(dir / "tree" / "private", fs::perms(0700));
  const ProgramResult run = Batch(
      {"--recursive", "--from", "1257", "--to", "utf-8", (dir / "tree").string(), (dir / "out").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(testing::PermissionBits(dir / "out" / "private"), 0700u);
  if (testing::kOutputsTakeTheInputsBits) {
    EXPECT_EQ(testing::PermissionBits(dir / "out" / "private" / "a.txt"), 0600u);
  }
}

TEST(BatchCli, AllCharactersConvertsEveryFileAsIconvDoes) {
  if (!HaveIconv()) GTEST_SKIP() << "no iconv program";
  TempDir dir;
  const std::string text =
      "\xE2\x80\x9E\xC5\xA0iauliai\xE2\x80\x9C \xE2\x80\x93 \xE2\x82\xAC"
      "5, caf\xC3\xA9\n";
  const std::string cp1257 = Iconv("UTF-8", "CP1257", text);
  Write(dir / "in" / "a.txt", cp1257);
  Write(dir / "in" / "sub" / "b.txt", cp1257);
  const ProgramResult run = Batch({"--all-characters", "--from", "1257", "--to", "utf-8", "--recursive",
                                   (dir / "in").string(), (dir / "out").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Tree(dir / "out"), (std::map<std::string, std::string>{{"a.txt", text}, {"sub/b.txt", text}}));
}

TEST(BatchCli, DryRunListsEveryFileAndWritesNothing) {
  TempDir dir;
  const fs::path in = fs::canonical(dir.path()) / "in";
  Write(in / "a.txt", "\xD0iauli\xF8");
  Write(in / "sub" / "b.txt", "plain");
  const std::string out = (fs::canonical(dir.path()) / "out").string();

  const ProgramResult run = Batch({"--to", "utf-8", "--dry-run", "--recursive", in.string(), out});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "Number of files to convert: 2\n");
  EXPECT_EQ(run.out, "4\tWindows-1257\t" + (in / "a.txt").string() + '\t' +
                         (fs::path(out) / "a.txt").string() + "\t0\n" + "0\tASCII\t" +
                         (in / "sub" / "b.txt").string() + '\t' + (fs::path(out) / "sub" / "b.txt").string() +
                         "\t0\n");
  EXPECT_FALSE(fs::exists(out));

  // The count of characters a conversion would leave out or change.
  Write(in / "c.txt", std::string("\xD0iauli\xF8 \x80\x00", 10));
  const ProgramResult lossy = Batch({"--to", "utf-8", "--dry-run", in.string(), out});
  EXPECT_EQ(lossy.exit_code, 0) << lossy.err;
  // In the walk's order, which is the file system's.
  EXPECT_EQ(LineSet(lossy.out),
            (std::multiset<std::string>{"4\tWindows-1257\t" + (in / "a.txt").string() + '\t' +
                                            (fs::path(out) / "a.txt").string() + "\t0",
                                        "4\tWindows-1257\t" + (in / "c.txt").string() + '\t' +
                                            (fs::path(out) / "c.txt").string() + "\t2"}));
  EXPECT_EQ(lossy.err, "Number of files to convert: 2\nFiles with characters left out or changed: 1\n");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_EQ(testing::DirectoryEntries(dir.path()), std::vector<std::string>{"in"});
}

TEST(BatchCli, CarefulDetectsEachFileCarefully) {
  TempDir dir;
  const fs::path in = fs::canonical(dir.path()) / "in";
  Write(in / "a.txt", "M\xFBs\xF8 namai");  // Windows-1257, which the vote takes for KBL
  const fs::path out = fs::canonical(dir.path()) / "out";

  ProgramResult run = Batch({"--to", "utf-8", "--careful", "--dry-run", in.string(), out.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "4\tWindows-1257\t" + (in / "a.txt").string() + '\t' + (out / "a.txt").string() + "\t0\n");
  run = Batch({"--to", "utf-8", "--careful", in.string(), out.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(out / "a.txt"),
            "M\xC5\xAB"
            "s\xC5\xB3 namai");
  run = Batch({"--to", "utf-8", "--careful", "--from", "1257", in.string(), out.string()});
  EXPECT_EQ(run.exit_code, 2);
}

TEST(BatchCli, LossesAreNamedAndStrictSkipsThoseFiles) {
  TempDir dir;
  const fs::path in = fs::canonical(dir.path()) / "in";
  const fs::path out = fs::canonical(dir.path()) / "out";
  Write(in / "clean.txt", "\xC5\xA0iauli\xC5\xB3 \xE2\x80\x93");
  Write(in / "lossy.txt", "caf\xC3\xA9 \xC5\xA0");

  ProgramResult run = Batch({"--from", "utf-8", "--to", "1257", in.string(), out.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Lines(run.err),
            (std::vector<std::string>{
                (in / "lossy.txt").string() + ": 1 character left out or changed (first at byte 3)",
                "Conversion completed.", "Number of converted files: 2",
                "Files with characters left out or changed: 1"}));
  EXPECT_EQ(ReadBytes(out / "lossy.txt"), "caf \xD0");

  // A refused file is named and counted on its own line: neither converted
  // nor among the files with characters left out or changed.
  fs::remove_all(out);
  for (const char* jobs : {"1", "2"}) {
    run = Batch({"--strict", "--jobs", jobs, "--from", "utf-8", "--to", "1257", in.string(), out.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(
        Lines(run.err),
        (std::vector<std::string>{
            (in / "lossy.txt").string() + ": Refused, nothing was written: 1 character would be left out or "
                                          "changed (first at byte 3).",
            "Conversion completed.", "Number of converted files: 1", "Number of refused files: 1"}));
    EXPECT_EQ(Tree(out), (std::map<std::string, std::string>{{"clean.txt", "\xD0iauli\xF8 -"}}));
  }
}

TEST(BatchCli, TwoJobsGiveTheSameFilesReportsAndCount) {
  TempDir dir;
  const fs::path in = dir / "in";
  for (int i = 0; i < 300; ++i) {
    std::string file = std::to_string(i);
    file.append(i % 5 ? ".txt" : ".c");
    const fs::path name = fs::path("d").concat(std::to_string(i % 7)) / fs::path("f").concat(file);
    std::string text(static_cast<std::size_t>(i) * 37 % 5000, 'a');
    text += "\xD0\xF8\n";
    Write(in / name, text);
  }
  for (const char* out : {"out1", "out2"}) {
    // Outputs that cannot be written: a directory stands where each should go.
    for (const char* blocked : {"d1/f8.txt", "d3/f101.txt", "d6/f293.txt"})
      fs::create_directories(dir / out / blocked);
  }
  const auto run = [&](const char* jobs, const char* out) {
    return Batch({"--from", "1257", "--to", "utf-8-bom", "--extensions", "txt;c;*", "--recursive", "--jobs",
                  jobs, in.string(), (dir / out).string()});
  };
  const ProgramResult one = run("1", "out1");
  const ProgramResult two = run("2", "out2");

  EXPECT_EQ(one.exit_code, 1);
  EXPECT_EQ(two.exit_code, 1);
  // Each blocked output twice (by its own item and by "*"), each time named
  // with the reason; the files written are counted apart from the failures.
  const std::vector<std::string> lines = Lines(one.err);
  ASSERT_EQ(lines.size(), 6u * 3 + 3) << one.err;
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(lines[i * 3], "Error: Unable to write output file.");
    const std::string name = fs::path(lines[i * 3 + 1]).filename().string();
    EXPECT_TRUE(name == "f8.txt" || name == "f101.txt" || name == "f293.txt") << lines[i * 3 + 1];
    EXPECT_EQ(lines[i * 3 + 2], "Reason: " + std::make_error_code(std::errc::is_a_directory).message());
  }
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"Conversion completed.", "Number of converted files: 594",
                                      "Number of failed files: 6"}));
  EXPECT_EQ(Replace(two.err, "out2", "out1"), one.err);
  EXPECT_EQ(Tree(dir / "out2"), Tree(dir / "out1"));
  EXPECT_EQ(Tree(dir / "out1").size(), 297u);
}

TEST(BatchCli, AFailedFileIsNamedAndGivesExitCodeOne) {
  TempDir dir;
  const fs::path in = dir / "in";
  Write(in / "a.txt", "a");
  Write(in / "b.txt", "b");
  fs::create_directories(dir / "out" / "b.txt");

  const ProgramResult run = Batch({"--to", "utf-8-bom", in.string(), (dir / "out").string()});
  EXPECT_EQ(run.exit_code, 1);
  // One file written and counted as converted; the other named and counted as failed.
  EXPECT_EQ(Lines(run.err),
            (std::vector<std::string>{
                "Error: Unable to write output file.", (fs::canonical(dir.path()) / "out" / "b.txt").string(),
                "Reason: " + std::make_error_code(std::errc::is_a_directory).message(),
                "Conversion completed.", "Number of converted files: 1", "Number of failed files: 1"}));
  EXPECT_EQ(ReadBytes(dir / "out" / "a.txt"),
            "\xEF\xBB\xBF"
            "a");
}

TEST(BatchCli, FilesBelowALinkOutOfTheOutputTreeAreSkippedAndNamed) {
  if (!testing::CanMakeSymbolicLinks()) GTEST_SKIP() << "symbolic links cannot be made here";
  TempDir dir;
  const fs::path in = fs::canonical(dir.path()) / "in";
  const fs::path out = fs::canonical(dir.path()) / "out";
  Write(in / "a.txt", "a");
  Write(in / "x" / "b.txt", "b");
  Write(in / "x" / "c.txt", "c");
  fs::create_directories(dir / "elsewhere");
  fs::create_directories(out);
  fs::create_directory_symlink(dir / "elsewhere", out / "x");

  const ProgramResult run = Batch({"--to", "utf-8-bom", "--recursive", in.string(), out.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  // The directory once, then the count of each kind and the skipped names.
  EXPECT_EQ(run.err, "Error: the directory\n" + (out / "x").string() +
                         "\nleads outside the output directory\n" + out.string() +
                         "\nIts files are skipped.\n" +
                         "Conversion completed.\nNumber of converted files: 1\nNumber of skipped files: 2\n" +
                         (in / "x" / "b.txt").string() + '\n' + (in / "x" / "c.txt").string() + '\n');
}

TEST(BatchCli, DirectoriesThatCannotServeEndTheRunBeforeAnyFile) {
  TempDir dir;
  Write(dir / "in" / "a.txt", "a");
  Write(dir / "file", "x");
  const std::string missing = (dir / "missing").string();
  const ProgramResult no_input = Batch({"--to", "utf-8", missing, (dir / "out").string()});
  EXPECT_EQ(no_input.exit_code, 1);
  EXPECT_EQ(no_input.err, "Error: input directory\n" + missing + "\ndoes not exist\n");

  const std::string blocked = (dir / "file" / "out").string();
  const ProgramResult no_output = Batch({"--to", "utf-8", (dir / "in").string(), blocked});
  EXPECT_EQ(no_output.exit_code, 1);
  EXPECT_EQ(no_output.err, "Error: failed to create\n" + blocked + "\ndirectory.\nReason: " +
                               std::make_error_code(std::errc::not_a_directory).message() + '\n');
  EXPECT_EQ(testing::DirectoryEntries(dir.path()), (std::vector<std::string>{"file", "in"}));
}

// Folder names relative to the working folder, the output one not there yet
// (and with no parent named), as a shell user types them.
TEST(BatchCli, RelativeFolderNamesWorkAndTheOutputIsMade) {
  TempDir dir;
  Write(dir / "in" / "sub" / "a.txt", "\xe0\xfe");  // ąž in Windows-1257
  testing::Launch launch =
      testing::CliLaunch({"batch", "--recursive", "--from", "1257", "--to", "utf-8", "in", "out"});
  launch.working_directory = dir.path();
  const ProgramResult run = testing::Execute(launch);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(dir / "out" / "sub" / "a.txt"), "\xc4\x85\xc5\xbe");
}

// A dry run adds the line endings each file would change as a sixth field;
// a run writes them changed, equal charsets included, and sums them.
TEST(BatchCli, LineEndingsAreListedCountedAndWritten) {
  TempDir dir;
  const fs::path in = fs::canonical(dir.path()) / "in";
  Write(in / "dos.txt", "\xD0iauli\xF8\r\nb\r\n\x1A");
  Write(in / "unix.txt", "a\nb\nc\n");
  const fs::path out = fs::canonical(dir.path()) / "out";

  const ProgramResult listed = Batch(
      {"--from", "1257", "--to", "1257", "--line-endings", "dos", "--dry-run", in.string(), out.string()});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  EXPECT_EQ(
      LineSet(listed.out),
      (std::multiset<std::string>{
          "4\tWindows-1257\t" + (in / "dos.txt").string() + '\t' + (out / "dos.txt").string() + "\t0\t0",
          "4\tWindows-1257\t" + (in / "unix.txt").string() + '\t' + (out / "unix.txt").string() + "\t0\t3"}));
  EXPECT_EQ(listed.err, "Number of files to convert: 2\nLine endings changed: 3\n");
  EXPECT_FALSE(fs::exists(out));

  const ProgramResult run =
      Batch({"--from", "1257", "--to", "utf-8", "--line-endings", "unix", in.string(), out.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "Conversion completed.\nNumber of converted files: 2\nLine endings changed: 2\n");
  EXPECT_EQ(ReadBytes(out / "dos.txt"), "\xC5\xA0iauli\xC5\xB3\nb\n");
  EXPECT_EQ(ReadBytes(out / "unix.txt"), "a\nb\nc\n");
}

TEST(BatchCli, UsageErrorsExitWithTwoAndTouchNothing) {
  TempDir dir;
  Write(dir / "in" / "a.txt", "a");
  const std::string in = (dir / "in").string();
  const std::string out = (dir / "out").string();
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {in, out},
           {"--to", "auto", in, out},
           {"--to", "utf-8", "--jobs", "0", in, out},
           {"--to", "utf-8", "--extensions", "txt;[ab", in, out},
           {"--to", "utf-8", in},
           {"--to", "utf-8", "--line-endings", "mac", in, out},
       }) {
    const ProgramResult run = Batch(arguments);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
  }
  EXPECT_EQ(testing::DirectoryEntries(dir.path()), std::vector<std::string>{"in"});
}

}  // namespace
}  // namespace trelvane
