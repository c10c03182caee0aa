// trelvane-cli batch: the window's "Batch convert" run for scripts. It runs
// the same plan as the window; files of one item may be converted on several
// threads, with every report printed in walk order.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "charset_names.h"
#include "commands.h"
#include "report.h"
#include "trelvane/batch_paths.h"
#include "trelvane/batch_plan.h"
#include "trelvane/extension_list.h"
#include "trelvane/file_convert.h"
#include "trelvane/file_mask.h"
#include "trelvane/single_command.h"

namespace trelvane::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBatchHint =
    "Run \"trelvane-cli charsets\" for the charset names, \"trelvane-cli batch --help\" for the usage.";

constexpr unsigned kMostJobs = 256;

void Print(std::FILE* out, const std::string& text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
}

std::string ReasonLine(const std::error_code& error) {
  return error ? "Reason: " + error.message() + '\n' : std::string();
}

// Runs work(0..n-1) on `threads` threads and hands each outcome to report()
// on the calling thread, in index order, as soon as it and all before it
// are done. So the printed result does not depend on the thread count.
template <typename Outcome>
void RunInOrder(std::size_t n, unsigned threads, const std::function<Outcome(std::size_t)>& work,
                const std::function<void(std::size_t, const Outcome&)>& report) {
  if (threads <= 1 || n <= 1) {
    for (std::size_t k = 0; k < n; ++k) report(k, work(k));
    return;
  }
  std::vector<std::optional<Outcome>> outcomes(n);
  std::mutex mutex;
  std::condition_variable done;
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> pool;
  for (unsigned i = 0; i < threads && i < n; ++i) {
    pool.emplace_back([&] {
      for (std::size_t k = next++; k < n; k = next++) {
        Outcome outcome = work(k);
        {
          const std::lock_guard lock(mutex);
          outcomes[k] = std::move(outcome);
        }
        done.notify_one();
      }
    });
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return outcomes[k].has_value(); });
    const Outcome outcome = std::move(*outcomes[k]);
    outcomes[k].reset();
    lock.unlock();
    report(k, outcome);
  }
}

struct Outcome {
  ConvertFileResult converted;  // a dry run counts, writing nothing
};

class BatchCommand {
 public:
  BatchCommand(const BatchOptions& options, CharsetIndex from, CharsetIndex to,
               std::vector<std::string> items, std::vector<FileMask> masks)
      : options_(options),
        from_(from),
        to_(to),
        items_(std::move(items)),
        masks_(std::move(masks)),
        progress_(IsTerminal(StandardStream::kError)) {}

  int Run();

 private:
  std::optional<BatchPlan> PrepareDirectories();
  Outcome Work(const BatchJob& job) const;
  void Report(const BatchJob& job, const Outcome& outcome);
  void Error(const std::string& text) {
    progress_.Clear();
    std::fflush(stdout);
    Print(stderr, text);
    ++failures_;
  }

  const BatchOptions& options_;
  const CharsetIndex from_;
  const CharsetIndex to_;
  const std::vector<std::string> items_;
  const std::vector<FileMask> masks_;
  ProgressLine progress_;

  std::vector<fs::path> skipped_files_;
  std::int64_t converted_file_count_ = 0;
  std::int64_t failed_file_count_ = 0;
  std::int64_t lossy_file_count_ = 0;
  std::int64_t refused_file_count_ = 0;
  std::int64_t failures_ = 0;
};

std::optional<BatchPlan> BatchCommand::PrepareDirectories() {
  const fs::path input_text = options_.input;
  fs::path input_directory = ResolveInputDirectory(input_text);
  if (input_directory.empty()) {
    Error(TerminalLines(InputDirectoryMissingMessage(input_text)));
    return std::nullopt;
  }
  const fs::path output_text = options_.output;
  std::error_code error;
  // A dry run creates nothing; its paths are shown as they would be.
  fs::path output_directory = ResolveOutputDirectory(output_text, !options_.dry_run, error);
  if (output_directory.empty()) {
    Error(TerminalLines(OutputDirectoryFailedMessage(output_text)) + ReasonLine(error));
    return std::nullopt;
  }
  return BatchPlan(std::move(input_directory), std::move(output_directory));
}

