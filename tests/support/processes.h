// Child processes for the tests: a function or a built program run in a
// child, as an unprivileged user or under a file size limit. On Windows
// only programs run (processes_windows.cpp), without the POSIX options.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace trelvane::testing {

/// True when the current process is root (the kernel refuses it nothing).
bool RunningAsRoot();

struct ChildOptions {
  /// Run as an unprivileged user (nobody) when the tests run as root, so
  /// that the kernel's permission checks apply.
  bool unprivileged = false;
  /// RLIMIT_FSIZE. A function run in a child ignores SIGXFSZ, so that its
  /// writes fail with EFBIG; a program keeps the default and copes itself.
  std::optional<std::uint64_t> file_size_limit;
};

inline ChildOptions Unprivileged() {
  ChildOptions options;
  options.unprivileged = true;
  return options;
}

inline ChildOptions WithFileSizeLimit(std::uint64_t bytes) {
  ChildOptions options;
  options.file_size_limit = bytes;
  return options;
}

#ifndef _WIN32
/// Runs `body` in a forked child and returns its exit code (128 + signal if
/// it died of one).
int RunInChild(const std::function<int()>& body, const ChildOptions& options = {});
#endif

/// Runs `body` as user and group 65534 in a child process when the test
/// runs as root, in this process otherwise, and returns what it returned.
/// Empty when the child could not drop its privileges or did not finish,
/// and always on Windows.
std::optional<std::string> RunUnprivileged(const std::function<std::string()>& body);

/// A program to run, with the child's options (unprivileged, file size limit).
struct Launch : ChildOptions {
  std::vector<std::string> arguments;         // arguments[0] is the program
  std::vector<std::string> environment;       // NAME=value added to the test's own
  std::filesystem::path working_directory;    // empty: the test's own
  std::filesystem::path standard_output;      // empty: collected in ProgramResult::out
  std::string standard_input;                 // through a pipe
  bool standard_input_from_file = false;      // a regular file instead of the pipe
  std::filesystem::path standard_input_path;  // this file (a FIFO, say) instead of both
};

struct ProgramResult {
  int exit_code = -1;  // 128 + signal when killed
  int signal = 0;      // the signal that ended it; 0 when it exited
  std::string out;
  std::string err;
  long max_rss_kib = 0;  // peak resident memory of the child
};

/// A program started and not waited for yet; killed if never waited for.
class Started {
 public:
  explicit Started(const Launch& launch);
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  void Signal(int signal_number) const;
  /// Waits for the end and collects both outputs.
  ProgramResult Wait();

 private:
  struct Scratch;
  std::unique_ptr<Scratch> scratch_;
  int pid_ = -1;
};

/// Runs the program to its end.
inline ProgramResult Execute(const Launch& launch) { return Started(launch).Wait(); }

/// Runs a program with `stdin_data` on standard input: through a pipe, or
/// (stdin_from_file) from a regular file. Standard output and error are
/// collected whole.
inline ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& stdin_data = {},
                                const ChildOptions& options = {}, bool stdin_from_file = false) {
  Launch launch;
  static_cast<ChildOptions&>(launch) = options;
  launch.arguments = arguments;
  launch.standard_input = stdin_data;
  launch.standard_input_from_file = stdin_from_file;
  return Execute(launch);
}

/// Polls `done` every few milliseconds until it holds or `limit` has
/// passed; returns its last answer. For what a child does in its own time.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= give_up) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace trelvane::testing
