// Which characters separate directories in a file name text. Both rule sets
// are pure text work, so both are tested on every platform.
#pragma once

namespace trelvane {

/// Windows: '\' and '/' separate directories and ':' ends a drive. Posix:
/// only '/' separates; '\' and ':' are ordinary file-name characters.
enum class PathStyle { kWindows, kPosix };

constexpr PathStyle NativePathStyle() {
#ifdef _WIN32
  return PathStyle::kWindows;
#else
  return PathStyle::kPosix;
#endif
}

}  // namespace trelvane
