/*
 * Runs the batch runner on real files in a temporary tree and compares what it tells its observer
 * with what it leaves on disk. The fake observer turns callbacks into short lines of text, so a
 * test can compare a whole run as one list: checks, creation of the output directory, the walk, a
 * subdirectory question per item, then done, progress and between for a converted file, and the
 * counts last. Hooks in the observer let a test act in the middle of a run, to stop it, throw, or
 * change files and settings. The fixture keeps one runner for several runs in a test, which shows
 * whether a stop or a failure leaks into the next run.
 */
#include "trelvane/batch_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/processes.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a check is added. The question mark is reached only by a value none of the cases name.
const char* CheckName(BatchCheck check) {
  switch (check) {
    case BatchCheck::kNoInputCharset:
      return "no input charset";
    case BatchCheck::kNoOutputCharset:
      return "no output charset";
    case BatchCheck::kNoInputDirectory:
      return "no input directory";
    case BatchCheck::kInputDirectoryMissing:
      return "input directory missing";
    case BatchCheck::kNoOutputDirectory:
      return "no output directory";
    case BatchCheck::kOutputDirectoryFailed:
      return "output directory failed";
  }
  return "?";
}

// Loss is looked at only when there is no error, so a file refused because of losses reads
// "refused" and not "lossy". Errors without a name of their own, such as an output that cannot be
// written, fall to "failed".
const char* Status(const ConvertFileResult& result) {
  switch (result.error) {
    case FileError::kNone:
      return result.lossy() ? "lossy" : "written";
    case FileError::kRefused:
      return "refused";
    case FileError::kInputMissing:
      return "input missing";
    case FileError::kInputUnreadable:
      return "input unreadable";
    default:
      return "failed";
  }
}

// Gives one line with the four counts in fixed order, then the names of the skipped files, for
// example "finished written 1 lossy 0 refused 0 failed 0 skipped a.txt". The word "skipped" is
// there even when no name follows, and the tests match the whole line.
std::string CountsText(const BatchCounts& c) {
  std::string text = "finished";
  for (const auto& [name, count] : {std::pair<const char*, std::int64_t>{" written ", c.written},
                                    {" lossy ", c.lossy},
                                    {" refused ", c.refused},
                                    {" failed ", c.failed}})
    text.append(name).append(std::to_string(count));
  text += " skipped";
  for (const fs::path& file : c.skipped) text.append(" ").append(file.filename().string());
  return text;
}

// Records every call of the run in order, files by their names.
class FakeObserver : public BatchObserver {
 public:
  // With this pair the input byte D0 becomes the two bytes C5 A0, which lets a test tell a real
  // conversion from a plain copy.
  BatchConversion conversion{kWindows1257, kUtf8, {}};
  // One value per read; the last one repeats.
  std::vector<bool> include_subdirectories{false};
  // Hooks for acting inside a run. They are called after the event has been recorded, and an empty
  // one is passed over.
  std::function<void()> on_between;
  std::function<void(const ConvertFileResult&)> on_done;

  Calls calls;
  std::vector<std::pair<fs::path, fs::path>> conversions;  // every job handed to the conversion
  int conversion_questions = 0;

  // Counted but not written to calls, so the expected lists do not mention it. The caller gets a
  // copy, so a test that changes the conversion in mid-run affects only later questions.
  BatchConversion Conversion() override {
    ++conversion_questions;
    return conversion;
  }
  bool IncludeSubdirectories() override {
    calls.push_back("read subdirectories");
    // With {false, true} the reads give false, true, true and so on, as the index stops at the
    // last entry. The list must not be empty, since size() - 1 would wrap around.
    return include_subdirectories[std::min(subdirectory_reads_++, include_subdirectories.size() - 1)];
  }
  // An empty directory text leaves a trailing space, as in "check no input directory ". The
  // reason's wording depends on the platform, so only its presence is noted.
  void CheckFailed(BatchCheck check, const fs::path& text, const std::error_code& reason) override {
    calls.push_back(std::string("check ") + CheckName(check) + " " + text.string() +
                    (reason ? " (reason)" : ""));
  }
  void CreatingOutputDirectory(const fs::path& text) override {
    calls.push_back("creating " + text.string());
  }
  void WalkStarting() override { calls.push_back("walk"); }
  void InvalidItem(const std::string& item, const std::string& mask) override {
    calls.push_back("invalid " + item + " " + mask);
  }
  void UnreadableDirectories(const std::vector<UnreadableDirectory>& list) override {
    for (const UnreadableDirectory& u : list) calls.push_back("unreadable " + u.directory.string());
  }
  void FileSkipped(const BatchJob& job) override {
    calls.push_back("skipped " + job.input.filename().string() + (job.notice ? " with notice" : ""));
  }
  void FileDone(const BatchJob& job, const ConvertFileResult& result) override {
    calls.push_back("done " + job.input.filename().string() + " " + Status(result));
    // Recorded before the hook runs, so a file whose hook throws is still in the list.
    conversions.emplace_back(job.input, job.output);
    if (on_done) on_done(result);
  }
  void Progress(int percent, const std::string& item) override {
    calls.push_back("progress " + std::to_string(percent) + " " + item);
  }
  void BetweenFiles() override {
    calls.push_back("between");
    if (on_between) on_between();
  }
  void Finished(const BatchCounts& counts) override { calls.push_back(CountsText(counts)); }

