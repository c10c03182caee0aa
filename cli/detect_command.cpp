#include <cstdio>
#include <string>

#include "commands.h"
#include "report.h"
#include "trelvane/file_convert.h"

namespace trelvane::cli {
namespace {

// Length of the valid UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || text.size() < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  return length;
}

// File names are bytes; JSON is UTF-8, so a byte that is no part of valid
// UTF-8 becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t length = Utf8SequenceLength(text.substr(i));
      if (length == 0) {
        out += "\\ufffd";
        ++i;
      } else {
        out.append(text.substr(i, length));
        i += length;
      }
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  out += '"';
}

std::string_view ReasonName(CarefulReason reason) {
  switch (reason) {
    case CarefulReason::kByteOrderMark: return "byte-order-mark";
    case CarefulReason::kNoHighByte: return "no-high-byte";
    case CarefulReason::kUtf8: return "utf-8";
    case CarefulReason::kNoLetter: return "no-letter";
    case CarefulReason::kLetterPairs: return "letter-pairs";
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
  std::string line = std::to_string(shown.charset) + '\t' +
                     std::string(CharsetShortName(shown.charset)) + '\t' + name;
  if (scores) {
    line += '\t' + JoinScores(shown.scores, '\t');
    if (result.careful)
      line += '\t' + std::to_string(result.charset) + '\t' +
              std::string(CharsetShortName(result.charset)) +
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
        name == "-" ? FileEndpoint::StandardStream() : FileEndpoint::Named(name);
    const DetectFileResult result = DetectFile(input, {}, options.careful);
    if (!result.ok()) {
      std::fflush(stdout);
      ReportInputError(result.error, result.system_error, input, stderr);
      status = kExitFailure;
      continue;
    }
    const std::string line =
        options.json ? JsonLine(name, result) : TextLine(name, result, options.scores);
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("Error: Unable to write output file.\n(standard output)\n", stderr);
    return kExitFailure;
  }
  return status;
}

}  // namespace trelvane::cli
