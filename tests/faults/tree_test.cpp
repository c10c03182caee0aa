// Trees the program did not make: very many files, deep nesting, link
// loops, names that are not UTF-8 or look like options, and paths near the
// system's length limit. Every file is converted once, or its failure named.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <set>

#include "fault_support.h"

namespace trelvane::faults {
namespace {

namespace fs = std::filesystem;

const std::string kText = "\xC0\xFEuolas\n";
const std::string kUtf8 = "\xC4\x84\xC5\xBEuolas\n";

ProgramResult Batch(const fs::path& in, const fs::path& out, std::vector<std::string> extra = {}) {
  std::vector<std::string> arguments = {"batch", "--from", "1257", "--to", "utf-8", "--recursive"};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  arguments.push_back(in.string());
  arguments.push_back(out.string());
  return Execute(CliLaunch(arguments));
}

TEST(Trees, FiftyThousandFilesAreEachConvertedOnce) {
  TempDir dir;
  const fs::path in = dir / "in";
  // The sanitizers' allocator makes every file's 1 MiB read block cost
  // milliseconds; there a tenth of the tree shows the same.
  const int kFolders = UnderAddressSanitizer() ? 5 : 50;
  constexpr int kPerFolder = 1000;
  for (int f = 0; f < kFolders; ++f) {
    const fs::path folder = in / std::to_string(f);
    fs::create_directories(folder);
    for (int k = 0; k < kPerFolder; ++k) WriteBytes(folder / (std::to_string(k) + ".txt"), kText);
  }

  const ProgramResult run = Batch(in, dir / "out", {"--jobs", "2"});

  EXPECT_EQ(run.exit_code, 0) << run.err.substr(0, 2000);
  EXPECT_EQ(run.err, "Conversion completed.\nNumber of converted files: " +
                         std::to_string(kFolders * kPerFolder) + "\n");
  int converted = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "out")) {
    if (!entry.is_regular_file()) continue;
    ++converted;
    ASSERT_EQ(ReadBytes(entry.path()), kUtf8) << entry.path();
  }
  EXPECT_EQ(converted, kFolders * kPerFolder);
}

TEST(Trees, TwoHundredLevelsAreMirrored) {
  TempDir dir;
  fs::path deep = dir / "in";
  std::string relative;
  for (int level = 0; level < 200; ++level) {
    const std::string name(1, static_cast<char>('a' + level % 26));
    deep /= name;
    relative += name + '/';
  }
  fs::create_directories(deep);
  WriteBytes(deep / "a.txt", kText);
  WriteBytes(dir / "in" / "top.txt", kText);

  const ProgramResult run = Batch(dir / "in", dir / "out");

  EXPECT_EQ(run.exit_code, 0) << run.err;
  const Snapshot want{{"top.txt", kUtf8}, {relative + "a.txt", kUtf8}};
  EXPECT_EQ(TakeSnapshot(dir / "out"), want);
}

// Links back up the tree, to themselves, in a ring, dangling, and a link to
// a file: the walk ends, and every file is converted once.
TEST(Trees, LinkLoopsEndAndEveryFileIsConvertedOnce) {
  TempDir dir;
  const fs::path in = dir / "in";
  fs::create_directories(in / "sub" / "deeper");
  WriteBytes(in / "a.txt", kText);
  WriteBytes(in / "sub" / "b.txt", kText);
  WriteBytes(in / "sub" / "deeper" / "c.txt", kText);
  fs::create_directory_symlink("..", in / "sub" / "up");
  fs::create_directory_symlink("../..", in / "sub" / "deeper" / "top");
  fs::create_directory_symlink(".", in / "self");
  fs::create_symlink("ring2.txt", in / "ring1.txt");
  fs::create_symlink("ring1.txt", in / "ring2.txt");
  fs::create_symlink("nowhere.txt", in / "dangling.txt");
  fs::create_symlink("a.txt", in / "alias.txt");

  const ProgramResult run = Batch(in, dir / "out");

  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "Conversion completed.\nNumber of converted files: 4\n");
  const Snapshot want{
      {"a.txt", kUtf8}, {"alias.txt", kUtf8}, {"sub/b.txt", kUtf8}, {"sub/deeper/c.txt", kUtf8}};
  EXPECT_EQ(TakeSnapshot(dir / "out"), want);
}

// Names are bytes: not UTF-8, blanks, quotes, option-like, wildcards, a line
// break. Each output has exactly the name of its input.
TEST(Trees, AnyFileNameKeepsItsBytes) {
  TempDir dir;
  const fs::path in = dir / "in";
  fs::create_directories(in / "\xE9t\xE9 dir");
  const std::vector<std::string> names = {"\xE9t\xE9.txt",  "\xFF\xFE.txt",  "\xC5.txt",
                                          "a b.txt",        " lead.txt",     "trail .txt",
                                          "\"q\".txt",      "'s'.txt",       "-rf.txt",
                                          "--help.txt",     "-.txt",         "*.txt",
                                          "?.txt",          "[a].txt",       "\\back.txt",
                                          "semi;colon.txt", "new\nline.txt", "\xE9t\xE9 dir/-n.txt"};
  for (const std::string& name : names) WriteBytes(in / name, kText);

  const ProgramResult run = Batch(in, dir / "out");

  EXPECT_EQ(run.exit_code, 0) << run.err;
  Snapshot want;
  for (const std::string& name : names) want[name] = kUtf8;
  EXPECT_EQ(TakeSnapshot(dir / "out"), want);
}

