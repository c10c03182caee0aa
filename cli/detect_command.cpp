#include <cstdio>
#include <string>

#include "commands.h"
#include "json_report.h"
#include "report.h"
#include "terminal.h"
#include "trelvane/file_convert.h"
#include "trelvane/path_text.h"

namespace trelvane::cli {
namespace {

std::string_view ReasonName(CarefulReason reason) {
  switch (reason) {
    case CarefulReason::kByteOrderMark:
      return "byte-order-mark";
    case CarefulReason::kNoHighByte:
      return "no-high-byte";
    case CarefulReason::kUtf8:
      return "utf-8";
    case CarefulReason::kNoLetter:
      return "no-letter";
    case CarefulReason::kLetterPairs:
      return "letter-pairs";
  }
  return "";
}

// The choice shown first: the careful one when asked for, else the vote.
struct Shown {
  CharsetIndex charset;
  const CharsetScores& scores;
};

Shown ShownChoice(const DetectFileResult& result) {
  if (result.careful) return {result.careful->charset, result.careful->scores};
  return {result.charset, result.scores};
}

std::string JoinScores(const CharsetScores& scores, char separator) {
  std::string joined;
  for (std::size_t i = 0; i < scores.size(); ++i)
    joined += (i > 0 ? std::string(1, separator) : std::string()) + std::to_string(scores[i]);
  return joined;
}

std::string TextLine(const std::string& name, const DetectFileResult& result, bool scores) {
  const Shown shown = ShownChoice(result);
  std::string line =
      std::to_string(shown.charset) + '\t' + std::string(CharsetShortName(shown.charset)) + '\t' + name;
  if (scores) {
    line += '\t' + JoinScores(shown.scores, '\t');
    if (result.careful)
      line += '\t' + std::to_string(result.charset) + '\t' + std::string(CharsetShortName(result.charset)) +
              (result.charset == result.careful->charset ? "\tsame" : "\tdiffers");
  }
  return line + '\n';
}

std::string JsonLine(const std::string& name, const DetectFileResult& result) {
  const Shown shown = ShownChoice(result);
  std::string line = "{\"file\":";
  AppendJsonString(line, name);
  line += ",\"index\":" + std::to_string(shown.charset) + ",\"short_name\":";
  AppendJsonString(line, CharsetShortName(shown.charset));
  line += ",\"item_text\":";
  AppendJsonString(line, CharsetItemText(shown.charset));
  line += ",\"scores\":[" + JoinScores(shown.scores, ',') + "]";
  if (result.careful) {
    line += ",\"reason\":";
    AppendJsonString(line, ReasonName(result.careful->reason));
    line += ",\"vote\":{\"index\":" + std::to_string(result.charset) + ",\"short_name\":";
    AppendJsonString(line, CharsetShortName(result.charset));
    line += ",\"scores\":[" + JoinScores(result.scores, ',') + "]},\"differs\":";
    line += result.charset == result.careful->charset ? "false" : "true";
  }
  return line + "}\n";
}

}  // namespace

CLI::App* AddDetectCommand(CLI::App& app, DetectOptions& options) {
  CLI::App* command = app.add_subcommand("detect", "Detect the charset of files");
  command->add_flag("--scores", options.scores, "Append the eight charset scores");
  command->add_flag("--json", options.json, "One JSON object per file");
  command->add_flag("--careful", options.careful,
                    "Detect carefully: judge by how Lithuanian the text reads in each charset");
  command->add_option("FILE", options.files, "Files to examine, or - for standard input")
      ->type_name("")
      ->required();
  command->footer(
      "Prints one line per file: index, short name and file, separated by tabs.\n"
      "With --careful --scores, the careful scores follow (higher is more\n"
      "Lithuanian; only the single-byte charsets 1-5 are scored), then the\n"
      "index and short name the default detection chooses, and \"same\" or\n"
      "\"differs\". --json gives the same as \"scores\", \"reason\", \"vote\" and\n"
      "\"differs\".\n"
      "\nExamples:\n"
      "  trelvane-cli detect *.txt\n"
      "  trelvane-cli detect --json --scores report.txt\n"
      "  trelvane-cli detect --careful --scores notes/*.txt\n");
  return command;
}

int RunDetect(const DetectOptions& options) {
  int status = kExitDone;
  for (const std::string& name : options.files) {
    const FileEndpoint input =
        name == "-" ? FileEndpoint::StandardStream() : FileEndpoint::Named(PathFromUtf8(name));
    const DetectFileResult result = DetectFile(input, {}, options.careful);
    if (!result.ok()) {
      std::fflush(stdout);
      ReportInputError(result.error, result.system_error, input, stderr);
      status = kExitFailure;
      continue;
    }
    const std::string line = options.json ? JsonLine(name, result) : TextLine(name, result, options.scores);
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    const std::string lines = MessageLines(
        {MessageId::kUnableToWriteOutputFileNamed, {DisplayName(FileEndpoint::StandardStream(), false)}});
    std::fputs(lines.c_str(), stderr);
    return kExitFailure;
  }
  return status;
}

}  // namespace trelvane::cli
