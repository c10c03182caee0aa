#include "report.h"

namespace trelvane::cli {
namespace {

// The window's texts; its "\r\n" is a line break here.
constexpr std::string_view kAutodetected = "Autodetected charset: ";
constexpr std::string_view kCompleted = "Conversion completed.";
constexpr std::string_view kReplacedLetters = "Number of replaced letters: ";
constexpr std::string_view kSameCharsets =
    "Input and output charsets are the same. Conversion skipped.";
constexpr std::string_view kCannotOpenInput = "Error: Unable to open input file:";
constexpr std::string_view kCannotWriteOutput = "Error: Unable to write output file.";
// The window lets this one escape to the toolkit; it has no text of its own.
constexpr std::string_view kCannotReadInput = "Error: Unable to read input file:";

void Line(std::FILE* out, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
}

void Line(std::FILE* out, std::string_view head, std::string_view tail) {
  std::fwrite(head.data(), 1, head.size(), out);
  Line(out, tail);
}

void Reason(std::FILE* out, const std::error_code& reason) {
  if (reason) Line(out, "Reason: ", reason.message());
}

}  // namespace

std::int64_t ReportedLetterCount(CharsetIndex input, CharsetIndex output, std::int64_t count) {
  if (input == kWindows1257 || !IsUtf8(output)) return count;
  return count / 2;
}

std::string DisplayName(const FileEndpoint& endpoint, bool input_side) {
  if (endpoint.standard_stream) return input_side ? "(standard input)" : "(standard output)";
  return endpoint.path.string();
}

void ReportInputError(FileError error, const std::error_code& reason, const FileEndpoint& input,
                      std::FILE* out) {
  Line(out, error == FileError::kInputMissing ? kCannotOpenInput : kCannotReadInput);
  Line(out, DisplayName(input, true));
  Reason(out, reason);
}

int ReportConversion(const ConvertFileResult& result, const FileEndpoint& input,
                     const FileEndpoint& output, bool quiet, std::FILE* out) {
  switch (result.error) {
    case FileError::kInvalidCharset:
      Line(out, "Error: Unknown charset.");
      return kExitFailure;
    case FileError::kInputMissing:
    case FileError::kInputUnreadable:
      ReportInputError(result.error, result.system_error, input, out);
      return kExitFailure;
    default:
      break;
  }
  const bool copied = result.input_charset == result.output_charset;
  if (!quiet) {
    if (copied)
      Line(out, kSameCharsets);
    else if (result.detected)
      Line(out, kAutodetected, CharsetItemText(result.input_charset));
  }
  if (!result.ok()) {
    Line(out, kCannotWriteOutput);
    Line(out, DisplayName(output, false));
    Reason(out, result.system_error);
    return kExitFailure;
  }
  if (!quiet && !copied) {
    Line(out, kCompleted);
    Line(out, kReplacedLetters,
         std::to_string(ReportedLetterCount(result.input_charset, result.output_charset,
                                            result.replaced_letter_count)));
  }
  return kExitDone;
}

int UsageError(std::string_view message, std::string_view hint) {
  Line(stderr, "trelvane-cli: ", message);
  Line(stderr, hint);
  return kExitUsage;
}

ProgressLine::ProgressLine(bool enabled)
    : enabled_(enabled), start_(std::chrono::steady_clock::now()), last_(start_) {}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total) {
  using namespace std::chrono_literals;
  const auto now = std::chrono::steady_clock::now();
  // Short conversions show nothing; long ones are redrawn a few times a second.
  if (!enabled_ || now - start_ < 1s || (shown_ && now - last_ < 200ms)) return;
  last_ = now;
  shown_ = true;
  constexpr double kMiB = 1024.0 * 1024.0;
  if (total > 0)
    std::fprintf(stderr, "\r%3d%%  %.0f of %.0f MiB ", static_cast<int>(100.0 * done / total),
                 done / kMiB, total / kMiB);
  else
    std::fprintf(stderr, "\r%.0f MiB ", done / kMiB);
  std::fflush(stderr);
}

void ProgressLine::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace trelvane::cli
