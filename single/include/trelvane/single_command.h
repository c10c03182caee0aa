// The "Single file" tab's decisions without a window: the messages it
// shows, how it counts replaced letters, what it reports after a conversion and
// how much of a UTF-8 result it previews.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "trelvane/charsets.h"
#include "trelvane/messages.h"

namespace trelvane {

/// The message that asks for a charset when a list has none selected (the
/// output list first); none when both have one.
constexpr std::optional<MessageId> MissingCharsetMessage(CharsetIndex input, CharsetIndex output) {
  if (!IsCharset(output)) return MessageId::kPleaseSelectOutputCharset;
  if (!IsAutodetect(input) && !IsCharset(input)) return MessageId::kPleaseSelectInputCharset;
  return std::nullopt;
}

/// One entry of a file dialog's filter: what it is called and the file
/// mask it takes.
struct FileFilter {
  MessageId description;
  std::string_view masks;
};

// The file dialogs' filters, first entry preselected.
inline constexpr FileFilter kInputFileFilters[] = {
    {MessageId::kAllFiles, "*.*"}, {MessageId::kTextFiles, "*.txt"}, {MessageId::kXmlFiles, "*.xml"}};
inline constexpr FileFilter kOutputFileFilters[] = {{MessageId::kTextFiles, "*.txt"}};
inline constexpr FileFilter kEFormFillerOutputFileFilters[] = {
    {MessageId::kFfdataFiles, "*.ffdata"}, {MessageId::kXmlFiles, "*.xml"}, {MessageId::kTextFiles, "*.txt"}};

constexpr std::span<const FileFilter> OutputFileFilters(bool eformfiller_mode) {
  if (eformfiller_mode) return kEFormFillerOutputFileFilters;
  return kOutputFileFilters;
}

/// The number of letters to report for `count` replacements. Decoding from
/// a single-byte charset other than Windows-1257 into UTF-8 counts each
/// letter twice (once per byte written), so that count is halved, rounding
/// down; every other pair reports the count as it is.
constexpr std::int64_t ReportedLetterCount(CharsetIndex input, CharsetIndex output, std::int64_t count) {
  if (input == kWindows1257 || !IsUtf8(output)) return count;
  return count / 2;
}

/// How a conversion of the command ended, as far as its report cares.
enum class SingleFileOutcome {
  kWritten,       // converted or copied (a copy onto itself counts)
  kNotWritten,    // the output could not be written; any old output stays
  kInputNotRead,  // nothing was read (missing, unreadable, no charset)
};

struct SingleFileReport {
  std::optional<Message> line;  // appended to the results box; none: nothing
  bool open_output = false;  // hand the output to its associated application
};

/// What "Convert" reports once the conversion has returned. Equal charsets
/// mean a copy: it says so and never opens the output, unless
/// `line_endings_rewritten` (the path kLineEndings), which is a conversion.
/// A zero count adds no line. An output that was not written is neither
/// reported as completed nor opened, since what lies at its name is not
/// this conversion's result.
SingleFileReport SingleFileCommandReport(CharsetIndex input, CharsetIndex output,
                                         std::int64_t replaced_letter_count, SingleFileOutcome outcome,
                                         bool open_after_conversion, bool line_endings_rewritten = false);

/// About 1 MiB of a UTF-8 result is shown; more would stall the window.
inline constexpr std::size_t kPreviewByteLimit = std::size_t{1} << 20;

/// The memo lays out a line in a time that grows with the square of its
/// length: one line of 1 MiB would stall the window for many seconds.
inline constexpr std::size_t kPreviewLineLimit = std::size_t{16} << 10;

struct PreviewExtent {
  std::size_t length = 0;  // bytes to show from the start
  bool cut = false;        // the file goes on past them
};

/// How much of `bytes`, the beginning of a UTF-8 file (at most
/// kPreviewByteLimit bytes, `more_follows` when the file is longer), the
/// preview shows: up to the first line longer than kPreviewLineLimit bytes,
/// or all. A cut never shows a broken character: an unfinished UTF-8
/// sequence before it is left out.
PreviewExtent PreviewExtentOf(std::span<const std::uint8_t> bytes, bool more_follows);

}  // namespace trelvane
