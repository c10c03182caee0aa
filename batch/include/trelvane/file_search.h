// The directory walk of a batch run: every file of a tree whose name matches
// a mask, in a fixed order.
#pragma once

#include <filesystem>
#include <system_error>
#include <vector>

#include "trelvane/file_mask.h"

namespace trelvane {

/// A directory whose listing failed; the walk went on without it.
struct UnreadableDirectory {
  std::filesystem::path directory;
  std::error_code error;
};

struct FileSearchResult {
  /// Full paths, each `directory / relative path` of the directory given.
  std::vector<std::filesystem::path> files;
  std::vector<UnreadableDirectory> unreadable_directories;
};

/// Finds the files below `directory` whose names match `mask`.
///
/// Order: a directory's matching files in the order the file system lists
/// them, then (when `recurse`) each of its subdirectories in listing order,
/// each searched completely before the next. Not sorted.
///
/// Only regular files are returned (a symbolic link to one counts); hidden
/// files count like any other. Symbolic links to directories are followed,
/// but a directory reached a second time (a link loop, two links to one
/// place) is not searched again. A directory that cannot be listed is
/// recorded in `unreadable_directories` and skipped; files found before a
/// listing broke off are kept. Nothing is thrown for file-system errors.
///
/// Work and memory are linear in the size of the tree; besides the result
/// only the names of subdirectories still to be searched are held.
/// `directory` is used as given; the run passes it normalised.
FileSearchResult SearchFiles(const std::filesystem::path& directory, const FileMask& mask, bool recurse);

}  // namespace trelvane
