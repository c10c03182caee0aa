#include "trelvane/batch_run.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "trelvane/batch_paths.h"

namespace trelvane {

namespace fs = std::filesystem;

namespace {

// True for a name that is there and is a pipe, a device or a socket (also
// through a link). Opening such a name could stall the run for good: a pipe
// blocks until someone opens its other end.
ConvertFileResult ConvertJob(const BatchJob& job, const BatchConversion& conversion, bool dry_run) {
  ConvertFileOptions options = conversion.options;
  // The walk found a regular file; a pipe, a device or a socket at its name
  // when its turn comes, or at its output's, is not opened, so that none
  // can stall the run.
  options.regular_files_only = true;
  options.progress = {};
  options.dry_run = dry_run;
  // A directory that cannot be made shows up as the conversion's failure
  // to write the file. Made ones take their input folders' bits.
  if (!dry_run) (void)EnsureParentDirectory(job.output, job.input);
  return ConvertFile(job.input, job.output, conversion.from, conversion.to, options);
}

void Count(const ConvertFileResult& result, BatchCounts& counts) {
  if (result.ok()) {
    ++counts.written;
    if (result.lossy()) ++counts.lossy;
    counts.line_endings_changed += result.line_endings.changed;
  } else if (result.error == FileError::kRefused) {
    ++counts.refused;
  } else {
    ++counts.failed;
  }
}

struct Outcome {
  ConvertFileResult result;
  std::exception_ptr failure;  // met on a conversion thread; rethrown on the run's
};

// Converts the jobs of one item on `threads` threads and hands each outcome
// to report() on the calling thread, in walk order, as soon as it and all
// before it are done, so that what the observer hears does not depend on
// the thread count. A stop lets the jobs already taken finish and be
// reported; no further job is taken.
template <typename Report>
void ConvertInOrder(const std::vector<BatchJob>& jobs, unsigned threads, const BatchConversion& conversion,
                    bool dry_run, const std::atomic<bool>& stop, Report report) {
  const std::size_t n = jobs.size();
  std::vector<std::optional<Outcome>> outcomes(n);
  std::mutex mutex;
  std::condition_variable done;
  std::size_t next = 0;    // the next job to take; all below it are taken
  unsigned working = 0;    // threads still taking jobs
  bool abandoned = false;  // the reporting side left by an exception
  const auto worker = [&] {
    for (;;) {
      std::size_t k;
      {
        const std::lock_guard lock(mutex);
        if (abandoned || stop.load() || next == n) {
          --working;
          done.notify_all();
          return;
        }
        k = next++;
      }
      Outcome outcome;
      if (jobs[k].skipped == SkipReason::kNone) {
        try {
          outcome.result = ConvertJob(jobs[k], conversion, dry_run);
        } catch (...) {
          outcome.failure = std::current_exception();
        }
      }
      {
        const std::lock_guard lock(mutex);
        outcomes[k] = std::move(outcome);
      }
      done.notify_all();
    }
  };

  std::vector<std::jthread> pool;
  const unsigned count = static_cast<unsigned>(std::min<std::size_t>(threads, n));
  working = count;
  try {
    for (unsigned i = 0; i < count; ++i) pool.emplace_back(worker);
    for (std::size_t k = 0; k < n; ++k) {
      std::unique_lock lock(mutex);
      done.wait(lock, [&] { return outcomes[k].has_value() || working == 0; });
      // Every taken job is finished before its thread ends: a job without
      // an outcome now was never taken, after a stop.
      if (!outcomes[k]) break;
      Outcome outcome = std::move(*outcomes[k]);
      outcomes[k].reset();
      lock.unlock();
      if (outcome.failure) std::rethrow_exception(outcome.failure);
      report(k, outcome.result);
    }
  } catch (...) {
    {
      const std::lock_guard lock(mutex);
      abandoned = true;
    }
    pool.clear();  // joins, before the state the threads use goes away
    throw;
  }
}

}  // namespace

FileMaskParse ParseItemMask(std::string_view item) { return FileMask::Parse(MaskForExtensionItem(item)); }

std::vector<Message> CountLines(const BatchCounts& counts) {
  std::vector<Message> lines;
  if (counts.lossy > 0)
    lines.push_back({MessageId::kFilesWithCharactersLeftOut, {std::to_string(counts.lossy)}});
  if (counts.refused > 0)
    lines.push_back({MessageId::kNumberOfRefusedFiles, {std::to_string(counts.refused)}});
  if (counts.failed > 0) lines.push_back({MessageId::kNumberOfFailedFiles, {std::to_string(counts.failed)}});
  if (counts.line_endings_changed > 0)
    lines.push_back({MessageId::kLineEndingsChanged, {std::to_string(counts.line_endings_changed)}});
  return lines;
}

BatchCounts BatchRunner::Run(const BatchRequest& request, BatchObserver& observer) {
  if (running_.exchange(true)) return {};
  struct Finish {
    std::atomic<bool>& running;
    ~Finish() { running.store(false); }
  } finish{running_};
  stop_requested_.store(false);
  BatchCounts counts;

  // Without both charsets no file could be converted; asked once, not once
  // per file.
  BatchConversion conversion = observer.Conversion();
  if (!IsCharset(conversion.to)) {
    observer.CheckFailed(BatchCheck::kNoOutputCharset, {}, {});
    return counts;
  }
  if (!conversion.from.valid()) {
    observer.CheckFailed(BatchCheck::kNoInputCharset, {}, {});
    return counts;
  }

  if (request.input_text.empty()) {
    observer.CheckFailed(BatchCheck::kNoInputDirectory, {}, {});
    return counts;
  }
  // The walk and the mirroring work on resolved directories: whatever the
  // texts look like ("..", trailing separator or not on either side), every
  // output path is the file's place below the input, repeated below the
  // output directory.
  fs::path input_directory = ResolveInputDirectory(request.input_text);
  if (input_directory.empty()) {
    observer.CheckFailed(BatchCheck::kInputDirectoryMissing, request.input_text, {});
    return counts;
  }
  if (request.output_text.empty()) {
    observer.CheckFailed(BatchCheck::kNoOutputDirectory, {}, {});
    return counts;
  }
  std::error_code error;
  if (!request.dry_run && !fs::is_directory(request.output_text, error))
    observer.CreatingOutputDirectory(request.output_text);
  // A dry run creates nothing; its paths are shown as they would be.
  fs::path output_directory =
      ResolveOutputDirectory(request.output_text, !request.dry_run, error, input_directory);
  if (output_directory.empty()) {
    observer.CheckFailed(BatchCheck::kOutputDirectoryFailed, request.output_text, error);
    return counts;
  }
  BatchPlan plan(std::move(input_directory), std::move(output_directory));

  unsigned threads = std::max(request.threads, 1u);
  // When one tree lies inside the other, a file written by one thread may be
  // the input another thread is reading; one thread keeps the walk's order.
  if (threads > 1 && !request.dry_run && plan.TreesOverlap()) threads = 1;

  observer.WalkStarting();
  for (const std::string& item : request.items) {
    if (stop_requested_.load()) break;
    const FileMaskParse mask = ParseItemMask(item);
    if (!mask.ok()) {
      observer.InvalidItem(item, MaskForExtensionItem(item));
      return counts;
    }
    const BatchItemPlan item_plan = plan.PlanItem(*mask.mask, observer.IncludeSubdirectories());
    if (!item_plan.unreadable_directories.empty())
      observer.UnreadableDirectories(item_plan.unreadable_directories);

    const std::vector<BatchJob>& jobs = item_plan.jobs;
    const auto total = static_cast<std::int64_t>(jobs.size());
    const auto report = [&](std::size_t k, const ConvertFileResult& result) {
      const BatchJob& job = jobs[k];
      if (job.skipped != SkipReason::kNone) {
        counts.skipped.push_back(job.input);
        observer.FileSkipped(job);
      } else {
        Count(result, counts);
        observer.FileDone(job, result);
      }
      observer.Progress(ProgressPercent(static_cast<std::int64_t>(k) + 1, total), item);
      observer.BetweenFiles();
    };

    if (threads == 1) {
      // The conversion is asked anew for every file: between two files the
      // observer may have let a changed choice through.
      for (std::size_t k = 0; k < jobs.size(); ++k) {
        if (stop_requested_.load()) break;
        ConvertFileResult result;
        if (jobs[k].skipped == SkipReason::kNone) {
          conversion = observer.Conversion();
          result = ConvertJob(jobs[k], conversion, request.dry_run);
        }
        report(k, result);
      }
    } else {
      conversion = observer.Conversion();
      ConvertInOrder(jobs, threads, conversion, request.dry_run, stop_requested_, report);
    }
  }

  observer.Finished(counts);
  return counts;
}

}  // namespace trelvane
