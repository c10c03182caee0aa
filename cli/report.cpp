#include "report.h"

#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "trelvane/path_text.h"
#include "trelvane/single_command.h"
#include "trelvane/utf8_sequence.h"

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

// File names are bytes; JSON is UTF-8, so a byte that is no part of valid
// UTF-8 becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
      const std::size_t length = Utf8SequenceLength(bytes + i, text.size() - i);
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


namespace {

void JsonField(std::string& line, std::string_view name, std::string_view text) {
  line += ",\"";
  line += name;
  line += "\":";
  AppendJsonString(line, text);
}

void JsonField(std::string& line, std::string_view name, std::int64_t number) {
  line += ",\"";
  line += name;
  line += "\":" + std::to_string(number);
}

std::string_view Status(const ConvertFileResult& result) {
  switch (result.error) {
    case FileError::kNone:
      return result.path == ConversionPath::kNone ? "copied" : "converted";
    case FileError::kRefused:
      return "refused";
    case FileError::kInputMissing:
    case FileError::kInputUnreadable:
    case FileError::kInvalidCharset:
      return "input failed";
    default:
      return "output failed";
  }
}

}  // namespace

std::string JsonReport(const ConvertFileResult& result, const FileEndpoint& input,
                       const FileEndpoint& output) {
  std::string line = "{\"input\":";
  AppendJsonString(line, DisplayName(input, true));
  JsonField(line, "output", DisplayName(output, false));
  JsonField(line, "status", Status(result));
  const bool read = result.error != FileError::kInputMissing &&
                    result.error != FileError::kInputUnreadable &&
                    result.error != FileError::kInvalidCharset;
  if (read) {
    JsonField(line, "charset", CharsetShortName(result.input_charset));
    line += std::string(",\"detected\":") + (result.detected ? "true" : "false");
    JsonField(line, "output_charset", CharsetShortName(result.output_charset));
    JsonField(line, "replaced_letters",
              ReportedLetterCount(result.input_charset, result.output_charset,
                                  result.replaced_letter_count));
    JsonField(line, "left_out", result.losses.left_out);
    JsonField(line, "changed", result.losses.changed);
    if (result.losses.first_offset >= 0)
      JsonField(line, "first_offset", result.losses.first_offset);
    else
      line += ",\"first_offset\":null";
    if (result.likely_charset != kAutodetect)
      JsonField(line, "likely_charset", CharsetShortName(result.likely_charset));
    else
      line += ",\"likely_charset\":null";
  }
  if (result.system_error) JsonField(line, "reason", result.system_error.message());
  return line + "}\n";
}

std::string LossLines(const ConvertFileResult& result) {
  std::string lines;
  if (result.likely_charset != kAutodetect)
    lines += LikelyCharsetLine(result.input_charset, result.likely_charset) + '\n';
  if (result.losses.any()) lines += LossLine(result.losses) + '\n';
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
             LikelyCharsetLine(result.input_charset, result.likely_charset);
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
  if (result.error == FileError::kRefused) {
    Write(out, RefusalLines(result));
    return kExitFailure;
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
  // Said even with --quiet: nothing is lost without a word.
  if (!copied) Write(out, LossLines(result));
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
