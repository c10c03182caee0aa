/*
 * Prepares the environment for fault runs and examines what a run leaves behind. Tests compare a
 * tree's contents before and after a program, search it for temporary files by name alone, and
 * count the reported errors in its output.
 */
#include "fault_support.h"

#include "support/files.h"

namespace trelvane::faults {
namespace fs = std::filesystem;

std::vector<std::string> WithFaultShim(std::vector<std::string> settings) {
  settings.insert(settings.begin(), "LD_PRELOAD=" TRELVANE_FAULT_SHIM_PATH);
  return settings;
}

Snapshot TakeSnapshot(const fs::path& root) {
  Snapshot snapshot;
  // is_regular_file() follows links, so the second test is what keeps a link to a file out.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    if (it->is_regular_file() && !it->is_symlink())
      snapshot[fs::relative(it->path(), root).string()] = testing::ReadBytes(it->path());
  return snapshot;
}

std::vector<std::string> LeftoverTemporaryFiles(const fs::path& root) {
  std::vector<std::string> found;
  std::error_code error;
  // The tree may change under a running program. With an error code nothing throws: a missing root
  // or a failed step yields the end iterator, and the paths found so far are returned.
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".trelvane-") && name.ends_with(".tmp")) found.push_back(it->path().string());
  }
  return found;
}

void OpenToAll(const fs::path& directory) { fs::permissions(directory, fs::perms::all); }

int CountLinesStartingWith(const std::string& text, const std::string& start) {
  int count = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, start.size(), start) == 0) ++count;
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return count;
}

}  // namespace trelvane::faults