Outcome BatchCommand::Work(const BatchJob& job) const {
  Outcome outcome;
  if (job.skipped != SkipReason::kNone) return outcome;
  ConvertFileOptions convert_options;
  convert_options.conversion = ConversionOf(options_.all_characters, options_.from, options_.to);
  convert_options.refuse_losses = options_.strict;
  convert_options.dry_run = options_.dry_run;
  // A directory that cannot be made shows up as the conversion's failure to
  // write the file.
  if (!options_.dry_run) (void)EnsureParentDirectory(job.output);
  outcome.converted = ConvertFile(job.input, job.output, from_, to_, convert_options);
  return outcome;
}

void BatchCommand::Report(const BatchJob& job, const Outcome& outcome) {
  if (!job.notice.empty()) Error(TerminalLines(job.notice));
  if (job.skipped != SkipReason::kNone) {
    skipped_files_.push_back(job.input);
    return;
  }
  const ConvertFileResult& result = outcome.converted;
  if (result.losses.any() || result.likely_charset != kAutodetect) ++lossy_file_count_;
  if (options_.dry_run) {
    if (!result.ok()) {
      progress_.Clear();
      std::fflush(stdout);
      ReportInputError(result.error, result.system_error, FileEndpoint::Named(job.input), stderr);
      ++failures_;
      ++failed_file_count_;
      return;
    }
    ++converted_file_count_;
    progress_.Clear();
    const CharsetIndex charset = result.input_charset;
    Print(stdout, std::to_string(charset) + '\t' + std::string(CharsetShortName(charset)) + '\t' +
                      job.input.string() + '\t' + job.output.string() + '\t' +
                      std::to_string(result.losses.total()) + '\n');
    return;
  }
  if (result.error == FileError::kRefused) {
    // --strict: the file is skipped and named.
    progress_.Clear();
    std::fflush(stdout);
    Print(stderr, job.input.string() + ": " + RefusalLines(result));
    ++failures_;
    ++refused_file_count_;
    return;
  }
  // As in the window, every file handed to the conversion counts.
  ++converted_file_count_;
  if (result.ok() && result.path != ConversionPath::kNone) {
    const std::string lost = LossLines(result);
    if (!lost.empty()) {
      progress_.Clear();
      for (std::size_t at = 0, end; at < lost.size(); at = end + 1) {
        end = lost.find('\n', at);
        Print(stderr, job.input.string() + ": " + lost.substr(at, end - at + 1));
      }
    }
  }
  if (!outcome.converted.ok()) {
    progress_.Clear();
    ReportConversion(outcome.converted, FileEndpoint::Named(job.input), FileEndpoint::Named(job.output),
                     /*quiet=*/true, stderr);
    ++failures_;
    ++failed_file_count_;
  }
}

int BatchCommand::Run() {
  std::optional<BatchPlan> plan = PrepareDirectories();
  if (!plan) return kExitFailure;

  unsigned threads = options_.jobs;
  // When one tree lies inside the other, a file written by one thread may be
  // the input another thread is reading; one thread keeps the walk's order.
  if (threads > 1 && !options_.dry_run && plan->TreesOverlap()) threads = 1;

  for (std::size_t i = 0; i < items_.size(); ++i) {
    const BatchItemPlan item = plan->PlanItem(masks_[i], options_.recursive);
    // Every item walks the tree again; a directory is reported once per run.
    for (const UnreadableDirectory& u : item.unreadable_directories)
      Error("Error: cannot read directory\n" + PathText(u.directory) + '\n' + ReasonLine(u.error) +
            "Its files are skipped.\n");
    const std::vector<BatchJob>& jobs = item.jobs;
    RunInOrder<Outcome>(
        jobs.size(), threads, [&](std::size_t k) { return Work(jobs[k]); },
        [&](std::size_t k, const Outcome& outcome) {
          Report(jobs[k], outcome);
          const int percent =
              ProgressPercent(static_cast<std::int64_t>(k) + 1, static_cast<std::int64_t>(jobs.size()));
          progress_.Show(ProgressLabel(percent, items_[i]), percent == 100);
        });
  }
  progress_.Clear();

  if (options_.dry_run) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
      Error("Error: Unable to write output file.\n(standard output)\n");
    Print(stderr, "Number of files to convert: " + std::to_string(converted_file_count_) + '\n');
    if (!skipped_files_.empty()) Print(stderr, TerminalLines(SkippedFilesReport(skipped_files_)));
  } else {
    Print(stderr, TerminalLines(CompletionReport(converted_file_count_, skipped_files_)));
  }
  if (lossy_file_count_ > 0)
    Print(stderr, std::string(kFilesWithCharactersLeftOut) + std::to_string(lossy_file_count_) + '\n');
  if (refused_file_count_ > 0)
    Print(stderr, "Number of refused files: " + std::to_string(refused_file_count_) + '\n');
  if (failed_file_count_ > 0)
    Print(stderr, "Number of failed files: " + std::to_string(failed_file_count_) + '\n');
  return failures_ > 0 || !skipped_files_.empty() ? kExitFailure : kExitDone;
}

}  // namespace

