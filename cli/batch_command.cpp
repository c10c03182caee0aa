// trelvane-cli batch: the batch run of batch/ for scripts, presented on the
// terminal. It parses the options and prints what the run reports; the run
// itself converts the files, on as many threads as asked.
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "charset_names.h"
#include "commands.h"
#include "report.h"
#include "terminal.h"
#include "trelvane/batch_paths.h"
#include "trelvane/batch_plan.h"
#include "trelvane/batch_run.h"
#include "trelvane/extension_list.h"
#include "trelvane/messages.h"
#include "trelvane/path_text.h"

namespace trelvane::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBatchHint =
    "Run \"trelvane-cli charsets\" for the charset names, \"trelvane-cli batch --help\" for the usage.";

constexpr unsigned kMostJobs = 256;

// Writes by length instead of through a format string, so a '%' in a file name comes out as it is.
// The result of fwrite is not looked at here; for the dry run's list, Finished checks the stream
// once at the end.
void Print(std::FILE* out, const std::string& text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
}

// An error code of zero gives an empty string, so a caller can append the result without a test
// and gets no line when there is no reason to tell.
std::string ReasonLine(const std::error_code& error) {
  return error ? MessageLines({MessageId::kReason, {error}}) : std::string();
}

// Prints what the run reports: each file's trouble on standard error as it
// comes, a dry run's list on standard output, the counts at the end.
class TerminalObserver final : public BatchObserver {
 public:
  // The options are held by reference and must outlive the observer; the conversion is moved in
  // and becomes its own. The progress line is told whether standard error is a terminal, so
  // redirecting the dry run's list on standard output does not change it.
  TerminalObserver(const BatchOptions& options, BatchConversion conversion)
      : options_(options),
        conversion_(std::move(conversion)),
        progress_(IsTerminal(StandardStream::kError)) {}

  /// The exit code once the run has returned.
  int ExitCode() const { return failed_ ? kExitFailure : kExitDone; }

  BatchConversion Conversion() override { return conversion_; }
  bool IncludeSubdirectories() override { return options_.recursive; }

  // The checks are grouped by the side they concern, so a directory not given and one that cannot
  // be used get the same message. Each case goes through Error, which makes the exit code
  // kExitFailure.
  void CheckFailed(BatchCheck check, const fs::path& text, const std::error_code& reason) override {
    switch (check) {
      case BatchCheck::kNoInputDirectory:
      case BatchCheck::kInputDirectoryMissing:
        Error(TerminalLines(InputDirectoryMissingMessage(text)));
        break;
      case BatchCheck::kNoOutputDirectory:
      case BatchCheck::kOutputDirectoryFailed:
        Error(TerminalLines(OutputDirectoryFailedMessage(text)) + ReasonLine(reason));
        break;
      case BatchCheck::kNoInputCharset:
      case BatchCheck::kNoOutputCharset:
        // The charset arguments are checked before the run.
        Error(MessageLines({MessageId::kUnknownCharset, {}}));
        break;
    }
  }

  void InvalidItem(const std::string& item, const std::string& /*mask*/) override {
    // Every item is checked before the run; kept for the case all the same.
    Error(MessageLines({MessageId::kInvalidItem, {item}}));
  }

  // Every item walks the tree again; a directory is reported once per run.
  void UnreadableDirectories(const std::vector<UnreadableDirectory>& list) override {
    for (const UnreadableDirectory& u : list)
      Error(u.error ? MessageLines({MessageId::kCannotReadDirectoryBecause, {PathText(u.directory), u.error}})
                    : MessageLines({MessageId::kCannotReadDirectory, {PathText(u.directory)}}));
  }

  // A skipped job without a notice prints nothing and leaves failed_ alone here; it still counts
  // as a failure if Finished finds it among counts.skipped.
  void FileSkipped(const BatchJob& job) override {
    if (job.notice) Error(TerminalLines(*job.notice));
  }

