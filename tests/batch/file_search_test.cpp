#include "trelvane/file_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/processes.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

FileMask Mask(std::string_view text) { return *FileMask::Parse(text).mask; }

// The walk as the rules state it, by plain recursion.
void ReferenceWalk(const fs::path& dir, const FileMask& mask, bool recurse, std::vector<fs::path>& out) {
  std::vector<fs::path> subdirectories;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      if (mask.Matches(entry.path().filename())) out.push_back(entry.path());
    } else if (entry.is_directory()) {
      subdirectories.push_back(entry.path());
    }
  }
  if (!recurse) return;
  for (const fs::path& sub : subdirectories) {
    ReferenceWalk(sub, mask, recurse, out);
  }
}

std::vector<fs::path> Relative(const std::vector<fs::path>& paths, const fs::path& root) {
  std::vector<fs::path> out;
  for (const fs::path& p : paths) out.push_back(p.lexically_relative(root));
  return out;
}

class SearchFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"a.txt", "B.TXT", ".hidden.txt", "notes", "c.h", "sub1/x.txt", "sub1/deep/y.txt", "sub1/deep/z.c",
          "sub2/w.txt", "sub2/v.Txt", "sub1/deeper/more/q.txt", "zz.txt"}) {
      tree_.Write(name);
    }
    tree_.MakeDirectory("dir.txt");  // a directory is never a match
    tree_.MakeDirectory("empty");
  }
  TempDir tree_;
};

TEST_F(SearchFilesTest, OrderIsFilesFirstThenEachSubdirectoryCompletely) {
  for (const bool recurse : {false, true}) {
    for (const char* mask_text : {"*.txt", "*.*", "*.", "*.c"}) {
      const FileMask mask = Mask(mask_text);
      std::vector<fs::path> expected;
      ReferenceWalk(tree_.path(), mask, recurse, expected);
      const FileSearchResult result = SearchFiles(tree_.path(), mask, recurse);
      EXPECT_EQ(result.files, expected) << mask_text << " recurse " << recurse;
      EXPECT_TRUE(result.unreadable_directories.empty());
    }
  }
  // Spelled out once for "*.txt" with recursion: every top-level file
  // precedes every file of a subdirectory, and each subtree is contiguous.
  const auto found = Relative(SearchFiles(tree_.path(), Mask("*.txt"), true).files, tree_.path());
  ASSERT_EQ(found.size(), 9u);
  const auto depth_one = std::count_if(found.begin(), found.end(),
                                       [](auto& p) { return std::distance(p.begin(), p.end()) == 1; });
  EXPECT_EQ(depth_one, 4);  // a.txt B.TXT .hidden.txt zz.txt
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(std::distance(found[i].begin(), found[i].end()), 1);
  }
  const auto top = [](const fs::path& p) { return *p.begin(); };
  for (std::size_t i = 5; i < found.size(); ++i) {
    // Once a subtree is left it never comes back.
    if (top(found[i]) != top(found[i - 1])) {
      for (std::size_t j = 0; j + 1 < i; ++j) {
        EXPECT_NE(top(found[j]), top(found[i])) << found[i];
      }
    }
  }
}

