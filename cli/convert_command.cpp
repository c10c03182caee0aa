#include <cstdio>
#include <filesystem>

#include "charset_names.h"
#include "commands.h"
#include "json_report.h"
#include "report.h"
#include "terminal.h"
#include "trelvane/backup.h"
#include "trelvane/file_convert.h"
#include "trelvane/messages.h"
#include "trelvane/path_text.h"

namespace trelvane::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConvertHint =
    "Run \"trelvane-cli charsets\" for the charset names, \"trelvane-cli convert --help\" for the usage.";

FileEndpoint Endpoint(const std::string& argument) {
  return argument == "-" ? FileEndpoint::StandardStream() : FileEndpoint::Named(PathFromUtf8(argument));
}

// The two forms of the command, in place of CLI11's one-line usage, and
// the usual spelling of an option with an optional value.
class ConvertFormatter : public HelpFormatter {
 public:
  std::string make_usage(const CLI::App*, std::string name) const override {
    return "Usage: " + name + " [OPTIONS] INPUT [OUTPUT]\n  or:  " + name + " [OPTIONS] --in-place FILE...\n";
  }
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    if (option->check_lname("backup")) return "--backup[=SUFFIX]";
    return HelpFormatter::make_option_name(option, positional);
  }
  std::string make_option_opts(const CLI::Option* option) const override {
    if (option->get_name() == "OUTPUT") return {};  // it takes more files only with --in-place
    return HelpFormatter::make_option_opts(option);
  }
};

