#include "report.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "trelvane/single_command.h"

namespace trelvane::cli {
namespace {

// Texts the window has none for.
constexpr std::string_view kCannotReadInput = "Error: Unable to read input file:";
constexpr std::string_view kUnknownCharset = "Error: Unknown charset.";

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

void WindowText(std::FILE* out, std::string_view text, std::string_view tail = {}) {
  std::string joined(text);
  joined += tail;
  Write(out, TerminalLines(joined));
}

void Reason(std::FILE* out, const std::error_code& reason) {
  if (reason) Line(out, "Reason: ", reason.message());
}

}  // namespace

bool IsTerminal(StandardStream stream) {
#ifdef _WIN32
  return ::_isatty(static_cast<int>(stream)) != 0;
#else
  return ::isatty(static_cast<int>(stream)) == 1;
#endif
}

std::string DisplayName(const FileEndpoint& endpoint, bool input_side) {
  if (endpoint.standard_stream) return input_side ? "(standard input)" : "(standard output)";
  return endpoint.path.string();
}

void ReportInputError(FileError error, const std::error_code& reason, const FileEndpoint& input,
                      std::FILE* out) {
  if (error == FileError::kInputMissing)
    WindowText(out, kUnableToOpenInputFile);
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
      WindowText(out, kSameCharsetsSkipped);
    else if (result.detected)
      WindowText(out, kAutodetectedCharset, CharsetItemText(result.input_charset));
  }
  if (!result.ok()) {
    WindowText(out, kUnableToWriteOutputFile);
    Line(out, DisplayName(output, false));
    Reason(out, result.system_error);
    return kExitFailure;
  }
  if (!quiet && !copied) {
    WindowText(out, kConversionCompleted,
               std::to_string(ReportedLetterCount(result.input_charset, result.output_charset,
                                                  result.replaced_letter_count)));
  }
  return kExitDone;
}

std::string TerminalLines(std::string_view window_text) {
  std::string lines(window_text);
  for (std::size_t at = lines.find("\r\n"); at != std::string::npos; at = lines.find("\r\n", at))
    lines.erase(at, 1);
  if (lines.empty() || lines.back() != '\n') lines += '\n';
  return lines;
}

int UsageError(std::string_view message, std::string_view hint) {
  Line(stderr, "trelvane-cli: ", message);
  Line(stderr, hint);
  return kExitUsage;
}

ProgressLine::ProgressLine(bool enabled)
    : enabled_(enabled), start_(std::chrono::steady_clock::now()), last_(start_) {}

bool ProgressLine::Due(bool last) {
  using namespace std::chrono_literals;
  const auto now = std::chrono::steady_clock::now();
  if (!enabled_ || now - start_ < 1s || (shown_ && now - last_ < 200ms && !last)) return false;
  last_ = now;
  shown_ = true;
  return true;
}

void ProgressLine::Draw(std::string_view text) {
  Write(stderr, "\r\033[K");
  Write(stderr, text);
  std::fflush(stderr);
}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total) {
  if (!Due(false)) return;
  constexpr double kMiB = 1024.0 * 1024.0;
  char text[80];
  if (total > 0)
    std::snprintf(text, sizeof text, "%3d%%  %.0f of %.0f MiB", static_cast<int>(100.0 * done / total),
                  done / kMiB, total / kMiB);
  else
    std::snprintf(text, sizeof text, "%.0f MiB", done / kMiB);
  Draw(text);
}

void ProgressLine::Show(std::string_view text, bool last) {
  if (Due(last)) Draw(text);
}

void ProgressLine::Clear() {
  if (!shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  shown_ = false;
}

}  // namespace trelvane::cli
