// Which directories a walk has already entered. The one place where the
// batch library asks the operating system for more than std::filesystem
// offers (device and inode numbers on POSIX).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_set>

namespace trelvane {

class VisitedDirectories {
 public:
  /// True the first time a directory is offered, false when the same
  /// directory (by identity, not by spelling) was offered before. A
  /// directory whose identity cannot be read counts as new; listing it will
  /// report the problem.
  bool Enter(const std::filesystem::path& directory);

 private:
#ifdef _WIN32
  std::unordered_set<std::wstring> seen_;
#else
  struct Identity {
    std::uint64_t device;
    std::uint64_t inode;
    bool operator==(const Identity&) const = default;
  };
  struct IdentityHash {
    std::size_t operator()(const Identity& id) const {
      return std::hash<std::uint64_t>()(id.inode * 0x9E3779B97F4A7C15ull ^ id.device);
    }
  };
  std::unordered_set<Identity, IdentityHash> seen_;
#endif
};

}  // namespace trelvane
