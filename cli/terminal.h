// trelvane-cli on a terminal: whether a standard stream is one, messages as
// terminal lines, and the progress line that redraws itself on standard
// error.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "trelvane/file_convert.h"
#include "trelvane/messages.h"

namespace trelvane::cli {

enum class StandardStream { kInput = 0, kOutput = 1, kError = 2 };

bool IsTerminal(StandardStream stream);

/// A text with "\r\n" line breaks for a terminal: each "\r\n" becomes
/// "\n", and the text ends with one line break.
std::string TerminalLines(std::string_view text);

/// A message in English, as terminal lines.
std::string TerminalLines(const Message& message);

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
