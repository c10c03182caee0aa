#include "trelvane/batch_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/files.h"
#include "support/processes.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;

const char* StateName(BatchState state) {
  switch (state) {
    case BatchState::kIdle:
      return "idle";
    case BatchState::kChecking:
      return "checking";
    case BatchState::kRunning:
      return "running";
  }
  return "?";
}

// Records every call of the run in order; ConvertFile copies the file so the
// output tree can be inspected.
class FakeHost : public BatchHost {
 public:
  fs::path input_text;
  fs::path output_text;
  std::string extensions = "txt";
  // One value per read; the last one repeats.
  std::vector<bool> include_subdirectories{false};
  bool copy_files = true;
  std::string missing_choice;  // what MissingChoice answers
  std::function<void()> on_events;
  std::function<void()> on_convert;

  Calls calls;
  std::vector<std::pair<fs::path, fs::path>> conversions;

  fs::path InputDirectoryText() override {
    calls.push_back("read input");
    return input_text;
  }
  fs::path OutputDirectoryText() override {
    calls.push_back("read output");
    return output_text;
  }
  std::string FileExtensionsText() override {
    calls.push_back("read extensions");
    return extensions;
  }
  std::string MissingChoice() override { return missing_choice; }
  bool IncludeSubdirectories() override {
    calls.push_back("read subdirectories");
    const bool value = include_subdirectories[std::min(
        subdirectory_reads_++, include_subdirectories.size() - 1)];
    return value;
  }
  void EnterState(BatchState state) override {
    calls.push_back(std::string("state ") + StateName(state));
  }
  void ShowStopRequested() override { calls.push_back("stop shown"); }
  void ClearMemos() override { calls.push_back("clear"); }
  void ShowMessage(const std::string& text) override {
    calls.push_back("message " + text);
  }
  void SetProgress(int position, const std::string& label) override {
    calls.push_back("progress " + std::to_string(position) + " " + label);
  }
  void ConvertFile(const fs::path& input, const fs::path& output) override {
    calls.push_back("convert");
    conversions.emplace_back(input, output);
    if (copy_files) {
      fs::copy_file(input, output, fs::copy_options::overwrite_existing);
    }
    if (on_convert) on_convert();
  }
  void ProcessEvents() override {
    calls.push_back("events");
    if (on_events) on_events();
  }
  void ReportCompletion(const std::string& text) override {
    calls.push_back("report " + text);
  }

  std::vector<std::string> Messages() const { return Starting("message "); }
  std::vector<std::string> Reports() const { return Starting("report "); }
  std::multiset<std::string> ConvertedNames() const {
    std::multiset<std::string> names;
    for (const auto& c : conversions) names.insert(c.first.filename().string());
    return names;
  }

 private:
  std::vector<std::string> Starting(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
      if (c.starts_with(prefix)) out.push_back(c.substr(prefix.size()));
    }
    return out;
  }
  std::size_t subdirectory_reads_ = 0;
};

std::string Report(int count) {
  return "Conversion completed.\r\nNumber of converted files: " +
         std::to_string(count);
}

std::string Label(int percent, std::string_view item) {
  return "Conversion progress: " + std::to_string(percent) + " % of \"" +
         std::string(item) + "\" extension files";
}

class BatchRunTest : public ::testing::Test {
 protected:
  BatchRunTest() {
    host_.input_text = tree_.MakeDirectory("in");
    host_.output_text = tree_.path() / "out";
    fs::create_directory(host_.output_text);
  }
  fs::path In(std::string_view relative) const {
    return tree_.Write(fs::path("in") / relative);
  }
  fs::path OutputRoot() const { return fs::canonical(tree_.path() / "out"); }

  testing::TempDir tree_;
  FakeHost host_;
  BatchRun run_;
};

TEST_F(BatchRunTest, EmptyInputEditEndsWithoutReport) {
  host_.input_text.clear();
  run_.Start(host_);
  EXPECT_EQ(host_.calls,
            (Calls{"state checking", "clear", "read input",
                   "message Please select input directory.", "state idle"}));
}

TEST_F(BatchRunTest, AMissingChoiceIsAskedForOnceAndNothingRuns) {
  In("a.txt");
  In("b.txt");
  host_.missing_choice = "Please select input file charset.";
  run_.Start(host_);
  EXPECT_EQ(host_.calls,
            (Calls{"state checking", "clear",
                   "message Please select input file charset.", "state idle"}));
}

