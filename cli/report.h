// What the command line tells about a conversion: the window's own texts,
// one per line, on standard error; and the exit codes.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "trelvane/file_convert.h"

namespace trelvane::cli {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailure = 1;  // any input or output failure
inline constexpr int kExitUsage = 2;    // unknown charset, missing argument

inline constexpr std::string_view kUnknownCharset = "Error: Unknown charset.";

/// "-" on the command line; shown as "(standard input)" or "(standard output)".
std::string DisplayName(const FileEndpoint& endpoint, bool input_side);

/// Prints the report of one ConvertFile call to `out` and returns the exit
/// code. With `quiet`, only errors are printed.
int ReportConversion(const ConvertFileResult& result, const FileEndpoint& input,
                     const FileEndpoint& output, bool quiet, std::FILE* out);

/// One JSON object, on one line, for a ConvertFile call: the charset used,
/// whether it was detected, the letters replaced, the characters left out
/// and changed, the first offset, the likely charset, the status.
std::string JsonReport(const ConvertFileResult& result, const FileEndpoint& input,
                       const FileEndpoint& output);

/// The lines that say what a finished conversion lost, and that its charset
/// looks wrong: empty when neither.
std::string LossLines(const ConvertFileResult& result);

/// The line of a conversion refused for its losses or its charset.
std::string RefusalLines(const ConvertFileResult& result);

/// `text` as a JSON string; bytes that are no valid UTF-8 become U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

/// Prints why an input could not be read (missing or unreadable).
void ReportInputError(FileError error, const std::error_code& reason, const FileEndpoint& input,
                      std::FILE* out);

/// A window text for a terminal: each "\r\n" becomes "\n", and the text
/// ends with one line break.
std::string TerminalLines(std::string_view window_text);

/// Prints a usage error and a hint; returns kExitUsage.
int UsageError(std::string_view message, std::string_view hint);

enum class StandardStream { kInput = 0, kOutput = 1, kError = 2 };

bool IsTerminal(StandardStream stream);

/// A one-line progress display on standard error, for work that takes long
/// enough to need one, and only when standard error is a terminal: nothing
/// in the first second, then a few redraws a second.
class ProgressLine {
 public:
  explicit ProgressLine(bool enabled);
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  /// Bytes done of a file's total (0 when unknown).
  void Update(std::uint64_t done, std::uint64_t total);
  /// Any text; `last` draws it even right after the previous one, so that
  /// the end of a piece of work is seen.
  void Show(std::string_view text, bool last = false);
  /// Removes the line, so that the reports that follow start clean.
  void Clear();
  ProgressCallback Callback() {
    if (!enabled_) return {};
    return [this](std::uint64_t done, std::uint64_t total) { Update(done, total); };
  }

 private:
  bool Due(bool last);
  void Draw(std::string_view text);

  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace trelvane::cli