void Line(const std::string& text) {
  const std::string line = "trelvane-cli: " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void Print(const std::string& text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

// One file converted in place; returns whether it went well.
bool ConvertInPlace(const fs::path& file, SourceCharset from, CharsetIndex to,
                    const ConvertFileOptions& convert_options,
                    const std::optional<std::string>& backup_suffix, bool quiet, bool json) {
  const bool line_endings = convert_options.conversion.line_endings != LineEndings::kKeep;
  const std::string name = Utf8Name(file);
  const std::string prefix = "trelvane-cli: " + name + ": ";
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (error) {
    Line(name + ": " + error.message());
    return false;
  }
  if (!fs::is_regular_file(status)) {
    Print(prefix + TerminalLines(Message{MessageId::kNotRegularFileInPlace, {}}));
    return false;
  }
  // The old bytes take the backup name only right before the new bytes take
  // the file's, so an interrupt never leaves them under neither name.
  Backup backup;
  fs::path backup_name = file;
  if (backup_suffix) backup_name += PathFromUtf8(*backup_suffix).native();
  if (backup_suffix && !backup.Prepare(file, backup_name, error)) {
    Print(prefix + TerminalLines(Message{MessageId::kCannotMakeBackup, {error}}));
    return false;
  }
  ConvertFileOptions options = convert_options;
  if (backup_suffix) options.backup = &backup;
  const ConvertFileResult result = ConvertFile(file, file, from, to, options);
  if (json) {
    Print(JsonReport(result, FileEndpoint::Named(file), FileEndpoint::Named(file), line_endings));
  } else {
    PrintReport(ReportConversion(result, ReportStyle::kInPlace, {name, name}, backup.keep_failed()), quiet,
                prefix, stderr);
  }
  return result.ok();
}

}  // namespace

CLI::App* AddConvertCommand(CLI::App& app, ConvertOptions& options) {
  CLI::App* command = app.add_subcommand("convert", "Convert one file into another charset");
  command->formatter(std::make_shared<ConvertFormatter>());
  command->add_option("-f,--from", options.from, "Charset of INPUT (default: auto)")->type_name("CHARSET");
  command->add_option("-t,--to", options.to, "Charset of OUTPUT")->type_name("CHARSET")->required();
  command->add_option("INPUT", options.input, "Input file, or - for standard input")
      ->type_name("")
      ->required();
  command->add_option("OUTPUT", options.output, "Output file, or - for standard output (the default)")
      ->type_name("");
  command->add_flag("-i,--in-place", options.in_place,
                    "Convert each FILE into itself; each is detected unless --from is given");
  command->add_flag("--backup{~}", options.backup_suffix,
                    "With --in-place, keep the old bytes of each FILE in FILE followed by "
                    "SUFFIX (default ~)");
  command->add_flag("-q,--quiet", options.quiet, "Report errors only");
  command->add_flag("--careful", options.careful,
                    "Detect the charset carefully: by how Lithuanian the text reads in each\n"
                    "charset (see \"trelvane-cli detect --help\")");
  command->add_flag("-a,--all-characters", options.all_characters,
                    "Convert every character, not only the Lithuanian letters: through\n"
                    "Unicode, '?' where OUTPUT's charset has no place for one (counted)");
  command->add_flag("-s,--strict", options.strict,
                    "Refuse a conversion that would leave out or change a character, or\n"
                    "whose charset looks wrong; it is counted first and nothing is written");
  command->add_option("--line-endings", options.line_endings, kLineEndingsHelp)->type_name("MODE");
  command->add_flag("--json", options.json,
                    "Report each conversion as one JSON object per line on standard error");
  command->footer(
      "CHARSET is an index 0-7 or a name (case, '-' and '_' do not matter; iconv's\n"
      "spellings such as utf8, cp1257, latin7 and iso8859-4 work too), or the short\n"
      "name that \"trelvane-cli charsets\" lists:\n" +
      CharsetNamesHelp() + "\n" + std::string(kCodePageHelp) +
      "\nAn existing OUTPUT is replaced only once the new one is complete; a failure\n"
      "leaves it (and an INPUT converted in place) as it was. With --in-place, each\n"
      "failure is one line \"trelvane-cli: FILE: reason\"; the exit code is 1 when\n"
      "any file failed.\n"
      "\nBeyond the letters (and, out of UTF-8, the dashes), the default conversion\n"
      "leaves some characters out or lets bytes change meaning; the report then adds\n"
      "\"N characters left out or changed (first at byte K)\", and a line when the\n"
      "input looks like another charset than the one used.\n"
      "\nA byte order mark that opens UTF-8 input is skipped, whether it is given as\n"
      "utf-8 or utf-8-bom; nothing else is. utf-8-bom output has exactly one mark.\n"
      "\nLine endings are kept as they are unless --line-endings says otherwise: lf\n"
      "turns each CR LF into LF, crlf each LF without a CR before it into CR LF; a\n"
      "lone CR stays. Either drops a Ctrl+Z (0x1A) that is the last byte, the DOS\n"
      "end-of-file mark, and converts equal charsets rather than copying them. The\n"
      "report says how many line endings changed.\n"
      "\nExamples:\n"
      "  trelvane-cli convert --from 1257 --to utf-8 letter.txt letter-utf8.txt\n"
      "  trelvane-cli convert --to utf8 letter.txt | less\n"
      "  trelvane-cli convert --to utf-8 --in-place --backup=.orig *.txt\n"
      "  trelvane-cli convert --from 775 --to utf-8 - - < dos.txt | less\n"
      "  trelvane-cli convert --from 775 --to utf-8 --line-endings lf dos.txt unix.txt\n");
  return command;
}

int RunConvert(const ConvertOptions& options) {
  const std::optional<CharsetName> from_name = CharsetArgument(options.from, "--from", true, kConvertHint);
  if (!from_name) return kExitUsage;
  const std::optional<SourceCharset> from = CarefulInput(from_name->charset, options.careful, kConvertHint);
  if (!from) return kExitUsage;
  const std::optional<CharsetName> to_name = CharsetArgument(options.to, "--to", false, kConvertHint);
  if (!to_name) return kExitUsage;
  const CharsetIndex to = to_name->charset;

  std::vector<std::string> files = {options.input};
  files.insert(files.end(), options.output.begin(), options.output.end());
  if (!options.in_place) {
    if (options.backup_suffix) return UsageError("--backup is for --in-place only", kConvertHint);
    if (files.size() > 2)
      return UsageError("one INPUT and one OUTPUT; several files are converted with --in-place",
                        kConvertHint);
  } else {
    for (const std::string& file : files)
      if (file == "-") return UsageError("standard input cannot be converted in place", kConvertHint);
  }

  const std::optional<LineEndings> line_endings = LineEndingsArgument(options.line_endings, kConvertHint);
  if (!line_endings) return kExitUsage;

  ConvertFileOptions convert_options;
  convert_options.conversion = ConversionOf(options.all_characters, *from_name, *to_name, *line_endings);
  convert_options.refuse_losses = options.strict;
  if (options.in_place) {
    bool all_done = true;
    for (const std::string& file : files)
      all_done &= ConvertInPlace(PathFromUtf8(file), *from, to, convert_options, options.backup_suffix,
                                 options.quiet, options.json);
    return all_done ? kExitDone : kExitFailure;
  }

  const FileEndpoint input = Endpoint(files[0]);
  const FileEndpoint output = Endpoint(files.size() > 1 ? files[1] : "-");
  ProgressLine progress(!options.quiet && IsTerminal(StandardStream::kError));
  convert_options.progress = progress.Callback();
  const ConvertFileResult result = ConvertFile(input, output, *from, to, convert_options);
  progress.Clear();
  if (options.json) {
    Print(JsonReport(result, input, output, *line_endings != LineEndings::kKeep));
    return result.ok() ? kExitDone : kExitFailure;
  }
  return PrintConversion(result, input, output, options.quiet, stderr);
}

}  // namespace trelvane::cli
