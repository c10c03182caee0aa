/*
 * Checks the path and message helpers behind a batch run, without starting a run. The path tests
 * go from pure text to the file system: mirroring works on path strings alone, while directory
 * normalising, the containment check and parent creation need real folders and links in a
 * temporary tree. The message tests compare finished English texts byte for byte, line ends
 * included. The tests share no state, so they can run in whatever order is convenient.
 */
#include "trelvane/batch_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "support/files.h"
#include "trelvane/batch_plan.h"
#include "trelvane/batch_run.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;

// One row of the mirror table: input directory, output directory, a path found by the walk, and
// the expected output path, where nullopt means the path must be turned down.
struct MirrorCase {
  std::string input;
  std::string output;
  std::string found;
  std::optional<std::string> expected;
};

class MirrorOutputPathTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorOutputPathTest, RepeatsThePlaceBelowTheOutputDirectory) {
  const MirrorCase& c = GetParam();
  const std::optional<fs::path> out = MirrorOutputPath(c.input, c.output, c.found);
  if (c.expected) {
    ASSERT_TRUE(out.has_value()) << c.found;
    // Compared in generic form, so the table can use forward slashes on platforms with another
    // separator.
    EXPECT_EQ(out->generic_string(), *c.expected);
  } else {
    // The streamed text is evaluated only when the expectation fails, that is when a path did come
    // back, so the dereference never meets an empty optional.
    EXPECT_FALSE(out.has_value()) << out->generic_string();
  }
}

INSTANTIATE_TEST_SUITE_P(Native, MirrorOutputPathTest,
                         ::testing::Values(
                             // Trailing separators on either side, or on neither, change nothing.
                             MirrorCase{"/d/in", "/d/out", "/d/in/x/a.txt", "/d/out/x/a.txt"},
                             MirrorCase{"/d/in/", "/d/out", "/d/in/x/a.txt", "/d/out/x/a.txt"},
                             MirrorCase{"/d/in", "/d/out/", "/d/in/x/a.txt", "/d/out/x/a.txt"},
                             MirrorCase{"/d/in/", "/d/in_out/", "/d/in/sub/a.txt", "/d/in_out/sub/a.txt"},
                             MirrorCase{"/", "/out", "/a.txt", "/out/a.txt"},
                             MirrorCase{"/d/in", "/d/in", "/d/in/a.txt", "/d/in/a.txt"},
                             // Nothing ends up outside the output directory.
                             MirrorCase{"/d/in", "/d/out", "/d/in/../etc/passwd", std::nullopt},
                             MirrorCase{"/d/in", "/d/out", "/d/in/x/../../y", std::nullopt},
                             MirrorCase{"/d/in", "/d/out", "/d/inx/a.txt", std::nullopt},
                             MirrorCase{"/d/in", "/d/out", "/d/in", std::nullopt},
                             MirrorCase{"/d/in", "/d/out", "/d/in/.", std::nullopt},
                             MirrorCase{"/d/in", "/d/out", "/e/a.txt", std::nullopt},
                             MirrorCase{"/d/in", "/d/out", "relative/a.txt", std::nullopt},
                             // Spelled differently but inside: normalised first.
                             MirrorCase{"/d/in", "/d/out", "/d/in/./x/../a.txt", "/d/out/a.txt"},
                             MirrorCase{"/d//in/.", "/d/out/a/..", "/d/in/a.txt", "/d/out/a.txt"}));

TEST(NormaliseRunDirectory, ResolvesDotsSeparatorsAndLinks) {
  if (!testing::CanMakeSymbolicLinks()) GTEST_SKIP() << "symbolic links cannot be made here";
  testing::TempDir tree;
  const fs::path in = tree.MakeDirectory("in");
  tree.MakeDirectory("in/sub");
  fs::create_directory_symlink(in / "sub", tree.path() / "link");
  // The temporary directory may itself lie behind a link, so the expected path starts from its
  // canonical form.
  const fs::path root = fs::canonical(tree.path());
  // The last text shows why links are resolved before dots: link points to in/sub, so link/.. is
  // in. Cancelling the two names as plain text would give the temporary directory instead.
  for (const fs::path& text : {in, fs::path(in.string() + "/"), in / "sub" / "..",
                               fs::path(in.string() + "//./"), tree.path() / "link" / ".."}) {
    std::error_code error;
    EXPECT_EQ(NormaliseRunDirectory(text, error), root / "in") << text;
    EXPECT_FALSE(error) << text;
  }
  std::error_code error;
  // A directory that does not exist gives an empty path together with an error code.
  EXPECT_TRUE(NormaliseRunDirectory(tree.path() / "missing", error).empty());
  EXPECT_TRUE(error);
  EXPECT_EQ(NormaliseRunDirectory("/", error), fs::path("/"));
}

