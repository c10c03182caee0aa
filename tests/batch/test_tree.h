// Scratch directory trees for the batch tests, and running a check as an
// unprivileged user (root reads every directory, whatever its mode).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace trelvane::testing {

/// A fresh directory below the system's temporary directory, removed with
/// everything in it when the object goes.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::filesystem::path& root() const { return root_; }
  /// Writes a file (creating its directories) and returns its full path.
  std::filesystem::path Write(const std::filesystem::path& relative,
                              std::string_view content = "x") const;
  std::filesystem::path MakeDirectory(
      const std::filesystem::path& relative) const;

 private:
  std::filesystem::path root_;
};

/// Runs `body` as user and group 65534 in a child process when the test
/// runs as root, in this process otherwise, and returns what it returned.
/// Empty when the child could not drop its privileges or did not finish.
std::optional<std::string> RunUnprivileged(
    const std::function<std::string()>& body);

/// True when the current process is root (the kernel refuses it nothing).
bool RunningAsRoot();

}  // namespace trelvane::testing
