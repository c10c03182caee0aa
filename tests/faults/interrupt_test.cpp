// Interrupted while outputs are being written: every temporary file goes
// with the program, however many threads were writing.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "fault_support.h"

namespace trelvane::faults {
namespace {

namespace fs = std::filesystem;

// Regression: the list the signal handler cleans up had room for 16 files,
// so a batch on more threads left the rest of its temporary files behind.
TEST(Interrupted, BatchOnManyThreadsLeavesNoTemporaryFile) {
  constexpr int kFiles = 40;
  TempDir dir;
  const fs::path in = dir / "in";
  const fs::path out = dir / "out";
  fs::create_directories(in);
  // Sparse: each takes a while to convert and costs no disk space.
  for (int k = 0; k < kFiles; ++k) {
    testing::WriteBytes(in / (std::to_string(k) + ".txt"), "");
    fs::resize_file(in / (std::to_string(k) + ".txt"), std::uintmax_t{1} << 30);
  }

  Started batch(Cli({"batch", "--from", "1257", "--to", "utf-8", "--jobs", std::to_string(kFiles),
                     in.string(), out.string()}));
  // Every thread has its output open before the first could be done.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up &&
         (!fs::exists(out) || LeftoverTemporaryFiles(out).size() < kFiles))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(LeftoverTemporaryFiles(out).size(), static_cast<std::size_t>(kFiles));
  batch.Signal(SIGINT);
  const ProgramResult run = batch.Wait();

  EXPECT_EQ(run.exit_code, 128 + SIGINT) << run.err;
  EXPECT_EQ(LeftoverTemporaryFiles(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace trelvane::faults