CLI::App* AddBatchCommand(CLI::App& app, BatchOptions& options) {
  CLI::App* command =
      app.add_subcommand("batch", "Convert every file of a directory tree whose extension is listed");
  command->add_option("-f,--from", options.from, "Charset of the input files (default: auto, per file)")
      ->type_name("CHARSET");
  command->add_option("-t,--to", options.to, "Charset of the output files")
      ->type_name("CHARSET")
      ->required();
  command->add_option("-e,--extensions", options.extensions,
                      "Extensions separated by ';' (default: txt;xml;c;h)")
      ->type_name("LIST");
  command->add_flag("-r,--recursive", options.recursive, "Include subdirectories");
  command->add_flag("-n,--dry-run", options.dry_run,
                    "List each file, its charset and its output path; write nothing");
  command->add_flag("-a,--all-characters", options.all_characters,
                    "Convert every character, not only the Lithuanian letters: through\n"
                    "Unicode, '?' where the output charset has no place for one (counted)");
  command->add_flag("--careful", options.careful,
                    "Detect each file's charset carefully: by how Lithuanian the text reads\n"
                    "in each charset (see \"trelvane-cli detect --help\")");
  command->add_flag("-s,--strict", options.strict,
                    "Skip each file whose conversion would leave out or change a character,\n"
                    "or whose charset looks wrong, writing nothing for it; name it");
  command->add_option("-j,--jobs", options.jobs, "Convert on N threads (default: 1)")
      ->type_name("N");
  command->add_option("INPUT_DIR", options.input, "Directory whose files are converted")
      ->type_name("")
      ->required();
  command->add_option("OUTPUT_DIR", options.output,
                      "Directory that receives the converted tree; created when missing")
      ->type_name("")
      ->required();
  command->footer(
      "Each file keeps its place: INPUT_DIR/sub/a.txt is written to OUTPUT_DIR/sub/a.txt.\n"
      "Extensions match without regard to case; \"*\" takes every file, an empty item\n"
      "(\"txt;\") the files without an extension. Each item walks the tree anew, so a\n"
      "file listed by two items is converted, and counted, twice.\n"
      "\nA dry run prints one line per file to standard output: charset index, short\n"
      "name, input file, output file and the number of characters the conversion\n"
      "would leave out or change, separated by tabs.\n"
      "\nA file whose conversion leaves out or changes characters is named with the\n"
      "count; the report ends with the number of such files.\n"
      "\n" + std::string(kCodePageHelp) +
      "\nExit code 1 when any file could not be converted (or, with --strict, was\n"
      "refused); each one is named.\n"
      "\nExamples:\n"
      "  trelvane-cli batch --from 1257 --to utf-8 --recursive letters letters_out\n"
      "  trelvane-cli batch --to utf-8 --extensions \"txt;csv\" --jobs 4 in out\n"
      "  trelvane-cli batch --to utf-8 --dry-run in out\n");
  return command;
}

int RunBatch(const BatchOptions& options) {
  std::optional<CharsetIndex> from = CharsetArgument(options.from, "--from", true, kBatchHint);
  if (from) from = CarefulInput(*from, options.careful, kBatchHint);
  if (!from) return kExitUsage;
  const std::optional<CharsetIndex> to = CharsetArgument(options.to, "--to", false, kBatchHint);
  if (!to) return kExitUsage;
  if (options.jobs < 1 || options.jobs > kMostJobs)
    return UsageError("--jobs takes 1 to " + std::to_string(kMostJobs), kBatchHint);

  // Every item is checked before the first file is touched.
  std::vector<std::string> items = SplitExtensionList(options.extensions);
  std::vector<FileMask> masks;
  for (const std::string& item : items) {
    FileMaskParse parse = FileMask::Parse(MaskForExtensionItem(item));
    if (!parse.ok())
      return UsageError("extension \"" + item + "\" has a '[' without a closing ']'", kBatchHint);
    masks.push_back(std::move(*parse.mask));
  }
  return BatchCommand(options, *from, *to, std::move(items), std::move(masks)).Run();
}

}  // namespace trelvane::cli
