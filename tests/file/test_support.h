// Scratch directories, whole-file helpers and child processes for the tests
// of the file conversion core and of trelvane-cli. POSIX only.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trelvane::testing {

/// A fresh directory under the system's temporary directory, removed with
/// everything in it at the end. Open to all users, so that a child process
/// running unprivileged can work in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);
/// Names in a directory, sorted.
std::vector<std::string> DirectoryEntries(const std::filesystem::path& directory);
unsigned PermissionBits(const std::filesystem::path& path);

bool RunningAsRoot();

struct ChildOptions {
  /// Run as an unprivileged user (nobody) when the tests run as root, so
  /// that the kernel's permission checks apply.
  bool unprivileged = false;
  /// RLIMIT_FSIZE, with SIGXFSZ ignored so that writes fail with EFBIG.
  std::optional<rlim_t> file_size_limit;
};

inline ChildOptions Unprivileged() {
  ChildOptions options;
  options.unprivileged = true;
  return options;
}

inline ChildOptions WithFileSizeLimit(rlim_t bytes) {
  ChildOptions options;
  options.file_size_limit = bytes;
  return options;
}

/// Runs `body` in a forked child and returns its exit code (128 + signal if
/// it died of one).
int RunInChild(const std::function<int()>& body, const ChildOptions& options = {});

struct ProgramResult {
  int exit_code = -1;
  std::string out;
  std::string err;
};

/// Runs a program with `stdin_data` on standard input: through a pipe, or
/// (stdin_from_file) from a regular file. Standard output and error are
/// collected whole.
ProgramResult RunProgram(const std::vector<std::string>& arguments, const std::string& stdin_data = {},
                         const ChildOptions& options = {}, bool stdin_from_file = false);

}  // namespace trelvane::testing
