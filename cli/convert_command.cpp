#include "charset_names.h"
#include "commands.h"
#include "report.h"
#include "trelvane/file_convert.h"

namespace trelvane::cli {
namespace {

constexpr const char* kConvertHint =
    "Run \"trelvane-cli charsets\" for the charset names, \"trelvane-cli convert --help\" for the usage.";

FileEndpoint Endpoint(const std::string& argument) {
  return argument == "-" ? FileEndpoint::StandardStream() : FileEndpoint::Named(argument);
}

}  // namespace

CLI::App* AddConvertCommand(CLI::App& app, ConvertOptions& options) {
  CLI::App* command = app.add_subcommand("convert", "Convert one file into another charset");
  command->add_option("-f,--from", options.from, "Charset of INPUT (default: auto)")
      ->type_name("CHARSET");
  command->add_option("-t,--to", options.to, "Charset of OUTPUT")
      ->type_name("CHARSET")
      ->required();
  command->add_option("INPUT", options.input, "Input file, or - for standard input")
      ->type_name("")
      ->required();
  command->add_option("OUTPUT", options.output, "Output file, or - for standard output")
      ->type_name("")
      ->required();
  command->add_flag("-q,--quiet", options.quiet, "Report errors only");
  command->footer(
      "CHARSET is an index 0-7 or a name (case does not matter), or the short name\n"
      "that \"trelvane-cli charsets\" lists:\n" + CharsetNamesHelp() +
      "\nAn existing OUTPUT is replaced only once the new one is complete; a failure\n"
      "leaves it (and an INPUT converted in place) as it was.\n"
      "\nExamples:\n"
      "  trelvane-cli convert --from 1257 --to utf-8 letter.txt letter-utf8.txt\n"
      "  trelvane-cli convert --to utf-8-bom old.txt old.txt\n"
      "  trelvane-cli convert --from 775 --to utf-8 - - < dos.txt | less\n");
  return command;
}

int RunConvert(const ConvertOptions& options) {
  const std::optional<CharsetIndex> from = CharsetArgument(options.from, "--from", true, kConvertHint);
  if (!from) return kExitUsage;
  const std::optional<CharsetIndex> to = CharsetArgument(options.to, "--to", false, kConvertHint);
  if (!to) return kExitUsage;

  const FileEndpoint input = Endpoint(options.input);
  const FileEndpoint output = Endpoint(options.output);
  ProgressLine progress(!options.quiet && IsTerminal(StandardStream::kError));
  ConvertFileOptions convert_options;
  convert_options.progress = progress.Callback();
  const ConvertFileResult result = ConvertFile(input, output, *from, *to, convert_options);
  progress.Clear();
  return ReportConversion(result, input, output, options.quiet, stderr);
}

}  // namespace trelvane::cli
