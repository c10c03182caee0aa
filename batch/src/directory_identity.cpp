#include "directory_identity.h"

#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace trelvane {

#ifdef _WIN32

// Without inode numbers in std::filesystem, the resolved path names the
// directory: junctions and links resolve to their target.
bool VisitedDirectories::Enter(const std::filesystem::path& directory) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(directory, error);
  if (error) return true;
  return seen_.insert(resolved.native()).second;
}

#else

bool VisitedDirectories::Enter(const std::filesystem::path& directory) {
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) return true;
  return seen_.insert({static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)})
      .second;
}

#endif

}  // namespace trelvane