  std::vector<std::string> Starting(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.starts_with(prefix)) out.push_back(c);
    return out;
  }
  // The walk's order belongs to the file system, so names are compared without order. A multiset
  // keeps duplicates, which matter when two items find the same file.
  std::multiset<std::string> ConvertedNames() const {
    std::multiset<std::string> names;
    for (const auto& c : conversions) names.insert(c.first.filename().string());
    return names;
  }

 private:
  std::size_t subdirectory_reads_ = 0;
};

// "f7.txt" for ("f", 7, ".txt").
std::string Numbered(std::string_view prefix, int number, std::string_view suffix) {
  std::string name(prefix);
  name.append(std::to_string(number)).append(suffix);
  return name;
}

// Both directories exist before the test body starts, so a plain run announces no creation. Tests
// change the request before calling Run.
class BatchRunTest : public ::testing::Test {
 protected:
  BatchRunTest() {
    request_.input_text = tree_.MakeDirectory("in");
    request_.output_text = tree_.MakeDirectory("out");
    request_.items = {"txt"};
  }
  // Writes a file below the input directory and returns its path. The default content is plain
  // ASCII, which comes out of the default conversion as the same byte.
  fs::path In(const fs::path& relative, std::string_view content = "x") const {
    return tree_.Write(fs::path("in") / relative, content);
  }
  // The run reports resolved paths, so expected outputs are built from the canonical directory.
  // The directory must exist, because fs::canonical throws otherwise.
  fs::path OutputRoot() const { return fs::canonical(tree_.path() / "out"); }
  // Uses the fixture's observer, whose calls pile up over several runs; tests that compare a
  // second run by itself pass a fresh observer.
  BatchCounts Run() { return runner_.Run(request_, observer_); }

  testing::TempDir tree_;
  BatchRequest request_;
  FakeObserver observer_;
  BatchRunner runner_;
};