TEST_F(BatchRunTest, MissingInputDirectoryReportsZero) {
  host_.input_text = tree_.path() / "nowhere";
  run_.Start(host_);
  EXPECT_EQ(host_.calls,
            (Calls{"state checking", "clear", "read input",
                   "message Error: input directory\r\n" +
                       host_.input_text.string() + "\r\ndoes not exist",
                   "report " + Report(0), "state idle"}));
}

TEST_F(BatchRunTest, EmptyOutputEditEndsWithoutReport) {
  host_.output_text.clear();
  run_.Start(host_);
  EXPECT_EQ(host_.calls,
            (Calls{"state checking", "clear", "read input", "read output",
                   "message Please select output directory.", "state idle"}));
}

TEST_F(BatchRunTest, MissingOutputDirectoryIsAnnouncedAndCreatedThreeDeep) {
  In("x.txt");
  host_.output_text = (tree_.path() / "new" / "a" / "b").string() + "/";
  run_.Start(host_);
  ASSERT_EQ(host_.Messages(),
            (Calls{"Output directory\r\n" + host_.output_text.string() +
                   "\r\ndoes not exist.\r\nThe directory will be created."}));
  EXPECT_TRUE(fs::is_regular_file(tree_.path() / "new/a/b/x.txt"));
  EXPECT_EQ(host_.Reports(), Calls{Report(1)});
}

TEST_F(BatchRunTest, OutputDirectoryThatCannotBeCreatedStopsBeforeAnyFile) {
  In("x.txt");
  tree_.Write("blocker");
  host_.output_text = tree_.path() / "blocker" / "out";
  run_.Start(host_);
  const std::string text = host_.output_text.string();
  EXPECT_EQ(
      host_.calls,
      (Calls{"state checking", "clear", "read input", "read output",
             "message Output directory\r\n" + text +
                 "\r\ndoes not exist.\r\nThe directory will be created.",
             "message Error: failed to create\r\n" + text + "\r\ndirectory.",
             "state idle"}));
}

TEST_F(BatchRunTest, ThreeFilesOfAnyCaseGo33_66_100) {
  In("a.txt");
  In("b.Txt");
  In("c.TXT");
  In("d.dat");
  host_.extensions = "TXT";
  run_.Start(host_);
  // clang-format off
  EXPECT_EQ(host_.calls,
            (Calls{"state checking", "clear", "read input", "read output",
                   "state running", "progress 0 0 %", "read extensions",
                   "read subdirectories",
                   "convert", "progress 33 " + Label(33, "TXT"), "events",
                   "convert", "progress 66 " + Label(66, "TXT"), "events",
                   "convert", "progress 100 " + Label(100, "TXT"), "events",
                   "report " + Report(3), "state idle"}));
  // clang-format on
  EXPECT_EQ(host_.ConvertedNames(),
            (std::multiset<std::string>{"a.txt", "b.Txt", "c.TXT"}));
  for (const auto& [input, output] : host_.conversions) {
    EXPECT_EQ(output, OutputRoot() / input.filename());
  }
}

TEST_F(BatchRunTest, BlankExtensionTextConvertsNothing) {
  In("a.txt");
  host_.extensions = "   ";
  run_.Start(host_);
  EXPECT_EQ(host_.calls,
            (Calls{"state checking", "clear", "read input", "read output",
                   "state running", "progress 0 0 %", "read extensions",
                   "report " + Report(0), "state idle"}));
}

TEST_F(BatchRunTest, ItemSelectsFiles) {
  struct Case {
    std::string extensions;
    std::multiset<std::string> converted;
  };
  const std::vector<Case> cases = {
      {"*", {"a.txt", "README", "b.c", ".profile"}},
      // An empty item takes the files without an extension.
      {"txt;", {"a.txt", "README"}},
      {"txt;;c", {"a.txt", "README", "b.c"}},
      // A file found by two items is converted and counted twice.
      {"txt;*", {"a.txt", "a.txt", "README", "b.c", ".profile"}},
  };
  In("a.txt");
  In("README");
  In("b.c");
  In(".profile");
  In("sub/deep.txt");  // below the top level: never without recursion
  for (const Case& c : cases) {
    FakeHost host;
    host.input_text = host_.input_text;
    host.output_text = host_.output_text;
    host.extensions = c.extensions;
    run_.Start(host);
    EXPECT_EQ(host.ConvertedNames(), c.converted) << c.extensions;
    EXPECT_EQ(host.Reports(),
              Calls{Report(static_cast<int>(c.converted.size()))})
        << c.extensions;
  }
}

