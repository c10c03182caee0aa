// Running the built programs under injected faults, and checking afterwards
// that nothing was lost: tree snapshots, leftover temporary files, peak
// memory of the child. POSIX only.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trelvane::faults {

struct Launch {
  std::vector<std::string> arguments;  // arguments[0] is the program
  std::vector<std::string> environment;  // NAME=value added to the test's own
  bool unprivileged = false;  // as nobody (65534) when the tests run as root
  std::optional<rlim_t> file_size_limit;  // RLIMIT_FSIZE; SIGXFSZ stays at its default
  std::filesystem::path working_directory;  // empty: the test's own
  std::filesystem::path standard_output;    // empty: collected in Outcome::out
};

struct Outcome {
  int exit_code = -1;  // 128 + signal when killed
  std::string out;
  std::string err;
  long max_rss_kib = 0;  // peak resident memory of the child
};

/// A program started and not waited for yet.
class Started {
 public:
  explicit Started(const Launch& launch);
  ~Started();
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  void Signal(int signal_number) const;
  /// Waits for the end and collects both outputs.
  Outcome Wait();

 private:
  struct Scratch;
  std::unique_ptr<Scratch> scratch_;
  int pid_ = -1;
};

/// Runs the program to its end, standard input empty, both outputs kept.
Outcome Execute(const Launch& launch);

/// trelvane-cli with these arguments.
Launch Cli(std::vector<std::string> arguments);

/// Environment that preloads the fault library (fault_shim.cpp) with these
/// settings.
std::vector<std::string> WithFaultShim(std::vector<std::string> settings);

/// Every regular file below `root` (links not followed) by relative path,
/// with its bytes. For the small trees of these tests.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const std::filesystem::path& root);

/// Paths below `root` of temporary files an output leaves while being written.
std::vector<std::string> LeftoverTemporaryFiles(const std::filesystem::path& root);

/// Makes a directory open to everybody, so that an unprivileged child can
/// write there.
void OpenToAll(const std::filesystem::path& directory);

/// Number of lines of `text` that begin with `start`.
int CountLinesStartingWith(const std::string& text, const std::string& start);

/// Whether this build runs under AddressSanitizer (peak memory is larger).
constexpr bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

}  // namespace trelvane::faults
