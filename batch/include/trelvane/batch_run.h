// The batch run that the window and trelvane-cli both present: it checks the
// charsets and the two directories, walks the input tree once per extension
// item, converts every file found into its mirrored place (on one thread or
// several), counts what happened and tells an observer each step, the files
// in walk order. The front ends only show what the observer hears.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "trelvane/batch_plan.h"
#include "trelvane/charsets.h"
#include "trelvane/file_convert.h"
#include "trelvane/file_mask.h"
#include "trelvane/file_search.h"
#include "trelvane/messages.h"

namespace trelvane {

/// How the files of a run are converted.
struct BatchConversion {
  SourceCharset from = SourceCharset::Vote();
  CharsetIndex to = kUtf8Bom;
  /// Whole-code-page conversion, refuse_losses; `progress` and `dry_run` are
  /// the run's own.
  ConvertFileOptions options;
};

/// What one run is asked to do.
struct BatchRequest {
  std::filesystem::path input_text;  // the directories as typed or given
  std::filesystem::path output_text;
  std::vector<std::string> items;  // extension items, each matched as "*." + item
  /// Files of one item converted at once; reports still come in walk order.
  /// One when either directory lies inside the other, so that no file is
  /// read while another thread writes it.
  unsigned threads = 1;
  /// Count only: nothing is created or written, and every file that would
  /// be written counts as written.
  bool dry_run = false;
};

/// What a run did, for its report.
struct BatchCounts {
  std::int64_t written = 0;                    // converted or copied
  std::int64_t lossy = 0;                      // of the written ones, those ConvertFileResult::lossy()
  std::int64_t refused = 0;                    // refuse_losses refused them; nothing written
  std::int64_t failed = 0;                     // not read, or not written
  std::int64_t line_endings_changed = 0;       // over the written ones (line-ending choice)
  std::vector<std::filesystem::path> skipped;  // never converted: no place in the output tree
};

/// The checks that end a run before its first file.
enum class BatchCheck {
  kNoInputCharset,         // the conversion names no input charset
  kNoOutputCharset,        // nor an output charset (checked first)
  kNoInputDirectory,       // the input text is empty
  kInputDirectoryMissing,  // it names no directory
  kNoOutputDirectory,      // the output text is empty
  kOutputDirectoryFailed,  // it could not be created, or is no directory
};

/// What a front end hears from a run and what it is asked. Every call comes
/// from the thread that called BatchRunner::Run, files in walk order.
class BatchObserver {
 public:
  virtual ~BatchObserver() = default;

  /// The conversion of the next file. Asked once before the checks, then
  /// before each file on one thread, or once per item on several, so that a
  /// choice changed between two files counts from the next one on.
  virtual BatchConversion Conversion() = 0;
  /// Whether the next item's walk descends into subdirectories; asked anew
  /// before each item's walk.
  virtual bool IncludeSubdirectories() = 0;

  /// A check failed and the run ends; `text` is the directory text it
  /// concerns, `reason` the system's, when it gave one.
  virtual void CheckFailed(BatchCheck check, const std::filesystem::path& text,
                           const std::error_code& reason) = 0;
  /// The output directory does not exist and is about to be created.
  virtual void CreatingOutputDirectory(const std::filesystem::path& /*text*/) {}
  /// Both directories serve; the first item is about to be walked.
  virtual void WalkStarting() {}
  /// `item` gives no well-formed mask (`mask`, a '[' without ']'); the run
  /// ends here without a report, after the items before it.
  virtual void InvalidItem(const std::string& item, const std::string& mask) = 0;
  /// Directories that an item's walk could not read and no earlier item
  /// reported; their files are skipped.
  virtual void UnreadableDirectories(const std::vector<UnreadableDirectory>& list) = 0;
  /// A file that is not converted (job.skipped); its notice, if any, says why.
  virtual void FileSkipped(const BatchJob& job) = 0;
  /// A file handed to the conversion, and what came of it.
  virtual void FileDone(const BatchJob& job, const ConvertFileResult& result) = 0;
  /// After each file of an item: `percent` of the item's files are done.
  virtual void Progress(int percent, const std::string& item) = 0;
  /// After each file's progress: the moment at which a window lets pending
  /// events through (and a click on Stop arrives).
  virtual void BetweenFiles() {}
  /// The walk ended, all items done or stopped.
  virtual void Finished(const BatchCounts& counts) = 0;
};

/// The run and its stop flag. At most one run of an object is in progress.
class BatchRunner {
 public:
  /// Runs `request` to its end, or until a stop. A call while a run of this
  /// object is in progress (a click on Start that arrives while an earlier
  /// run unwinds after Stop) does nothing and returns empty counts. Clears
  /// the stop flag first. An exception from the observer, or one that a
  /// conversion thread met, leaves here after the threads have ended.
  BatchCounts Run(const BatchRequest& request, BatchObserver& observer);

  /// The run in progress, if any, ends after the files being converted.
  /// Safe from any thread and from a signal handler.
  void RequestStop() noexcept { stop_requested_.store(true); }

  bool running() const noexcept { return running_.load(); }
  bool stop_requested() const noexcept { return stop_requested_.load(); }

 private:
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> running_{false};
};

/// The mask of an extension item as a run reads it ("*." and the item), for
/// a front end that checks every item before the run.
FileMaskParse ParseItemMask(std::string_view item);

/// What a report says after its first lines, one message a line: the files
/// with characters left out or changed, the refused and the failed files,
/// each only when there are such files, so that a clean run reports the
/// written files alone.
std::vector<Message> CountLines(const BatchCounts& counts);

}  // namespace trelvane