TEST_F(BatchRunTest, StarItemIsNamedInTheLabel) {
  In("README");
  host_.extensions = "*";
  run_.Start(host_);
  EXPECT_NE(std::find(host_.calls.begin(), host_.calls.end(),
                      "progress 100 " + Label(100, "*")),
            host_.calls.end());
}

TEST_F(BatchRunTest, SubdirectoriesOnlyWhenIncludedAndReadPerItem) {
  In("a.txt");
  In("sub/b.txt");
  In("sub/deep/c.txt");
  tree_.MakeDirectory("in/empty");

  run_.Start(host_);
  EXPECT_EQ(host_.ConvertedNames(), (std::multiset<std::string>{"a.txt"}));
  EXPECT_FALSE(fs::exists(tree_.path() / "out/sub"));

  FakeHost host;
  host.input_text = host_.input_text;
  host.output_text = host_.output_text;
  host.include_subdirectories = {true};
  run_.Start(host);
  EXPECT_TRUE(fs::is_regular_file(tree_.path() / "out/sub/b.txt"));
  EXPECT_TRUE(fs::is_regular_file(tree_.path() / "out/sub/deep/c.txt"));
  EXPECT_FALSE(fs::exists(tree_.path() / "out/empty"));  // only as files need

  // The box is read again for every item: off for the first, on for the next.
  FakeHost toggled;
  toggled.input_text = host_.input_text;
  toggled.output_text = host_.output_text;
  toggled.extensions = "txt;txt";
  toggled.include_subdirectories = {false, true};
  run_.Start(toggled);
  EXPECT_EQ(toggled.Reports(), Calls{Report(4)});
}

TEST_F(BatchRunTest, MirrorsWhateverTheDirectoryTextsLookLike) {
  In("x/a.txt");
  const std::string in = (tree_.path() / "in").string();
  const std::string out = (tree_.path() / "out").string();
  const std::vector<std::pair<std::string, std::string>> texts = {
      {in, out},  // D:\in with D:\out, native form
      {in + "/", out + "/"},
      {in, out + "/"},  // ends differ: no doubled or missing one
      {in + "/", out},
      {in + "//x/..", out + "/./"},
  };
  for (const auto& [input, output] : texts) {
    FakeHost host;
    host.input_text = input;
    host.output_text = output;
    host.include_subdirectories = {true};
    run_.Start(host);
    ASSERT_EQ(host.conversions.size(), 1u) << input << " " << output;
    EXPECT_EQ(host.conversions[0].second, OutputRoot() / "x" / "a.txt")
        << input << " " << output;
  }
}

TEST_F(BatchRunTest, NothingIsWrittenThroughALinkOutOfTheOutputTree) {
  In("b.txt");
  In("x/a.txt");
  In("x/sub/c.txt");
  const fs::path elsewhere = tree_.MakeDirectory("elsewhere");
  fs::create_directory_symlink(elsewhere, tree_.path() / "out" / "x");
  host_.include_subdirectories = {true};
  run_.Start(host_);
  EXPECT_EQ(host_.ConvertedNames(), (std::multiset<std::string>{"b.txt"}));
  EXPECT_TRUE(fs::is_empty(elsewhere));  // not even a directory made there
  const auto messages = host_.Messages();
  ASSERT_EQ(messages.size(), 2u);  // x and x/sub
  EXPECT_EQ(messages[0].rfind("Error: the directory\r\n" +
                                  (OutputRoot() / "x").string() +
                                  "\r\nleads outside the output directory",
                              0),
            0u)
      << messages[0];
  // Skipped, not converted: counted apart and named.
  const fs::path in = fs::canonical(host_.input_text);
  EXPECT_EQ(host_.Reports(),
            Calls{Report(1) + "\r\nNumber of skipped files: 2\r\n" +
                  (in / "x" / "a.txt").string() + "\r\n" +
                  (in / "x" / "sub" / "c.txt").string()});
}

TEST_F(BatchRunTest, DirectoryNameWithSemicolonIsOneDirectory) {
  const fs::path input = tree_.Write("in;put/a.txt").parent_path();
  host_.input_text = input;
  run_.Start(host_);
  ASSERT_EQ(host_.conversions.size(), 1u);
  EXPECT_EQ(host_.conversions[0].second, OutputRoot() / "a.txt");
}

