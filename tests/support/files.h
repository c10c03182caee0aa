// Scratch folders and whole-file helpers for the tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trelvane::testing {

/// A fresh directory under the system's temporary directory, removed with
/// everything in it at the end, also where a test took permissions away.
/// Open to all users, so that a child process running unprivileged can work
/// in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  /// Writes a file below the directory (creating its folders) and returns
  /// its full path.
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view content = "x") const;
  std::filesystem::path MakeDirectory(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
std::string ReadBytes(const std::filesystem::path& path);
/// Names in a directory, sorted.
std::vector<std::string> DirectoryEntries(const std::filesystem::path& directory);
unsigned PermissionBits(const std::filesystem::path& path);

/// Whether this process may make symbolic links (Windows asks for a
/// privilege or developer mode, and Wine has none).
bool CanMakeSymbolicLinks();

/// Whether the file core gives a new output file its input's permission bits
/// less the umask: the POSIX back end does; the portable one leaves a new
/// file the bits the system gives it.
#ifdef TRELVANE_PORTABLE_FILE_SYSTEM
inline constexpr bool kOutputsTakeTheInputsBits = false;
#else
inline constexpr bool kOutputsTakeTheInputsBits = true;
#endif

/// Sets the process's umask for a test and puts the old one back at the end.
/// Child processes started meanwhile inherit it.
class ScopedUmask {
 public:
  explicit ScopedUmask(unsigned mask);
  ~ScopedUmask();
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  unsigned old_;
};

}  // namespace trelvane::testing