TEST(ResolvesInside, LinksLeadingOutOfTheRootFail) {
  if (!testing::CanMakeSymbolicLinks()) GTEST_SKIP() << "symbolic links cannot be made here";
  testing::TempDir tree;
  const fs::path root = fs::canonical(tree.MakeDirectory("out"));
  tree.MakeDirectory("out/real");
  tree.MakeDirectory("elsewhere");
  fs::create_directory_symlink(tree.path() / "elsewhere", root / "link");
  // The relative target is read from the folder that holds the link, so inner leads to out/real
  // and stays inside.
  fs::create_directory_symlink("real", root / "inner");
  struct Case {
    fs::path directory;
    bool inside;
  };
  // Directories that do not exist yet are judged by the part that does: new/deeper is inside, but
  // link/new/deeper is not, because link already leads to elsewhere. The row real/../.. leaves the
  // root with no link involved.
  for (const Case& c : {Case{root, true}, Case{root / "real", true}, Case{root / "inner", true},
                        Case{root / "new" / "deeper", true}, Case{root / "link", false},
                        Case{root / "link" / "new" / "deeper", false},
                        Case{root / "real" / ".." / "..", false}, Case{tree.path() / "elsewhere", false}}) {
    EXPECT_EQ(ResolvesInside(c.directory, root), c.inside) << c.directory;
  }
}

TEST(EnsureParentDirectory, CreatesEveryMissingLevel) {
  testing::TempDir tree;
  const fs::path file = tree.path() / "a" / "b" / "c" / "f.txt";
  // The result is an error, so false means success, and a parent that already exists is also a
  // success.
  EXPECT_FALSE(EnsureParentDirectory(file));
  EXPECT_TRUE(fs::is_directory(file.parent_path()));
  EXPECT_FALSE(EnsureParentDirectory(file));  // already there
  // A plain file standing where the parent directory should be cannot be made into one, so this
  // call must report an error.
  tree.Write("plain");
  EXPECT_TRUE(EnsureParentDirectory(tree.path() / "plain" / "f.txt"));
}

// The percentage is cut off, not rounded: 2 of 3 is 66.67 and gives 66. A total of zero gives 0
// instead of dividing by it. The last row keeps a result of 99 for equal counts, so 100 cannot be
// taken as the sign that the last file is done.
TEST(ProgressPercent, SinglePrecisionFloor) {
  struct Case {
    std::int64_t done, total;
    int percent;
  };
  for (const Case& c : {Case{1, 3, 33}, Case{2, 3, 66}, Case{3, 3, 100}, Case{1, 1, 100}, Case{1, 7, 14},
                        Case{2, 7, 28}, Case{0, 5, 0}, Case{0, 0, 0},
                        // Here single precision ends one short of 100.
                        Case{671089, 671089, 99}}) {
    EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << "/" << c.total;
  }
}

TEST(BatchTexts, ExactWording) {
  EXPECT_EQ(EnglishMessage(ProgressLabel(33, "txt")), "Conversion progress: 33 % of \"txt\" extension files");
  EXPECT_EQ(EnglishMessage(ProgressLabel(100, "*")), "Conversion progress: 100 % of \"*\" extension files");
  EXPECT_EQ(EnglishMessage(CompletionReport(0)), "Conversion completed.\r\nNumber of converted files: 0");
  EXPECT_EQ(MaskForExtensionItem(""), "*.");
  EXPECT_EQ(MaskForExtensionItem("*"), "*.*");
  EXPECT_EQ(MaskForExtensionItem("txt"), "*.txt");
}

// The messages the run composes from its lists and counts, as the CLI
// prints them.
TEST(BatchTexts, ComposedMessagesInEnglish) {
  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  // The system's own text for the error differs between platforms, so it is asked for here and not
  // written out.
  const std::string why = " (" + denied.message() + ")";
  // Two more directories than the message lists: d0 to d9 are named and the rest become "and 2
  // more".
  std::vector<UnreadableDirectory> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back({"/in/d" + std::to_string(i), denied});
  std::string first_ten;
  for (int i = 0; i < 10; ++i) first_ten += "\r\n/in/d" + std::to_string(i) + why;
  // Three different non-zero counts, so that three lines exist to index below and a mix-up between
  // them would show in the number.
  BatchCounts counts;
  counts.lossy = 1;
  counts.refused = 2;
  counts.failed = 3;
  struct Case {
    Message message;
    std::string english;
  };
  const Case cases[] = {
      {InputDirectoryMissingMessage("in"), "Error: input directory\r\nin\r\ndoes not exist"},
      {OutputDirectoryAnnouncement("out"),
       "Output directory\r\nout\r\ndoes not exist.\r\nThe directory will be created."},
      {OutputDirectoryFailedMessage("out"), "Error: failed to create\r\nout\r\ndirectory."},
      {UnreadableDirectoriesMessage({{"/in/a", denied}}),
       "Error: cannot read directory\r\n/in/a" + why + "\r\nIts files are skipped."},
      {UnreadableDirectoriesMessage({{"/in/a", denied}, {"/in/b", denied}}),
       "Error: cannot read directories\r\n/in/a" + why + "\r\n/in/b" + why + "\r\nTheir files are skipped."},
      {UnreadableDirectoriesMessage(twelve),
       "Error: cannot read directories" + first_ten + "\r\nand 2 more\r\nTheir files are skipped."},
      {CompletionReport(3, {"/in/a", "/in/b"}),
       "Conversion completed.\r\nNumber of converted files: 3\r\nNumber of skipped files: "
       "2\r\n/in/a\r\n/in/b"},
      {SkippedFilesReport({"/in/a"}), "Number of skipped files: 1\r\n/in/a"},
      {CountLines(counts)[0], "Files with characters left out or changed: 1"},
      {CountLines(counts)[1], "Number of refused files: 2"},
      {CountLines(counts)[2], "Number of failed files: 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(EnglishMessage(c.message), c.english);
  // A clean run adds no line after the completion report.
  EXPECT_TRUE(CountLines(BatchCounts{}).empty());
}

}  // namespace
}  // namespace trelvane