TEST_F(BatchRunTest, EachCheckEndsTheRunBeforeAnyFile) {
  In("a.txt");
  const fs::path missing = tree_.path() / "nowhere";
  // The parent of this path is a plain file, so no directory can be made below it.
  const fs::path blocked = tree_.Write("blocker") / "out";
  struct Case {
    const char* name;
    std::function<void(BatchRequest&, BatchConversion&)> change;
    Calls calls;
  };
  const std::vector<Case> cases = {
      // The output list first, as the window asks for it.
      {"no charsets",
       [](BatchRequest&, BatchConversion& c) {
         c.from = 42;
         c.to = -1;
       },
       {"check no output charset "}},
      {"no input charset",
       [](BatchRequest&, BatchConversion& c) { c.from = 42; },
       {"check no input charset "}},
      {"empty input",
       [](BatchRequest& r, BatchConversion&) { r.input_text.clear(); },
       {"check no input directory "}},
      {"missing input",
       [&](BatchRequest& r, BatchConversion&) { r.input_text = missing; },
       {"check input directory missing " + missing.string()}},
      {"empty output",
       [](BatchRequest& r, BatchConversion&) { r.output_text.clear(); },
       {"check no output directory "}},
      {"output cannot be made",
       [&](BatchRequest& r, BatchConversion&) { r.output_text = blocked; },
       {"creating " + blocked.string(), "check output directory failed " + blocked.string() + " (reason)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case works on its own copy of the request and a fresh observer, so one change does not
    // reach the next case.
    BatchRequest request = request_;
    FakeObserver observer;
    c.change(request, observer.conversion);
    const BatchCounts counts = runner_.Run(request, observer);
    // Comparing the whole list also proves that nothing follows a failed check: no walk, no file
    // and no final report.
    EXPECT_EQ(observer.calls, c.calls);
    EXPECT_EQ(counts.written + counts.failed, 0);
  }
  EXPECT_TRUE(fs::is_empty(tree_.path() / "out"));
}

TEST_F(BatchRunTest, MissingOutputDirectoryIsAnnouncedAndCreatedThreeDeep) {
  In("x.txt");
  // The trailing slash stays in the announcement, which repeats the text as it was given and not
  // its normalised form.
  request_.output_text = (tree_.path() / "new" / "a" / "b").string() + "/";
  Run();
  EXPECT_EQ(observer_.calls, (Calls{"creating " + request_.output_text.string(), "walk",
                                    "read subdirectories", "done x.txt written", "progress 100 txt",
                                    "between", "finished written 1 lossy 0 refused 0 failed 0 skipped"}));
  EXPECT_EQ(testing::ReadBytes(tree_.path() / "new/a/b/x.txt"), "x");
}

// Folders the run makes take their input folders' bits less the umask, as
// cp -r gives them (levels above the output directory: the default bits);
// folders already there keep theirs; files take their inputs' bits.
TEST_F(BatchRunTest, MadeFoldersAndFilesTakeTheirInputsBitsLessTheUmask) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows folders and files have no mode bits; they take their folder's";
#endif
  using Bits = std::vector<std::pair<fs::path, unsigned>>;
  // A fixed umask makes the expected bits independent of the environment: 0777 becomes 0755 and
  // 0666 becomes 0644.
  const testing::ScopedUmask mask(022);
  In("private/letters/a.txt");
  In("shared/b.txt");
  In("kept/c.txt");
  const fs::path in = tree_.path() / "in";
  for (const auto& [path, bits] : Bits{{in, 0750},
                                       {in / "private", 0700},
                                       {in / "private/letters", 0710},
                                       {in / "private/letters/a.txt", 0600},
                                       {in / "shared", 0777},
                                       {in / "shared/b.txt", 0666},
                                       {in / "kept", 0700}})
    fs::permissions(path, fs::perms(bits));
  const fs::path out = tree_.path() / "out";  // there already
  // This folder exists in one output tree and not in the other, so the same input folder tests
  // both rules: 0775 stays in out, while the new one below made gets 0700 from its input.
  fs::create_directory(out / "kept");
  fs::permissions(out, fs::perms(0711));
  fs::permissions(out / "kept", fs::perms(0775));
  const fs::path made = tree_.path() / "deep" / "er" / "made";
  observer_.include_subdirectories = {true};
  for (const fs::path& output : {out, made}) {
    request_.output_text = output;
    EXPECT_EQ(Run().written, 3);
  }
  // Both trees are checked together. The folders deep and deep/er have no input folder to follow
  // and get the default 0755, while made stands for the input directory and gets its 0750.
  for (const auto& [path, bits] : Bits{{out, 0711},
                                       {out / "kept", 0775},
                                       {out / "private", 0700},
                                       {out / "private/letters", 0710},
                                       {out / "private/letters/a.txt", 0600},
                                       {tree_.path() / "deep", 0755},
                                       {tree_.path() / "deep/er", 0755},
                                       {made, 0750},
                                       {made / "private", 0700},
                                       {made / "private/letters", 0710},
                                       {made / "private/letters/a.txt", 0600},
                                       {made / "shared", 0755},
                                       {made / "shared/b.txt", 0644},
                                       {made / "kept", 0700}})
    if (fs::is_directory(path) || testing::kOutputsTakeTheInputsBits) {
      // Folder bits are compared in any case, file bits only where outputs take over their inputs'
      // bits.
      EXPECT_EQ(testing::PermissionBits(path), bits) << path;
    }
}

TEST_F(BatchRunTest, ThreeFilesOfAnyCaseGo33_66_100) {
  In("a.txt", "\xD0");
  In("b.Txt", "\xD0");
  In("c.TXT", "\xD0");
  In("d.dat", "\xD0");
  // The item is in capitals, yet it must match three spellings of the extension; the progress
  // lines repeat it as typed.
  request_.items = {"TXT"};
  const BatchCounts counts = Run();
  // The walk's order is the file system's; the calls come in it.
  std::vector<std::string> names;
  // The expected call list is built from the order in which files were reported, so the test holds
  // for whatever order the directory gives.
  for (const auto& c : observer_.conversions) names.push_back(c.first.filename().string());
  ASSERT_EQ(names.size(), 3u);
  // clang-format off
  EXPECT_EQ(observer_.calls,
            (Calls{"walk", "read subdirectories",
                   "done " + names[0] + " written", "progress 33 TXT", "between",
                   "done " + names[1] + " written", "progress 66 TXT", "between",
                   "done " + names[2] + " written", "progress 100 TXT", "between",
                   "finished written 3 lossy 0 refused 0 failed 0 skipped"}));
  // clang-format on
  EXPECT_EQ(observer_.ConvertedNames(), (std::multiset<std::string>{"a.txt", "b.Txt", "c.TXT"}));
  for (const auto& [input, output] : observer_.conversions) {
    EXPECT_EQ(output, OutputRoot() / input.filename());
    EXPECT_EQ(testing::ReadBytes(output), "\xC5\xA0");  // Š, converted by the run itself
  }
  EXPECT_EQ(counts.written, 3);
}

TEST_F(BatchRunTest, NoItemsConvertNothing) {
  In("a.txt");
  request_.items.clear();
  Run();
  // The subdirectory question belongs to an item, so without items it is not asked. The walk is
  // still announced and the report still comes.
  EXPECT_EQ(observer_.calls, (Calls{"walk", "finished written 0 lossy 0 refused 0 failed 0 skipped"}));
}

// The empty item takes README but not .profile, so a leading dot alone does not make a name one
// without an extension. Outputs of earlier cases stay in place, and the later cases write over
// them.
TEST_F(BatchRunTest, ItemSelectsFiles) {
  struct Case {
    std::vector<std::string> items;
    std::multiset<std::string> converted;
  };
  const std::vector<Case> cases = {
      {{"*"}, {"a.txt", "README", "b.c", ".profile"}},
      // An empty item takes the files without an extension.
      {{"txt", ""}, {"a.txt", "README"}},
      {{"txt", "", "c"}, {"a.txt", "README", "b.c"}},
      // A file found by two items is converted and counted twice.
      {{"txt", "*"}, {"a.txt", "a.txt", "README", "b.c", ".profile"}},
  };
  In("a.txt");
  In("README");
  In("b.c");
  In(".profile");
  In("sub/deep.txt");  // below the top level: never without recursion
  for (const Case& c : cases) {
    FakeObserver observer;
    request_.items = c.items;
    const BatchCounts counts = runner_.Run(request_, observer);
    EXPECT_EQ(observer.ConvertedNames(), c.converted) << c.items.size();
    EXPECT_EQ(counts.written, static_cast<std::int64_t>(c.converted.size())) << c.items.size();
  }
}

TEST_F(BatchRunTest, SubdirectoriesOnlyWhenIncludedAndAskedPerItem) {
  In("a.txt");
  In("sub/b.txt");
  In("sub/deep/c.txt");
  tree_.MakeDirectory("in/empty");

  // The fixture's observer answers no for subdirectories, so only the top level is converted and
  // no folder is made for sub.
  Run();
  EXPECT_EQ(observer_.ConvertedNames(), (std::multiset<std::string>{"a.txt"}));
  EXPECT_FALSE(fs::exists(tree_.path() / "out/sub"));

  FakeObserver deep;
  deep.include_subdirectories = {true};
  runner_.Run(request_, deep);
  EXPECT_TRUE(fs::is_regular_file(tree_.path() / "out/sub/b.txt"));
  EXPECT_TRUE(fs::is_regular_file(tree_.path() / "out/sub/deep/c.txt"));
  EXPECT_FALSE(fs::exists(tree_.path() / "out/empty"));  // only as files need

  // Asked again for every item: off for the first, on for the next.
  FakeObserver toggled;
  // The first item converts a.txt alone, the second a.txt, sub/b.txt and sub/deep/c.txt, which
  // makes four files written.
  toggled.include_subdirectories = {false, true};
  request_.items = {"txt", "txt"};
  EXPECT_EQ(runner_.Run(request_, toggled).written, 4);
}

TEST_F(BatchRunTest, TheConversionIsAskedForEachFile) {
  In("a.txt", "\xD0");
  In("b.txt", "\xD0");
  // Takes effect after the first file, so the first output has no byte order mark and the second
  // starts with EF BB BF.
  observer_.on_between = [&] { observer_.conversion.to = kUtf8Bom; };
  Run();
  ASSERT_EQ(observer_.conversions.size(), 2u);
  EXPECT_EQ(testing::ReadBytes(observer_.conversions[0].second), "\xC5\xA0");
  EXPECT_EQ(testing::ReadBytes(observer_.conversions[1].second), "\xEF\xBB\xBF\xC5\xA0");
  EXPECT_EQ(observer_.conversion_questions, 3);  // the check, then each file
}

TEST_F(BatchRunTest, MirrorsWhateverTheDirectoryTextsLookLike) {
  // The folder x serves twice: it holds the file to be mirrored, and it must exist for the text
  // that goes into x and back out again.
  In("x/a.txt");
  const std::string in = (tree_.path() / "in").string();
  const std::string out = (tree_.path() / "out").string();
  const std::vector<std::pair<std::string, std::string>> texts = {
      {in, out},       {in + "/", out + "/"},
      {in, out + "/"},  // ends differ: no doubled or missing one
      {in + "/", out}, {in + "//x/..", out + "/./"},
  };
  for (const auto& [input, output] : texts) {
    FakeObserver observer;
    observer.include_subdirectories = {true};
    request_.input_text = input;
    request_.output_text = output;
    runner_.Run(request_, observer);
    ASSERT_EQ(observer.conversions.size(), 1u) << input << " " << output;
    EXPECT_EQ(observer.conversions[0].second, OutputRoot() / "x" / "a.txt") << input << " " << output;
  }
}

TEST_F(BatchRunTest, NothingIsWrittenThroughALinkOutOfTheOutputTree) {
  if (!testing::CanMakeSymbolicLinks()) GTEST_SKIP() << "symbolic links cannot be made here";
  In("b.txt");
  In("x/a.txt");
  In("x/sub/c.txt");
  const fs::path elsewhere = tree_.MakeDirectory("elsewhere");
  // The place where input folder x would be mirrored is a link that leaves the output tree. That
  // blocks x/a.txt and also x/sub/c.txt, whose folder does not exist there yet, while b.txt at the
  // top is still converted.
  fs::create_directory_symlink(elsewhere, tree_.path() / "out" / "x");
  observer_.include_subdirectories = {true};
  const BatchCounts counts = Run();
  EXPECT_EQ(observer_.ConvertedNames(), (std::multiset<std::string>{"b.txt"}));
  EXPECT_TRUE(fs::is_empty(elsewhere));  // not even a directory made there
  // x and x/sub each say why once; skipped, not converted: counted apart and named.
  EXPECT_EQ(observer_.Starting("skipped"), (Calls{"skipped a.txt with notice", "skipped c.txt with notice"}));
  EXPECT_EQ(observer_.calls.back(), "finished written 1 lossy 0 refused 0 failed 0 skipped a.txt c.txt");
  // The skipped list holds resolved input paths, so the expected ones start from the canonical
  // input directory.
  const fs::path in = fs::canonical(request_.input_text);
  EXPECT_EQ(counts.skipped, (std::vector<fs::path>{in / "x" / "a.txt", in / "x" / "sub" / "c.txt"}));
}

TEST_F(BatchRunTest, DirectoryNameWithSemicolonIsOneDirectory) {
  // The text is one directory name and not a list: split at the semicolon, it would name two
  // directories that do not exist.
  request_.input_text = tree_.Write("in;put/a.txt").parent_path();
  Run();
  ASSERT_EQ(observer_.conversions.size(), 1u);
  EXPECT_EQ(observer_.conversions[0].second, OutputRoot() / "a.txt");
}

// A file whose output cannot be written is a failure, not a converted file.
TEST_F(BatchRunTest, ABlockedOutputCountsAsFailedNotWritten) {
  In("a.txt");
  In("b.txt");
  // A directory already has the output's name, so the file cannot be written there. The other file
  // must still be converted.
  fs::create_directories(tree_.path() / "out" / "b.txt");
  const BatchCounts counts = Run();
  const Calls done = observer_.Starting("done");
  EXPECT_EQ(std::set<std::string>(done.begin(), done.end()),
            (std::set<std::string>{"done a.txt written", "done b.txt failed"}));
  EXPECT_EQ(observer_.calls.back(), "finished written 1 lossy 0 refused 0 failed 1 skipped");
  EXPECT_EQ(counts.written, 1);
  EXPECT_EQ(testing::ReadBytes(tree_.path() / "out" / "a.txt"), "x");
}

TEST_F(BatchRunTest, ARefusedFileIsCountedApartAndNotAmongTheLossyOnes) {
  In("clean.txt", "\xC5\xA0iauli\xC5\xB3");
  In("lossy.txt", "caf\xC3\xA9 \xC5\xA0");
  observer_.conversion = {kUtf8, kWindows1257, {}};
  BatchCounts counts = Run();
  EXPECT_EQ(counts.written, 2);
  EXPECT_EQ(counts.lossy, 1);
  EXPECT_EQ(counts.refused, 0);

  // Removed so that the listing at the end shows the second run alone; that run creates the
  // directory again.
  fs::remove_all(tree_.path() / "out");
  FakeObserver strict;
  strict.conversion = {kUtf8, kWindows1257, {}};
  strict.conversion.options.refuse_losses = true;
  counts = runner_.Run(request_, strict);
  EXPECT_EQ(strict.calls.back(), "finished written 1 lossy 0 refused 1 failed 0 skipped");
  // The refused file leaves nothing behind, neither an output nor a partly written one under
  // another name.
  EXPECT_EQ(testing::DirectoryEntries(tree_.path() / "out"), std::vector<std::string>{"clean.txt"});
}

// The counts are those of a real run, two files written, but the output directory is neither
// announced nor created.
TEST_F(BatchRunTest, ADryRunCreatesAndWritesNothing) {
  In("a.txt", "\xD0");
  In("sub/b.txt");
  request_.output_text = tree_.path() / "new";
  request_.dry_run = true;
  observer_.include_subdirectories = {true};
  const BatchCounts counts = Run();
  EXPECT_EQ(counts.written, 2);
  EXPECT_TRUE(observer_.Starting("creating").empty());
  EXPECT_FALSE(fs::exists(tree_.path() / "new"));
  // The output directory does not exist, so its expected path is the resolved parent with the name
  // added.
  EXPECT_EQ(observer_.conversions[0].second.parent_path(), fs::canonical(tree_.path()) / "new");
}

// The walk found a regular file; what stands at its name when its turn comes
// is not opened unless it still is one, so a pipe cannot stall the run.
TEST_F(BatchRunTest, AFileReplacedByAPipeIsNotOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX: a named pipe made with mkfifo";
#else
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) In(name);
  std::string replaced;
  observer_.on_between = [&] {
    // Only the first pause swaps a file; later ones must leave the input alone. The loop below
    // does not break, so of the names not yet converted the last one is taken.
    if (!replaced.empty()) return;
    // One that the walk found and whose turn has not come yet.
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
      if (observer_.ConvertedNames().count(name) == 0) replaced = name;
    const fs::path file = tree_.path() / "in" / replaced;
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  };
  Run();
  const Calls done = observer_.Starting("done");
  ASSERT_EQ(done.size(), 3u);
  EXPECT_EQ(std::count(done.begin(), done.end(), "done " + replaced + " input unreadable"), 1);
  // An input that cannot be read counts as failed, and the remaining files are still converted.
  EXPECT_EQ(observer_.calls.back(), "finished written 2 lossy 0 refused 0 failed 1 skipped");
#endif
}

