// Running the built programs under injected faults, and checking afterwards
// that nothing was lost: tree snapshots, leftover temporary files. POSIX only.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/cli.h"
#include "support/files.h"
#include "support/processes.h"

namespace trelvane::faults {

// The shared test support, by its short names here.
using testing::CliLaunch;
using testing::Execute;
using testing::Launch;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::Started;
using testing::TempDir;
using testing::WriteBytes;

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
