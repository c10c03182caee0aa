#include "trelvane/file_search.h"

#include <utility>

#include "directory_identity.h"

namespace trelvane {

namespace fs = std::filesystem;

FileSearchResult SearchFiles(const fs::path& directory, const FileMask& mask, bool recurse) {
  FileSearchResult result;
  VisitedDirectories visited;
  // Depth-first with an explicit stack (no recursion depth limit): the next
  // directory to search is at the back, so siblings are pushed in reverse.
  std::vector<fs::path> pending{directory};
  std::vector<fs::path> subdirectories;

  while (!pending.empty()) {
    const fs::path current = std::move(pending.back());
    pending.pop_back();
    // Checked when a directory's turn comes, so the first path to reach it
    // in walk order is the one that is searched.
    if (!visited.Enter(current)) continue;

    subdirectories.clear();
    std::error_code error;
    fs::directory_iterator it(current, error);
    for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
      const fs::directory_entry& entry = *it;
      std::error_code type_error;  // a dangling or looping link: skip it
      if (entry.is_regular_file(type_error)) {
        if (mask.Matches(entry.path().filename())) {
          result.files.push_back(entry.path());
        }
      } else if (recurse && entry.is_directory(type_error)) {
        subdirectories.push_back(entry.path());
      }
    }
    if (error) {
      result.unreadable_directories.push_back({current, error});
    }
    for (auto r = subdirectories.rbegin(); r != subdirectories.rend(); ++r) {
      pending.push_back(std::move(*r));
    }
  }
  return result;
}

}  // namespace trelvane
