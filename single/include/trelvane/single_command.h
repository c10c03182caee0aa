// The "Single file" tab's decisions without a window: the texts it shows,
// how it counts replaced letters, what it reports after a conversion and
// how much of a UTF-8 result it previews.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "trelvane/charsets.h"
#include "trelvane/convert.h"

namespace trelvane {

// The window's own texts. "\r\n" starts a new line in a memo or a message.
inline constexpr std::string_view kPleaseSelectInputFile = "Please select input file.";
inline constexpr std::string_view kInputFileDoesNotExist =
    "Input file does not exist.\r\nPlease select another input file.";
inline constexpr std::string_view kUnableToOpenInputFile = "Error: Unable to open input file:\r\n";
inline constexpr std::string_view kUnableToWriteOutputFile = "Error: Unable to write output file.";
inline constexpr std::string_view kAutodetectedCharset = "Autodetected charset: ";
inline constexpr std::string_view kSameCharsetsSkipped =
    "Input and output charsets are the same. Conversion skipped.";
inline constexpr std::string_view kConversionCompleted =
    "Conversion completed.\r\nNumber of replaced letters: ";
// After the report of a conversion that lost characters, and after the
// batch report when files did.
inline constexpr std::string_view kCharactersLeftOutOrChanged = "Characters left out or changed: ";
inline constexpr std::string_view kFilesWithCharactersLeftOut =
    "Files with characters left out or changed: ";
// A list can be left without a selection by a settings file from elsewhere.
inline constexpr std::string_view kPleaseSelectInputCharset = "Please select input file charset.";
inline constexpr std::string_view kPleaseSelectOutputCharset = "Please select output file charset.";

/// The text that asks for a charset when a list has none selected (the
/// output list first); empty when both have one.
constexpr std::string_view MissingCharsetMessage(CharsetIndex input, CharsetIndex output) {
  if (!IsCharset(output)) return kPleaseSelectOutputCharset;
  if (!IsAutodetect(input) && !IsCharset(input)) return kPleaseSelectInputCharset;
  return {};
}

// File dialog filters: "Description|mask|Description|mask...", first entry
// preselected.
inline constexpr std::string_view kInputFileFilter =
    "All files (*.*)|*.*|Text files (*.txt)|*.txt|XML files (*.xml)|*.xml";
inline constexpr std::string_view kOutputFileFilter = "Text files (*.txt)|*.txt";
inline constexpr std::string_view kEFormFillerOutputFileFilter =
    "ffdata files (*.ffdata)|*.ffdata|XML files (*.xml)|*.xml|Text files (*.txt)|*.txt";

constexpr std::string_view OutputFileFilter(bool eformfiller_mode) {
  return eformfiller_mode ? kEFormFillerOutputFileFilter : kOutputFileFilter;
}

/// The number of letters to report for `count` replacements. Decoding from
/// a single-byte charset other than Windows-1257 into UTF-8 counts each
/// letter twice (once per byte written), so that count is halved, rounding
/// down; every other pair reports the count as it is.
constexpr std::int64_t ReportedLetterCount(CharsetIndex input, CharsetIndex output, std::int64_t count) {
  if (input == kWindows1257 || !IsUtf8(output)) return count;
  return count / 2;
}

/// "1 character" or "N characters".
std::string CharacterCount(std::int64_t count);

/// "N characters left out or changed (first at byte K)" ("1 character ..."
/// for one).
std::string LossLine(const LossReport& losses);

/// "The input looks like UTF-8, not Windows-1257." for a charset `used`
/// that is plainly not the input's `likely` one.
std::string LikelyCharsetLine(CharsetIndex used, CharsetIndex likely);

/// How a conversion of the command ended, as far as its report cares.
enum class SingleFileOutcome {
  kWritten,       // converted or copied (a copy onto itself counts)
  kNotWritten,    // the output could not be written; any old output stays
  kInputNotRead,  // nothing was read (missing, unreadable, no charset)
};

struct SingleFileReport {
  std::string line;          // appended to the results box; empty: nothing
  bool open_output = false;  // hand the output to its associated application
};

/// What "Convert" reports once the conversion has returned. Equal charsets
/// mean a copy: it says so and never opens the output. A zero count adds no
/// line. An output that was not written is neither reported as completed
/// nor opened, since what lies at its name is not this conversion's result.
SingleFileReport SingleFileCommandReport(CharsetIndex input, CharsetIndex output,
                                         std::int64_t replaced_letter_count, SingleFileOutcome outcome,
                                         bool open_after_conversion);

/// About 1 MiB of a UTF-8 result is shown; more would stall the window.
inline constexpr std::size_t kPreviewByteLimit = std::size_t{1} << 20;

/// The memo lays out a line in a time that grows with the square of its
/// length: one line of 1 MiB would stall the window for many seconds.
inline constexpr std::size_t kPreviewLineLimit = std::size_t{16} << 10;

inline constexpr std::string_view kPreviewCutNote =
    "[Preview cut: only the beginning of the output file is shown.]";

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