  void FileDone(const BatchJob& job, const ConvertFileResult& result) override {
    // A file that fails in a dry run does not enter the list: it falls through to the report
    // below, which goes to standard error, and sets failed_.
    if (options_.dry_run && result.ok()) {
      progress_.Clear();
      const CharsetIndex charset = result.input_charset;
      // Fields in the order the command's help promises. LineEndingField brings its own leading
      // tab, so without it the line ends after the losses. A file of charset index 3 with 2 losses
      // and 10 line endings to change begins with 3 and ends with 2, a tab and 10.
      Print(stdout, std::to_string(charset) + '\t' + std::string(CharsetShortName(charset)) + '\t' +
                        Utf8Name(job.input) + '\t' + Utf8Name(job.output) + '\t' +
                        std::to_string(result.losses.total()) + LineEndingField(result) + '\n');
      return;
    }
    // A failure, a refusal under --strict (the file is skipped and named), and
    // what a conversion lost.
    const ConversionReport report =
        ReportConversion(result, ReportStyle::kBatch, {Utf8Name(job.input), Utf8Name(job.output)});
    // A failure needs the full Clear, which also flushes standard output, and it decides the exit
    // code. A conversion that succeeded but lost characters just has its lines printed: losses
    // alone leave failed_ as it was, so the run can still end with kExitDone.
    if (!result.ok()) {
      Clear();
      failed_ = true;
    } else if (!report.lines.empty()) {
      progress_.Clear();
    }
    PrintReport(report, /*quiet=*/true, Utf8Name(job.input) + ": ", stderr);
  }

  // A sixth field with --line-endings: the line endings that would change.
  std::string LineEndingField(const ConvertFileResult& result) const {
    // With line endings kept, the field is left out altogether, tab included, rather than printed
    // as 0; a script can tell "not asked" from "none would change".
    if (conversion_.options.conversion.line_endings == LineEndings::kKeep) return {};
    return '\t' + std::to_string(result.line_endings.changed);
  }

  void Progress(int percent, const std::string& item) override {
    progress_.Show(EnglishMessage(ProgressLabel(percent, item)), percent == 100);
  }

  void Finished(const BatchCounts& counts) override {
    progress_.Clear();
    if (options_.dry_run) {
      // List lines may still sit in the stdio buffer, and Print ignores failed writes, so this is
      // where a full disk shows. fflush reports what fails now, ferror remembers an earlier
      // failure; either one makes the run exit with kExitFailure.
      if (std::fflush(stdout) != 0 || std::ferror(stdout))
        Error(MessageLines({MessageId::kUnableToWriteOutputFileNamed,
                            {DisplayName(FileEndpoint::StandardStream(), false)}}));
      Print(stderr, MessageLines({MessageId::kFilesToConvert, {std::to_string(counts.written)}}));
      if (!counts.skipped.empty()) Print(stderr, TerminalLines(SkippedFilesReport(counts.skipped)));
    } else {
      Print(stderr, TerminalLines(CompletionReport(counts.written, counts.skipped)));
    }
    for (const Message& line : CountLines(counts)) Print(stderr, TerminalLines(line));
    if (!counts.skipped.empty()) failed_ = true;
  }

 private:
  // Call this before writing to standard error: the flush makes the list lines printed so far come
  // out ahead of the message when both streams go to one place.
  void Clear() {
    progress_.Clear();
    std::fflush(stdout);
  }
  // Text printed through here makes the exit code kExitFailure; notes and counts that are no
  // failure go to Print directly.
  void Error(const std::string& text) {
    Clear();
    Print(stderr, text);
    failed_ = true;
  }

  const BatchOptions& options_;
  const BatchConversion conversion_;
  ProgressLine progress_;
  bool failed_ = false;
};

}  // namespace