TEST_F(BatchRunTest, StopDuringRunFinishesTheFileAndReports) {
  In("a.txt");
  In("b.txt");
  In("c.txt");
  In("d.c");
  host_.extensions = "txt;c";
  bool first = true;
  host_.on_events = [&] {
    if (!first) return;
    first = false;
    run_.Stop(host_);
    run_.Start(host_);  // Start is enabled again; the run still unwinds
  };
  run_.Start(host_);
  ASSERT_GE(host_.calls.size(), 7u);
  EXPECT_EQ(Calls(host_.calls.end() - 7, host_.calls.end()),
            (Calls{"progress 33 " + Label(33, "txt"), "events", "stop shown",
                   "state idle",  // before the next file
                   "state idle",  // before the next item
                   "report " + Report(1), "state idle"}));
  EXPECT_EQ(
      std::count(host_.calls.begin(), host_.calls.end(), "state checking"), 1);
  EXPECT_FALSE(run_.running());
}

TEST_F(BatchRunTest, StopWhileIdleOnlySwapsButtons) {
  In("a.txt");
  run_.Stop(host_);
  EXPECT_EQ(host_.calls, Calls{"stop shown"});
  EXPECT_TRUE(run_.stop_requested());
  run_.Start(host_);
  EXPECT_EQ(host_.Reports(), Calls{Report(1)});
}

TEST_F(BatchRunTest, ClosingTheWindowStopsAfterTheCurrentFile) {
  In("a.txt");
  In("b.txt");
  host_.on_convert = [&] { run_.RequestStop(); };
  run_.Start(host_);
  EXPECT_EQ(host_.conversions.size(), 1u);
  EXPECT_EQ(host_.Reports(), Calls{Report(1)});
  EXPECT_EQ(host_.calls.back(), "state idle");
}

TEST_F(BatchRunTest, UnclosedBracketIsReportedAndTheTabIsGivenBack) {
  In("a.txt");
  In("b.c");
  host_.extensions = "txt;[a;c";
  run_.Start(host_);
  EXPECT_EQ(host_.ConvertedNames(), (std::multiset<std::string>{"a.txt"}));
  EXPECT_EQ(
      host_.Messages(),
      Calls{"Error: invalid file mask\r\n*.[a\r\nA '[' has no closing ']'."});
  EXPECT_TRUE(host_.Reports().empty());
  EXPECT_EQ(host_.calls.back(), "state idle");
  EXPECT_FALSE(run_.running());
}

TEST_F(BatchRunTest, HostFailureIsReportedAndTheTabIsGivenBack) {
  In("a.txt");
  In("b.txt");
  host_.on_convert = [] { throw std::runtime_error("disk on fire"); };
  run_.Start(host_);
  EXPECT_EQ(host_.conversions.size(), 1u);
  EXPECT_EQ(host_.Messages(),
            Calls{"Error: the batch conversion stopped\r\ndisk on fire"});
  EXPECT_TRUE(host_.Reports().empty());
  EXPECT_EQ(host_.calls.back(), "state idle");
  EXPECT_FALSE(run_.running());

  host_.on_convert = nullptr;  // the next run starts normally
  run_.Start(host_);
  EXPECT_EQ(host_.Reports(), Calls{Report(2)});
}

TEST_F(BatchRunTest, UnreadableSubdirectoryIsReportedOnceAndSkipped) {
  In("a.txt");
  In("ok/b.txt");
  In("locked/c.txt");
  const fs::path locked = tree_.path() / "in" / "locked";
  fs::permissions(locked, fs::perms::none);
  fs::permissions(tree_.path() / "out", fs::perms::all);

  host_.extensions = "txt;txt";
  host_.include_subdirectories = {true};
  host_.copy_files = false;
  const std::optional<std::string> outcome = testing::RunUnprivileged([&] {
    run_.Start(host_);
    std::string joined;
    for (const std::string& m : host_.Messages()) joined += m + "\n";
    for (const std::string& r : host_.Reports()) joined += r + "\n";
    return joined;
  });
  fs::permissions(locked, fs::perms::owner_all);
  if (!outcome) GTEST_SKIP() << "cannot run as an unprivileged user here";

  const std::string reason =
      std::make_error_code(std::errc::permission_denied).message();
  EXPECT_EQ(*outcome, "Error: cannot read directory\r\n" +
                          fs::canonical(locked).string() + " (" + reason +
                          ")\r\nIts files are skipped.\n" + Report(4) + "\n");
}

TEST_F(BatchRunTest, NamesThatAreNotUtf8ReachTheHostUnchanged) {
  const fs::path input = In(std::string("b\xE9.txt"));
  run_.Start(host_);
  ASSERT_EQ(host_.conversions.size(), 1u);
  EXPECT_EQ(host_.conversions[0].first.filename(), input.filename());
  EXPECT_TRUE(fs::is_regular_file(OutputRoot() / input.filename()));
}

}  // namespace
}  // namespace trelvane
