// Interrupted while outputs are being written: every temporary file goes
// with the program, however many threads were writing, and a file converted
// in place with a backup keeps its old bytes under one of its two names.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include "fault_support.h"
#include "support/reference.h"

namespace trelvane::faults {
namespace {

namespace fs = std::filesystem;

// The list the signal handler cleans up holds every thread's temporary
// file, however many threads a batch runs on.
TEST(Interrupted, BatchOnManyThreadsLeavesNoTemporaryFile) {
  constexpr int kFiles = 40;
  TempDir dir;
  const fs::path in = dir / "in";
  const fs::path out = dir / "out";
  fs::create_directories(in);
  for (int k = 0; k < kFiles; ++k)
    WriteBytes(in / (std::to_string(k) + ".txt"), "\xD0iauli\xF8 " + std::to_string(k));

  // Reads of the inputs wait for the end, so no conversion can finish and
  // take its temporary file away before every thread has one open, however
  // the threads are scheduled.
  Launch launch = CliLaunch({"batch", "--from", "1257", "--to", "utf-8", "--jobs", std::to_string(kFiles),
                             in.string(), out.string()});
  launch.environment = WithFaultShim({"TRELVANE_FAULT_HOLD_READS=" + in.string()});
  Started batch(launch);
  testing::WaitUntil([&] { return LeftoverTemporaryFiles(out).size() >= kFiles; }, std::chrono::seconds(60));
  ASSERT_EQ(LeftoverTemporaryFiles(out).size(), static_cast<std::size_t>(kFiles));
  batch.Signal(SIGINT);
  const ProgramResult run = batch.Wait();

  EXPECT_EQ(run.exit_code, 128 + SIGINT) << run.err;
  EXPECT_EQ(LeftoverTemporaryFiles(dir.path()), std::vector<std::string>{});
}

// Stopped while other threads go on creating their temporary files: one
// created as the handler cleans up, or just after it, would outlive the
// program. The signal comes with the Nth rename or removal of a run on 16
// threads over many small files.
TEST(Interrupted, BatchStoppedWhileThreadsCreateFilesLeavesNoTemporaryFile) {
  constexpr int kFiles = 2000;
  TempDir dir;
  const fs::path in = dir / "in";
  fs::create_directories(in);
  for (int k = 0; k < kFiles; ++k)
    WriteBytes(in / (std::to_string(k) + ".txt"), "\xD0iauli\xF8 " + std::to_string(k));

  for (const int step : {10, 100, 1000}) {
    const fs::path out = dir / ("out" + std::to_string(step));
    Launch launch =
        CliLaunch({"batch", "--from", "1257", "--to", "utf-8", "--jobs", "16", in.string(), out.string()});
    launch.environment =
        WithFaultShim({"TRELVANE_FAULT_SIGNAL_AT=" + std::to_string(step) + ":" + std::to_string(SIGINT)});
    const ProgramResult run = Execute(launch);
    EXPECT_EQ(run.exit_code, 128 + SIGINT) << "step " << step << "\n" << run.err;
    EXPECT_EQ(LeftoverTemporaryFiles(out), std::vector<std::string>{}) << "step " << step;
  }
}

// Files converted in place with --backup, each with an older backup; how
// they may be found after the program was stopped at any moment.
class BackedUpFiles {
 public:
  BackedUpFiles(const fs::path& folder, int count) : folder_(folder) {
    for (int k = 0; k < count; ++k) {
      std::string text;
      while (text.size() < (std::size_t{1} << 19))
        text += "\xD0iauli\xF8 \xC0\xFEuolas " + std::to_string(k) + "\n";
      old_.push_back(text);
    }
  }

  // New files each time: a stop just after the backup was named leaves the
  // file and its backup as two names of one file.
  void Write() const {
    for (const std::string& name : testing::DirectoryEntries(folder_)) fs::remove(folder_ / name);
    for (std::size_t k = 0; k < old_.size(); ++k) {
      WriteBytes(File(k), old_[k]);
      WriteBytes(Backup(k), "older backup " + std::to_string(k));
    }
  }

  Launch Command() const {
    std::vector<std::string> arguments = {"convert", "-q",    "--from",     "1257",
                                          "--to",    "utf-8", "--in-place", "--backup"};
    for (std::size_t k = 0; k < old_.size(); ++k) arguments.push_back(File(k).string());
    return CliLaunch(arguments);
  }