TEST_F(SearchFilesTest, WithoutRecursionOnlyTopLevelFiles) {
  const auto found = Relative(SearchFiles(tree_.path(), Mask("*.txt"), false).files, tree_.path());
  std::vector<std::string> names;
  for (const fs::path& p : found) names.push_back(p.string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden.txt", "B.TXT", "a.txt", "zz.txt"}));
}

TEST(SearchFiles, LinksNeverMakeTheWalkLoopOrRepeat) {
  if (!testing::CanMakeSymbolicLinks()) GTEST_SKIP() << "symbolic links cannot be made here";
  TempDir tree;
  tree.Write("a/f.txt");
  tree.Write("top.txt");
  fs::create_directory_symlink(tree.path(), tree.path() / "a" / "loop");
  fs::create_directory_symlink("..", tree.path() / "a" / "up");
  fs::create_directory_symlink("a", tree.path() / "b");  // a second way in
  fs::create_symlink("a/f.txt", tree.path() / "link.txt");
  fs::create_symlink("missing.txt", tree.path() / "dead.txt");
  fs::create_symlink("self.txt", tree.path() / "self.txt");

  const FileSearchResult result = SearchFiles(tree.path(), Mask("*.txt"), true);
  std::vector<std::string> names;
  for (const fs::path& p : Relative(result.files, tree.path())) {
    names.push_back(p.generic_string());
  }
  std::sort(names.begin(), names.end());
  // a and b are one directory: whichever is listed first is searched.
  ASSERT_EQ(names.size(), 3u) << ::testing::PrintToString(names);
  EXPECT_TRUE(names[0] == "a/f.txt" || names[0] == "b/f.txt") << names[0];
  EXPECT_EQ(names[1], "link.txt");
  EXPECT_EQ(names[2], "top.txt");
  EXPECT_TRUE(result.unreadable_directories.empty());
}

TEST(SearchFiles, UnreadableSubdirectoryIsSkippedAndReported) {
  TempDir tree;
  tree.Write("c.txt");
  tree.Write("ok/a.txt");
  tree.Write("locked/b.txt");
  tree.Write("locked/inner/d.txt");
  const fs::path locked = tree.path() / "locked";
  fs::permissions(locked, fs::perms::none);

  const std::optional<std::string> outcome = testing::RunUnprivileged([&] {
    const FileSearchResult result = SearchFiles(tree.path(), Mask("*.txt"), true);
    std::ostringstream out;
    for (const fs::path& p : result.files) {
      out << "file " << p.lexically_relative(tree.path()).generic_string() << "\n";
    }
    for (const UnreadableDirectory& u : result.unreadable_directories) {
      out << "unreadable " << u.directory.lexically_relative(tree.path()).string() << " "
          << (u.error == std::errc::permission_denied) << "\n";
    }
    return out.str();
  });
  fs::permissions(locked, fs::perms::owner_all);
  if (!outcome) GTEST_SKIP() << "cannot run as an unprivileged user here";

  std::vector<std::string> lines;
  std::istringstream in(*outcome);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{"file c.txt", "file ok/a.txt", "unreadable locked 1"}));
}

TEST(SearchFiles, NamesThatAreNotUtf8SurviveUnchanged) {
  TempDir tree;
  const fs::path file = tree.Write(std::string("b\xE9.txt"));
  const fs::path nested = tree.Write(std::string("d\xFF/x\x80.txt"));
  tree.Write(std::string("\xE9\xE9"));
  const FileSearchResult result = SearchFiles(tree.path(), Mask("*.txt"), true);
  ASSERT_EQ(result.files.size(), 2u);
  std::vector<fs::path> sorted = result.files;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<fs::path>{file, nested}));
  for (const fs::path& p : result.files) EXPECT_TRUE(fs::is_regular_file(p));
  // "?" takes one undecodable byte as one character.
  EXPECT_EQ(SearchFiles(tree.path(), Mask("??"), false).files.size(), 1u);
}

TEST(SearchFiles, FiftyThousandFilesStayFast) {
  TempDir tree;
  constexpr int kDirectories = 100;
  constexpr int kFilesPerDirectory = 500;
  for (int d = 0; d < kDirectories; ++d) {
    // Names built with append: GCC 12 warns falsely on "p" + to_string().
    std::string parent = "p";
    parent.append(std::to_string(d % 10));
    std::string child = "d";
    child.append(std::to_string(d));
    const fs::path dir = tree.MakeDirectory(fs::path(parent) / child);
    for (int f = 0; f < kFilesPerDirectory; ++f) {
      std::string name = "f";
      name.append(std::to_string(f)).append(".txt");
      const fs::path file = dir / name;
      testing::WriteBytes(file, "");
    }
  }
  const auto start = std::chrono::steady_clock::now();
  const FileSearchResult result = SearchFiles(tree.path(), Mask("*.TXT"), true);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.files.size(), static_cast<std::size_t>(kDirectories * kFilesPerDirectory));
  // Linear work takes well under a second here; quadratic work would take
  // minutes. The margin absorbs a busy machine.
  EXPECT_LT(elapsed, std::chrono::seconds(10));
}

}  // namespace
}  // namespace trelvane