// An output name that is a pipe or a device is not opened either: a pipe
// that nobody reads would stall the run. If it ever is opened, the watchdog
// reads the pipe so that the test fails instead of hanging.
TEST_F(BatchRunTest, AnOutputThatIsAPipeOrADeviceIsNotOpened) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX: a named pipe made with mkfifo, and /dev/null";
#else
  In("a.txt");
  In("b.txt");
  In("c.txt");
  const fs::path out = request_.output_text;
  ASSERT_EQ(::mkfifo((out / "a.txt").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", out / "b.txt");
  // Declared before the watchdog so that it outlives the thread, which is joined when the test's
  // scope ends.
  std::atomic<bool> finished{false};
  std::jthread watchdog([&] {
    // Waits up to 300 times 100 milliseconds, 30 seconds in all, and looks at the flag in between
    // so that a normal run ends the thread early.
    for (int tenth = 0; tenth < 300 && !finished; ++tenth)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (finished) return;
    // Opening the reading end releases a writer stuck in its own open call; O_NONBLOCK keeps this
    // open from waiting in turn.
    const int fd = ::open((out / "a.txt").c_str(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  });
  Run();
  finished = true;
  const Calls done = observer_.Starting("done");
  EXPECT_EQ(std::multiset<std::string>(done.begin(), done.end()),
            (std::multiset<std::string>{"done a.txt failed", "done b.txt failed", "done c.txt written"}));
  EXPECT_EQ(observer_.calls.back(), "finished written 1 lossy 0 refused 0 failed 2 skipped");
  // The name must still be the pipe, so the run has not replaced it with a regular file either.
  EXPECT_TRUE(fs::is_fifo(out / "a.txt"));
#endif
}

TEST_F(BatchRunTest, StopFinishesTheFileAndReports) {
  In("a.txt");
  In("b.txt");
  In("c.txt");
  In("d.c");
  request_.items = {"txt", "c"};
  bool first = true;
  BatchCounts nested;
  // Between files the runner still counts as running, so the nested Run must return empty counts
  // without another walk. It must not clear the stop request either, or the outer run would go on
  // to the next file.
  observer_.on_between = [&] {
    if (!first) return;
    first = false;
    runner_.RequestStop();
    nested = Run();  // Start is enabled again while the run unwinds: no second run
  };
  Run();
  ASSERT_GE(observer_.calls.size(), 3u);
  // One of three txt files is done, hence 33. The pause and the report still follow, while the
  // second item is not begun.
  EXPECT_EQ(Calls(observer_.calls.end() - 3, observer_.calls.end()),
            (Calls{"progress 33 txt", "between", "finished written 1 lossy 0 refused 0 failed 0 skipped"}));
  EXPECT_EQ(nested.written, 0);
  EXPECT_EQ(observer_.Starting("walk").size(), 1u);
  EXPECT_FALSE(runner_.running());
  // The request can still be read after the run has ended; it is cleared only by the next run.
  EXPECT_TRUE(runner_.stop_requested());

  // The flag belongs to the stopped run; the next one converts everything.
  FakeObserver again;
  EXPECT_EQ(runner_.Run(request_, again).written, 4);
  EXPECT_FALSE(runner_.stop_requested());
}

TEST_F(BatchRunTest, AStopFromInsideAConversionEndsAfterThatFile) {
  In("a.txt");
  In("b.txt");
  // The stop comes from the report of the first file, before the pause between files. That file
  // counts as written and no other is taken.
  observer_.on_done = [&](const ConvertFileResult&) { runner_.RequestStop(); };
  EXPECT_EQ(Run().written, 1);
  EXPECT_EQ(observer_.conversions.size(), 1u);
}

TEST_F(BatchRunTest, UnclosedBracketEndsTheRunWithoutAReport) {
  In("a.txt");
  In("b.c");
  // The bad item stands in the middle: the item before it is converted, the one after it is not.
  // An item is therefore judged when its turn comes and not before the run.
  request_.items = {"txt", "[a", "c"};
  Run();
  EXPECT_EQ(observer_.ConvertedNames(), (std::multiset<std::string>{"a.txt"}));
  // The last call is the complaint with item and mask, so no counts are reported to the observer.
  EXPECT_EQ(observer_.calls.back(), "invalid [a *.[a");
  EXPECT_FALSE(runner_.running());
}

// An exception from the observer must come out of Run unchanged with one thread and with four.
// Afterwards the runner must not still count as running, or the next Run would convert nothing.
TEST_F(BatchRunTest, AnObserverFailureLeavesTheRunAndTheNextRunIsWhole) {
  for (int i = 0; i < 40; ++i) In(Numbered("f", i, ".txt"));
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(threads);
    request_.threads = threads;
    FakeObserver observer;
    int seen = 0;
    observer.on_done = [&](const ConvertFileResult&) {
      if (++seen == 3) throw std::runtime_error("disk on fire");
    };
    EXPECT_THROW(runner_.Run(request_, observer), std::runtime_error);
    // The throwing file is the third one recorded, and nothing is reported after it, even if other
    // threads had further files in hand.
    EXPECT_EQ(observer.conversions.size(), 3u);
    EXPECT_FALSE(runner_.running());

    FakeObserver next;
    EXPECT_EQ(runner_.Run(request_, next).written, 40);
  }
}

// What the observer hears does not depend on the number of threads: the
// same calls in walk order, the same counts, the same files.
TEST_F(BatchRunTest, ThreadsGiveTheWalkOrder) {
  for (int i = 0; i < 120; ++i) {
    // Lengths vary between 0 and 2999, for example 60 * 53 = 3180 gives 180, so that threads
    // finish in a different order from the one they started in.
    std::string text(static_cast<std::size_t>(i) * 53 % 3000, 'a');
    text += i % 4 ? "\xD0" : "\xD0\x81";  // 0x81: no character in Windows-1257
    In(fs::path(Numbered("d", i % 5, "")) / Numbered("f", i, i % 3 ? ".txt" : ".c"), text);
  }
  request_.items = {"txt", "c", "*"};
  std::vector<Calls> runs;
  std::vector<std::string> trees;
  for (const char* out : {"out1", "out4"}) {
    // Directories in place of two outputs make those files fail. Creating them also creates the
    // output roots, so neither run announces a directory, whose differing name would make the call
    // lists differ.
    for (const char* blocked : {"d1/f1.txt", "d3/f58.txt"})
      fs::create_directories(tree_.path() / out / blocked);
    request_.output_text = tree_.path() / out;
    // The fourth character of the name selects one thread for out1 and four for out4.
    request_.threads = out[3] == '1' ? 1 : 4;
    FakeObserver observer;
    observer.include_subdirectories = {true};
    runner_.Run(request_, observer);
    runs.push_back(observer.calls);
    std::string tree;
    for (const auto& entry : fs::recursive_directory_iterator(tree_.path() / out))
      if (entry.is_regular_file())
        tree += entry.path().lexically_relative(tree_.path() / out).string() + "=" +
                testing::ReadBytes(entry.path()) + "\n";
    trees.push_back(tree);
  }
  EXPECT_EQ(runs[0], runs[1]);
  // The items find 80, 40 and 120 files, 240 in all. The two blocked txt files are found by "txt"
  // and by "*", which makes 4 failures and leaves 236. Every fourth file, 30 of 120, has a byte
  // that is lost, and each is converted twice, hence 60. Lossy files are part of the written
  // count.
  EXPECT_EQ(runs[0].back(), "finished written 236 lossy 60 refused 0 failed 4 skipped");
  EXPECT_EQ(trees[0], trees[1]);
}

TEST_F(BatchRunTest, AStopWithThreadsReportsAPrefixOfTheWalk) {
  for (int i = 0; i < 200; ++i) In(Numbered("f", i, ".txt"));
  In("z.c");
  request_.items = {"txt", "c"};
  // A dry run with its own observer records the full walk order without writing, as the yardstick
  // for the stopped run.
  FakeObserver walk;
  request_.dry_run = true;
  runner_.Run(request_, walk);

  request_.dry_run = false;
  request_.threads = 4;
  observer_.on_between = [&] {
    if (observer_.conversions.size() == 10) runner_.RequestStop();
  };
  const BatchCounts counts = Run();
  // Files already taken by a thread when the stop came still finish and are
  // reported, in walk order; none is taken after it, nor the next item begun.
  ASSERT_GE(observer_.conversions.size(), 10u);
  // Only the inputs are compared, pair by pair from the start. A file missing or out of turn
  // before the end of the stopped run would shift the pairs and fail.
  EXPECT_TRUE(std::equal(observer_.conversions.begin(), observer_.conversions.end(), walk.conversions.begin(),
                         [](const auto& a, const auto& b) { return a.first == b.first; }));
  EXPECT_EQ(observer_.ConvertedNames().count("z.c"), 0u);
  EXPECT_EQ(static_cast<std::int64_t>(observer_.conversions.size()), counts.written);
  // The names are distinct, so files on disk and files counted must agree; a leftover or an
  // unreported output would break this.
  EXPECT_EQ(static_cast<std::int64_t>(testing::DirectoryEntries(tree_.path() / "out").size()),
            counts.written);
}

TEST_F(BatchRunTest, UnreadableSubdirectoryIsReportedOnceAndSkipped) {
  In("a.txt");
  In("ok/b.txt");
  In("locked/c.txt");
  const fs::path locked = tree_.path() / "in" / "locked";
  fs::permissions(locked, fs::perms::none);
  // The run below is made as an unprivileged user, who must be able to write here. Privileges are
  // dropped because root would read the locked folder in spite of its bits.
  fs::permissions(tree_.path() / "out", fs::perms::all);

  // The same item twice makes the run meet the locked folder twice, though it may be reported only
  // once. The two readable files are converted for both items, hence four written.
  request_.items = {"txt", "txt"};
  observer_.include_subdirectories = {true};
  const std::optional<std::string> outcome = testing::RunUnprivileged([&] {
    Run();
    std::string joined;
    for (const std::string& c : observer_.Starting("unreadable")) joined += c + "\n";
    return joined + observer_.calls.back();
  });
  // Restored before the possible skip, so that the folder can be entered and cleaned up again on
  // either way out.
  fs::permissions(locked, fs::perms::owner_all);
  if (!outcome) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_EQ(*outcome, "unreadable " + fs::canonical(locked).string() +
                          "\nfinished written 4 lossy 0 refused 0 failed 0 skipped");
}

TEST_F(BatchRunTest, NamesThatAreNotUtf8ReachTheConversionUnchanged) {
  // A lone E9 byte is not valid UTF-8. The name is compared with the path that was really written,
  // and the output must carry the same bytes.
  const fs::path input = In(std::string("b\xE9.txt"));
  Run();
  ASSERT_EQ(observer_.conversions.size(), 1u);
  EXPECT_EQ(observer_.conversions[0].first.filename(), input.filename());
  EXPECT_TRUE(fs::is_regular_file(OutputRoot() / input.filename()));
}

}  // namespace
}  // namespace trelvane
