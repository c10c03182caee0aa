// The plan of a batch run: the two directories it works in and, for each
// extension item, the files it converts, where each one goes and why a file
// is skipped. BatchRunner (batch_run.h) runs it, on one thread for the
// window and on several for trelvane-cli; both show the texts made here.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "trelvane/file_mask.h"
#include "trelvane/file_search.h"
#include "trelvane/messages.h"

namespace trelvane {

/// Why a found file is not converted.
enum class SkipReason {
  kNone,
  /// Its name gives no output path inside the output directory.
  kNoOutputPath,
  /// Its output directory is, or lies below, a symbolic link that leads out
  /// of the output tree: nothing is created or written at the link's far end.
  kLeavesOutputTree,
};

/// One file of an item: convert `input` into `output`, unless skipped.
struct BatchJob {
  std::filesystem::path input;
  std::filesystem::path output;  // empty when there is none
  SkipReason skipped = SkipReason::kNone;
  /// A message to show when the run gets to this job: why it is skipped, or
  /// for the first file below a link out of the output tree, why that
  /// directory's files are. None for most jobs.
  std::optional<Message> notice;
};

struct BatchItemPlan {
  std::vector<BatchJob> jobs;  // in walk order
  /// Directories the walk could not read that no earlier item reported.
  std::vector<UnreadableDirectory> unreadable_directories;
};

/// The jobs of each item of one run. Items are planned one at a time, each
/// just before it is run: every item walks the tree again, and the whole
/// list of an item is made before its first file is converted, so an item
/// never finds the files it writes itself.
class BatchPlan {
 public:
  /// Both directories in the form ResolveInputDirectory and
  /// ResolveOutputDirectory give.
  BatchPlan(std::filesystem::path input_directory, std::filesystem::path output_directory);

  /// The files below the input directory that `mask` matches. A directory
  /// that cannot be read, and a link out of the output tree, are reported
  /// with the first item that meets them, once per run.
  BatchItemPlan PlanItem(const FileMask& mask, bool recursive);

  /// True when one directory lies inside the other, so that a file one job
  /// writes may be one another job reads.
  bool TreesOverlap() const;

  const std::filesystem::path& input_directory() const { return input_directory_; }
  const std::filesystem::path& output_directory() const { return output_directory_; }

 private:
  BatchJob Job(std::filesystem::path input);

  std::filesystem::path input_directory_;
  std::filesystem::path output_directory_;
  std::set<std::filesystem::path> reported_directories_;
  // Whether each output directory met so far stays inside the output tree.
  std::map<std::filesystem::path, bool> stays_inside_;
};

// The run's messages.

/// The input directory text names no directory.
Message InputDirectoryMissingMessage(const std::filesystem::path& text);
/// The output directory is missing and is about to be created.
Message OutputDirectoryAnnouncement(const std::filesystem::path& text);
/// The output directory could not be created.
Message OutputDirectoryFailedMessage(const std::filesystem::path& text);
/// Directories whose files are skipped, each with the system's reason (the
/// first ten, and how many more).
Message UnreadableDirectoriesMessage(const std::vector<UnreadableDirectory>& list);

}  // namespace trelvane