// CLI11 binds each option to a field of `options` and writes it while parsing, so `options` must
// outlive the parse. The command returned belongs to `app`. Charsets, extensions and line endings
// are taken as plain text here and checked in RunBatch.
CLI::App* AddBatchCommand(CLI::App& app, BatchOptions& options) {
  CLI::App* command =
      app.add_subcommand("batch", "Convert every file of a directory tree whose extension is listed");
  command->add_option("-f,--from", options.from, "Charset of the input files (default: auto, per file)")
      ->type_name("CHARSET");
  command->add_option("-t,--to", options.to, "Charset of the output files")->type_name("CHARSET")->required();
  command
      ->add_option("-e,--extensions", options.extensions,
                   "Extensions separated by ';' (default: " + std::string(kDefaultFileExtensions) + ")")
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
  command->add_option("--line-endings", options.line_endings, kLineEndingsHelp)->type_name("MODE");
  command->add_option("-j,--jobs", options.jobs, "Convert on N threads (default: 1)")->type_name("N");
  command->add_option("INPUT_DIR", options.input, "Directory whose files are converted")
      ->type_name("")
      ->required();
  command
      ->add_option("OUTPUT_DIR", options.output,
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
      "would leave out or change, separated by tabs; with --line-endings lf or crlf,\n"
      "a sixth field: the number of line endings that would change.\n"
      "\nA file whose conversion leaves out or changes characters is named with the\n"
      "count; the report ends with the number of such files, and with the number of\n"
      "line endings changed when --line-endings changed any.\n"
      "\n" +
      std::string(kCodePageHelp) +
      "\nExit code 1 when any file could not be converted (or, with --strict, was\n"
      "refused); each one is named.\n"
      "\nExamples:\n"
      "  trelvane-cli batch --from 1257 --to utf-8 --recursive letters letters_out\n"
      "  trelvane-cli batch --to utf-8 --extensions \"txt;csv\" --jobs 4 in out\n"
      "  trelvane-cli batch --to utf-8 --dry-run in out\n");
  return command;
}

// Checks the arguments first and starts the run last, so a usage error leaves no file converted.
// The helpers that return an optional have already printed their error, hence the bare kExitUsage;
// the checks made here print theirs through UsageError.
int RunBatch(const BatchOptions& options) {
  const std::optional<CharsetName> from_name = CharsetArgument(options.from, "--from", true, kBatchHint);
  if (!from_name) return kExitUsage;
  const std::optional<SourceCharset> from = CarefulInput(from_name->charset, options.careful, kBatchHint);
  if (!from) return kExitUsage;
  const std::optional<CharsetName> to_name = CharsetArgument(options.to, "--to", false, kBatchHint);
  if (!to_name) return kExitUsage;
  const CharsetIndex to = to_name->charset;
  if (options.jobs < 1 || options.jobs > kMostJobs)
    return UsageError("--jobs takes 1 to " + std::to_string(kMostJobs), kBatchHint);

  BatchRequest request;
  request.input_text = PathFromUtf8(options.input);
  request.output_text = PathFromUtf8(options.output);
  request.items = SplitExtensionList(options.extensions);
  request.threads = options.jobs;
  request.dry_run = options.dry_run;
  // Every item is checked before the first file is touched.
  for (const std::string& item : request.items)
    if (!ParseItemMask(item).ok())
      return UsageError(EnglishMessage({MessageId::kUnclosedBracketItem, {item}}), kBatchHint);

  const std::optional<LineEndings> line_endings = LineEndingsArgument(options.line_endings, kBatchHint);
  if (!line_endings) return kExitUsage;

  BatchConversion conversion;
  conversion.from = *from;
  conversion.to = to;
  // The parsed names are passed on whole because the charset index alone is too coarse: "772" and
  // "775" both give kCp775 and differ in the code page they carry.
  conversion.options.conversion = ConversionOf(options.all_characters, *from_name, *to_name, *line_endings);
  conversion.options.refuse_losses = options.strict;
  TerminalObserver observer(options, std::move(conversion));
  BatchRunner().Run(request, observer);
  // Read after Run has returned, since Finished can still set failed_ at the very end.
  return observer.ExitCode();
}

}  // namespace trelvane::cli
