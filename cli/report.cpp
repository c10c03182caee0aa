#include "report.h"

#include <cstdio>

#include "terminal.h"
#include "trelvane/messages.h"
#include "trelvane/path_text.h"
#include "trelvane/conversion_report.h"
#include "trelvane/single_command.h"

namespace trelvane::cli {
namespace {

// Texts the window has none for.
constexpr std::string_view kCannotReadInput = "Error: Unable to read input file:";

// fwrite must not be given the null pointer that an empty view may hold.
void Write(std::FILE* out, std::string_view text) {
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
}

void Line(std::FILE* out, std::string_view text) {
  Write(out, text);
  std::fputc('\n', out);
}

void Line(std::FILE* out, std::string_view head, std::string_view tail) {
  Write(out, head);
  Line(out, tail);
}

void Say(std::FILE* out, const Message& message) { Write(out, TerminalLines(message)); }

void Reason(std::FILE* out, const std::error_code& reason) {
  if (reason) Line(out, "Reason: ", reason.message());
}

}  // namespace

std::string CharacterCount(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

std::string LossLines(const ConvertFileResult& result) {
  std::string lines;
  if (result.likely_charset != kAutodetect)
    lines += EnglishMessage(LikelyCharsetMessage(result.input_charset, result.likely_charset)) + '\n';
  if (result.losses.any())
    lines += CharacterCount(result.losses.total()) + " left out or changed (first at byte " +
             std::to_string(result.losses.first_offset) + ")\n";
  return lines;
}

std::string LineEndingLines(const LineEndingReport& report) {
  std::string lines;
  if (report.changed > 0)
    lines += EnglishMessage({MessageId::kLineEndingsChanged, {std::to_string(report.changed)}}) + '\n';
  if (report.mark_dropped) lines += EnglishMessage({MessageId::kEndOfFileMarkRemoved, {}}) + '\n';
  return lines;
}

std::string RefusalLines(const ConvertFileResult& result) {
  std::string lines = "Refused, nothing was written:";
  if (result.losses.any())
    lines += ' ' + CharacterCount(result.losses.total()) +
             " would be left out or changed (first at byte " +
             std::to_string(result.losses.first_offset) + ")";
  if (result.likely_charset != kAutodetect)
    lines += std::string(result.losses.any() ? ". " : " ") +
             EnglishMessage(LikelyCharsetMessage(result.input_charset, result.likely_charset));
  else
    lines += '.';
  return lines + '\n';
}

std::string DisplayName(const FileEndpoint& endpoint, bool input_side) {
  if (endpoint.standard_stream) return input_side ? "(standard input)" : "(standard output)";
  return Utf8Name(endpoint.path);
}

void ReportInputError(FileError error, const std::error_code& reason, const FileEndpoint& input,
                      std::FILE* out) {
  // The name follows on a line of its own, byte for byte.
  if (error == FileError::kInputMissing)
    Say(out, {MessageId::kUnableToOpenInputFile, {""}});
  else
    Line(out, kCannotReadInput);
  Line(out, DisplayName(input, true));
  Reason(out, reason);
}

int ReportConversion(const ConvertFileResult& result, const FileEndpoint& input,
                     const FileEndpoint& output, bool quiet, std::FILE* out) {
  switch (result.error) {
    case FileError::kInvalidCharset:
      Line(out, kUnknownCharset);
      return kExitFailure;
    case FileError::kInputMissing:
    case FileError::kInputUnreadable:
      ReportInputError(result.error, result.system_error, input, out);
      return kExitFailure;
    default:
      break;
  }
  // Equal charsets are copied; with --all-characters 775 and 772 are not equal.
  const bool copied = result.path == ConversionPath::kNone;
  if (!quiet) {
    if (copied)
      Say(out, {MessageId::kSameCharsetsSkipped, {}});
    else if (result.detected)
      Say(out, {MessageId::kAutodetectedCharset, {CharsetItemText(result.input_charset)}});
  }
  if (result.error == FileError::kRefused) {
    Write(out, RefusalLines(result));
    return kExitFailure;
  }
  if (!result.ok()) {
    Say(out, {MessageId::kUnableToWriteOutputFile, {}});
    Line(out, DisplayName(output, false));
    Reason(out, result.system_error);
    return kExitFailure;
  }
  if (!quiet && !copied) {
    Say(out, {MessageId::kConversionCompleted,
              {std::to_string(ReportedLetterCount(result.input_charset, result.output_charset,
                                                  result.replaced_letter_count))}});
    Write(out, LineEndingLines(result.line_endings));
  }
  // Said even with --quiet: nothing is lost without a word.
  if (!copied) Write(out, LossLines(result));
  return kExitDone;
}

int UsageError(std::string_view message, std::string_view hint) {
  Line(stderr, "trelvane-cli: ", message);
  Line(stderr, hint);
  return kExitUsage;
}

}  // namespace trelvane::cli