// A single conversion given such names relative to its folder, after "--".
TEST(Trees, OptionLikeNamesConvertSingly) {
  TempDir dir;
  for (const std::string name : {"-rf.txt", "--help.txt", "-t", "\xE9 \"'.txt"}) {
    WriteBytes(dir / name, kText);
    Launch launch = CliLaunch({"convert", "--from", "1257", "--to", "utf-8", "--", name, name + ".out"});
    launch.working_directory = dir.path();
    const ProgramResult run = Execute(launch);
    EXPECT_EQ(run.exit_code, 0) << name << "\n" << run.err;
    EXPECT_EQ(ReadBytes(dir / (name + ".out")), kUtf8) << name;
    EXPECT_EQ(ReadBytes(dir / name), kText) << name;
  }
}

// Directories made and removed relative to an open folder: their full paths
// are too long for the path calls of the test itself.
class LongChain {
 public:
  LongChain(const fs::path& base, const std::string& component, int levels) : base_(base) {
    int fd = open(base.c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < levels && fd >= 0; ++level) {
      mkdirat(fd, component.c_str(), 0777);
      const int next = openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY);
      close(fd);
      fd = next;
    }
    deepest_ = fd;
  }
  ~LongChain() {
    if (deepest_ >= 0) close(deepest_);
    const int fd = open(base_.c_str(), O_RDONLY | O_DIRECTORY);
    RemoveInside(fd);
    close(fd);
  }
  /// Writes a file in the deepest folder.
  void Write(const std::string& name, const std::string& bytes) const {
    const int fd = openat(deepest_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
  }
  /// The bytes of a file in the deepest folder; nullopt when it is absent.
  std::optional<std::string> Read(const std::string& name) const {
    const int fd = openat(deepest_, name.c_str(), O_RDONLY);
    if (fd < 0) return std::nullopt;
    std::string bytes(4096, '\0');
    const ssize_t got = read(fd, bytes.data(), bytes.size());
    close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
  }

 private:
  static void RemoveInside(int fd) {
    std::vector<std::string> names;
    if (DIR* listing = fdopendir(dup(fd))) {
      while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      closedir(listing);
    }
    for (const std::string& name : names) {
      if (unlinkat(fd, name.c_str(), 0) == 0) continue;
      const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
      if (child < 0) continue;
      RemoveInside(child);
      close(child);
      unlinkat(fd, name.c_str(), AT_REMOVEDIR);
    }
  }

  fs::path base_;
  int deepest_ = -1;
};

// The temporary file beside such a file has a longer path than the file
// itself; it must not be refused with "File name too long", or a file whose
// path nearly fills PATH_MAX could not be converted at all.
TEST(Trees, FileWhosePathNearlyFillsPathMaxConvertsInPlace) {
  TempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const std::string component(250, 'n');
  constexpr std::size_t kPathLength = PATH_MAX - 8;
  fs::path relative;
  // Full folders while more than one more is left, then one that fills up.
  const auto left = [&] { return kPathLength - (base / relative).string().size() - 7; };  // "/", "/a.txt"
  while (left() > 251) relative /= component;
  const std::string last(left(), 'm');
  relative /= last;
  const fs::path file = base / relative / "a.txt";
  ASSERT_EQ(file.string().size(), kPathLength);

  LongChain chain(base, component, static_cast<int>(std::distance(relative.begin(), relative.end())) - 1);
  LongChain leaf(base / (relative.parent_path()), last, 1);
  leaf.Write("a.txt", kText);

  const ProgramResult run =
      Execute(CliLaunch({"convert", "--from", "1257", "--to", "utf-8", file.string(), file.string()}));

  EXPECT_EQ(run.exit_code, 0) << run.err.substr(run.err.size() > 300 ? run.err.size() - 300 : 0);
  EXPECT_EQ(leaf.Read("a.txt"), kUtf8);
}

// 16 levels of 250-character names: the input file's path just fits in
// PATH_MAX, its mirror under a longer output directory does not, and a
// folder one level deeper is past the limit already on the input side.
TEST(Trees, PathsNearTheLengthLimitAreConvertedOrNamed) {
  TempDir dir;
  const fs::path base = fs::canonical(dir.path());
  const std::string component(250, 'n');
  const fs::path in = base / "in";
  fs::create_directories(in);
  WriteBytes(in / "short.txt", kText);
  const std::string long_name = std::string(251, 'x') + ".txt";  // 255 bytes, NAME_MAX
  WriteBytes(in / long_name, kText);

  constexpr int kLevels = 16;
  fs::path relative;
  for (int level = 0; level < kLevels; ++level) relative /= component;
  const std::size_t input_length = (in / relative / "a.txt").string().size();
  ASSERT_LT(input_length, static_cast<std::size_t>(PATH_MAX)) << "a shorter temporary folder is needed";
  // The output directory's name makes the mirrored path one byte too long.
  const fs::path out = base / std::string(PATH_MAX - input_length + 2, 'o');
  ASSERT_GE((out / relative / "a.txt").string().size(), static_cast<std::size_t>(PATH_MAX));

  LongChain chain(in, component, kLevels);
  chain.Write("a.txt", kText);
  LongChain beyond(in / component, std::string(250, 'b'), kLevels);
  beyond.Write("deep.txt", kText);

  const ProgramResult run = Batch(in, out);

  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("Error: Unable to write output file.\n" + (out / relative / "a.txt").string() +
                         "\nReason: File name too long\n"),
            std::string::npos)
      << run.err.substr(0, 600);
  EXPECT_NE(run.err.find("Error: cannot read directory\n"), std::string::npos) << run.err.substr(0, 600);
  EXPECT_EQ(ReadBytes(out / "short.txt"), kUtf8);
  EXPECT_EQ(ReadBytes(out / long_name), kUtf8);
  EXPECT_EQ(chain.Read("a.txt"), kText);
  EXPECT_EQ(LeftoverTemporaryFiles(base), std::vector<std::string>{});
}

}  // namespace
}  // namespace trelvane::faults