  // Each file old or whole, its old bytes under its name or the backup's,
  // the older backup replaced only by them. `clean`: nothing else is left.
  void Check(bool clean, const std::string& when) const {
    std::vector<std::string> expected_entries;
    for (std::size_t k = 0; k < old_.size(); ++k) {
      const std::string file = ReadBytes(File(k));
      const std::string backup = ReadBytes(Backup(k));
      const bool converted = file != old_[k];
      if (converted) {
        EXPECT_TRUE(file == New(k)) << when << ": file " << k << " is neither old nor whole";
        EXPECT_TRUE(backup == old_[k]) << when << ": the old bytes of file " << k << " are lost";
      } else {
        EXPECT_TRUE(backup == old_[k] || backup == "older backup " + std::to_string(k))
            << when << ": backup " << k << " holds " << backup.size() << " other bytes";
      }
      expected_entries.push_back(File(k).filename().string());
      expected_entries.push_back(Backup(k).filename().string());
    }
    std::sort(expected_entries.begin(), expected_entries.end());
    if (clean) {
      EXPECT_EQ(testing::DirectoryEntries(folder_), expected_entries) << when;
    }
  }

 private:
  fs::path File(std::size_t k) const { return folder_ / ("letter" + std::to_string(k)); }
  fs::path Backup(std::size_t k) const { return folder_ / ("letter" + std::to_string(k) + "~"); }
  std::string New(std::size_t k) const {
    const auto result = reference::Convert(std::vector<std::uint8_t>(old_[k].begin(), old_[k].end()),
                                           /*Windows-1257*/ 4, /*UTF-8*/ 7);
    return {result.bytes.begin(), result.bytes.end()};
  }

  fs::path folder_;
  std::vector<std::string> old_;
};

// Stopped before each step that names, renames, removes or syncs a file in
// turn: by SIGINT, whose handler removes every scratch file, and by SIGKILL,
// which leaves them but must lose nothing either.
TEST(Interrupted, InPlaceWithBackupAtEveryStepKeepsTheOldBytes) {
  for (const int signal_number : {SIGINT, SIGKILL}) {
    int step = 1;
    for (;; ++step) {
      TempDir dir;
      const BackedUpFiles files(dir.path(), 2);
      files.Write();
      Launch launch = files.Command();
      launch.environment = WithFaultShim(
          {"TRELVANE_FAULT_SIGNAL_AT=" + std::to_string(step) + ":" + std::to_string(signal_number)});
      const ProgramResult run = Execute(launch);
      const std::string when = "signal " + std::to_string(signal_number) + " at step " + std::to_string(step);
      files.Check(signal_number == SIGINT, when);
      if (run.exit_code == 0) break;  // past the last step
      ASSERT_EQ(run.exit_code, 128 + signal_number) << when << "\n" << run.err;
      ASSERT_LT(step, 100) << "the program never finished";
    }
    // A backup, a sync and a rename or two for each file at the least.
    EXPECT_GT(step, 2 * 3);
  }
}

// Stopped at random moments, also while a file is being read or written.
TEST(Interrupted, InPlaceWithBackupAtRandomMomentsKeepsTheOldBytes) {
  TempDir dir;
  const BackedUpFiles files(dir.path(), 6);
  files.Write();
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Execute(files.Command()).exit_code, 0);
  const auto whole_run =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  std::mt19937 random(20260423);
  for (int round = 0; round < 24; ++round) {
    const int signal_number = round % 2 == 0 ? SIGINT : SIGKILL;
    files.Write();
    const auto delay = std::chrono::microseconds(random() % (whole_run.count() + 1));
    Started run(files.Command());
    std::this_thread::sleep_for(delay);
    run.Signal(signal_number);
    const ProgramResult result = run.Wait();
    const std::string when =
        "signal " + std::to_string(signal_number) + " after " + std::to_string(delay.count()) + " us";
    EXPECT_TRUE(result.exit_code == 0 || result.exit_code == 128 + signal_number) << when;
    files.Check(signal_number == SIGINT, when);
  }
}

}  // namespace
}  // namespace trelvane::faults
