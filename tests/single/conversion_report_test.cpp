// What a conversion's result reports in each place: the lines in order,
// their weight, and which follow the file's name.
#include "trelvane/conversion_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trelvane {
namespace {

// One line as "E|W|I", then "@" when it follows the name, then the English.
std::vector<std::string> Rendered(const ConversionReport& report) {
  std::vector<std::string> lines;
  for (const ReportLine& line : report.lines) {
    // Anything that is neither an error nor a warning shows as I.
    const char weight = line.weight == ReportWeight::kError     ? 'E'
                        : line.weight == ReportWeight::kWarning ? 'W'
                                                                : 'I';
    // The weight must become a string first: adding a char to a literal would move a pointer
    // instead of joining text.
    lines.push_back(std::string(1, weight) + (line.after_name ? "@" : " ") + EnglishMessage(line.message));
  }
  return lines;
}

// A finished conversion with no losses and no detection. The letters are the raw count of the
// converter, which the report may halve, so the number given here is not necessarily the one in
// the expected text.
ConvertFileResult Converted(CharsetIndex from, CharsetIndex to, std::int64_t letters) {
  ConvertFileResult result;
  result.input_charset = from;
  result.output_charset = to;
  result.path = ConversionPath::kDecode;
  result.replaced_letter_count = letters;
  return result;
}

// Equal charsets on both sides and the default path, which is what makes the report say that the
// conversion was skipped. Tests change single fields of the result for the variants.
ConvertFileResult Copy(CharsetIndex charset) {
  ConvertFileResult result;
  result.input_charset = result.output_charset = charset;
  return result;
}

// A detected 770 to UTF-8 conversion with a raw count of 6, which is reported as 3. A first offset
// of -1 stands for no loss, so first is ignored when left_out is 0. With likely left at
// kAutodetect no other charset is suspected and the report has no line about it.
ConvertFileResult Lossy(std::int64_t left_out, std::int64_t first, CharsetIndex likely = kAutodetect) {
  ConvertFileResult result = Converted(kCp770, kUtf8, 6);
  result.detected = true;
  result.losses.left_out = left_out;
  result.losses.first_offset = left_out > 0 ? first : -1;
  result.likely_charset = likely;
  return result;
}

// Works on a copy and keeps its counts and losses, so a case can show that a failed result reports
// none of them.
ConvertFileResult Failed(ConvertFileResult result, FileError error, std::errc reason) {
  result.error = error;
  result.system_error = std::make_error_code(reason);
  return result;
}

// A refusal is a decision and no system failure, so no system error is set and the expected
// reports have no reason line.
ConvertFileResult Refused(ConvertFileResult result) {
  result.error = FileError::kRefused;
  return result;
}

// Runs one table of results through ReportConversion, each with the style it is meant for, and
// compares the rendered lines in order. Similar results appear under several styles, so a change
// to the shared logic shows up in each place it affects.
TEST(ConversionReportTest, EachStyleWordsTheResultItsOwnWay) {
  using enum ReportStyle;
  // Taken from the library at run time, since the wording of these errors is not the same on every
  // platform.
  const std::string denied = std::make_error_code(std::errc::permission_denied).message();
  const std::string missing = std::make_error_code(std::errc::no_such_file_or_directory).message();
  // From Windows-1257 the count is not halved, so 3 is expected as 3. The dropped end mark gets a
  // line of its own, apart from the number of changed line endings.
  ConvertFileResult endings = Converted(kWindows1257, kUtf8, 3);
  endings.line_endings.changed = 2;
  endings.line_endings.mark_dropped = true;
  // Differs from a plain copy in one flag, and the terminal then says that the file was left
  // unchanged instead of copied.
  ConvertFileResult left_alone = Copy(kKbl);
  left_alone.left_alone = true;
  ConvertFileResult detected_copy = Copy(kUtf8);
  detected_copy.detected = true;
  // Equal charsets, yet the line endings were rewritten, so this is no skipped conversion: the
  // report gives the changed endings and the output counts as a result.
  ConvertFileResult rewritten = Copy(kUtf8);
  rewritten.path = ConversionPath::kLineEndings;
  rewritten.line_endings.changed = 1;
  struct Case {
    const char* name;
    // Held by value, so the variants prepared above can be used in several cases.
    ConvertFileResult result;
    ReportStyle style;
    std::vector<std::string> lines;
    // Whether the output holds the result of a conversion. It is false for copies, refusals and
    // failures, and true even when the report has no lines, as for a batch file without trouble.
    bool output_is_result;
    // Passed beside the result because a failed backup carries the same error as a failed write.
    // Only the in-place wording tells them apart, so the one case that needs it sets it and the
    // others rely on the default.
    bool backup_failed = false;
  };
  // After a failed write the detected charset is still told by the terminal and the window, but
  // counts and losses are dropped. In the window an output that is no regular file is named, while
  // both batch styles use the general write error. For Copy(-1) both charsets are invalid and the
  // output is asked for, so the output is looked at before the input; Converted(20, kUtf8, 0) has
  // a good output and gets the input message.
  const Case cases[] = {
      // The command line counts each letter once and says what was lost last.
      {"terminal conversion",
       Lossy(3, 17, kUtf8),
       kTerminal,
       {"I Autodetected charset: 770 / IBM Baltic / Lithuanian Standard RST 1095-89",
        "I Conversion completed.\r\nNumber of replaced letters: 3", "W The input looks like UTF-8, not 770.",
        "W 3 characters left out or changed (first at byte 17)"},
       true},
      {"terminal line endings",
       endings,
       kTerminal,
       {"I Conversion completed.\r\nNumber of replaced letters: 3", "I Line endings changed: 2",
        "I End-of-file mark (Ctrl+Z) removed."},
       true},
      {"terminal one loss",
       Lossy(1, 0),
       kTerminal,
       {"I Autodetected charset: 770 / IBM Baltic / Lithuanian Standard RST 1095-89",
        "I Conversion completed.\r\nNumber of replaced letters: 3",
        "W 1 character left out or changed (first at byte 0)"},
       true},
      {"terminal copy",
       Copy(kKbl),
       kTerminal,
       {"I Input and output charsets are the same. Conversion skipped.", "I The input was copied unchanged."},
       false},
      {"terminal left alone",
       left_alone,
       kTerminal,
       {"I Input and output charsets are the same. Conversion skipped.", "I The file was left unchanged."},
       false},
      {"terminal refused",
       Refused(Lossy(2, 5)),
       kTerminal,
       {"I Autodetected charset: 770 / IBM Baltic / Lithuanian Standard RST 1095-89",
        "E Refused, nothing was written: 2 characters would be left out or changed (first at byte 5)."},
       false},
      {"terminal refused for the charset",
       Refused(Lossy(0, 0, kUtf8)),
       kTerminal,
       {"I Autodetected charset: 770 / IBM Baltic / Lithuanian Standard RST 1095-89",
        "E Refused, nothing was written: The input looks like UTF-8, not 770."},
       false},
      {"terminal refused for both",
       Refused(Lossy(1, 9, kUtf8)),
       kTerminal,
       {"I Autodetected charset: 770 / IBM Baltic / Lithuanian Standard RST 1095-89",
        "E Refused, nothing was written: 1 character would be left out or changed (first at byte 9). The "
        "input "
        "looks like UTF-8, not 770."},
       false},
      {"terminal write failure",
       Failed(Lossy(4, 1), FileError::kOutputNotWritable, std::errc::permission_denied),
       kTerminal,
       {"I Autodetected charset: 770 / IBM Baltic / Lithuanian Standard RST 1095-89",
        "E Error: Unable to write output file.\r\nout.txt", "E Reason: " + denied},
       false},
      {"terminal missing input",
       Failed({}, FileError::kInputMissing, std::errc::no_such_file_or_directory),
       kTerminal,
       {"E Error: Unable to open input file:\r\nin.txt", "E Reason: " + missing},
       false},
      {"terminal unreadable input",
       Failed({}, FileError::kInputUnreadable, std::errc::permission_denied),
       kTerminal,
       {"E Error: Unable to read input file:\r\nin.txt", "E Reason: " + denied},
       false},
      {"terminal invalid charset",
       Failed({}, FileError::kInvalidCharset, std::errc::invalid_argument),
       kTerminal,
       {"E Error: Unknown charset."},
       false},
      // In place, every line follows the file's name.
      {"in place",
       Lossy(2, 3, kUtf8),
       kInPlace,
       {"I@770 (detected) to UTF-8, replaced letters: 3", "W@The input looks like UTF-8, not 770.",
        "W@2 characters left out or changed (first at byte 3)"},
       true},
      {"in place, given",
       endings,
       kInPlace,
       {"I@Windows-1257 to UTF-8, replaced letters: 3", "I@Line endings changed: 2",
        "I@End-of-file mark (Ctrl+Z) removed."},
       true},
      {"in place copy", detected_copy, kInPlace, {"I@already UTF-8 (detected), left unchanged"}, false},
      {"in place refused",
       Refused(Lossy(2, 5)),
       kInPlace,
       {"E@Refused, nothing was written: 2 characters would be left out or changed (first at byte 5)."},
       false},
      {"in place write failure",
       Failed(Lossy(0, 0), FileError::kOutputNotWritable, std::errc::permission_denied),
       kInPlace,
       {"E@cannot write: " + denied + "; the file is unchanged"},
       false},
      {"in place backup failure",
       Failed(Lossy(0, 0), FileError::kOutputNotWritable, std::errc::permission_denied),
       kInPlace,
       {"E@cannot make a backup: " + denied + "; the file is unchanged"},
       false,
       true},
      {"in place unreadable",
       Failed({}, FileError::kInputUnreadable, std::errc::permission_denied),
       kInPlace,
       {"E@cannot read: " + denied},
       false},
      // A batch says only a file's trouble.
      {"batch losses",
       Lossy(2, 3, kUtf8),
       kBatch,
       {"W@The input looks like UTF-8, not 770.", "W@2 characters left out or changed (first at byte 3)"},
       true},
      {"batch clean", endings, kBatch, {}, true},
      {"batch copy", Copy(kKbl), kBatch, {}, false},
      {"batch refused",
       Refused(Lossy(0, 0, kUtf8)),
       kBatch,
       {"E@Refused, nothing was written: The input looks like UTF-8, not 770."},
       false},
      {"batch write failure",
       Failed(Lossy(4, 1), FileError::kCopyFailed, std::errc::no_space_on_device),
       kBatch,
       {"E Error: Unable to write output file.\r\nout.txt",
        "E Reason: " + std::make_error_code(std::errc::no_space_on_device).message()},
       false},
      // The window: letters halved, no zero count, losses without their offset.
      {"window conversion",
       Lossy(3, 17, kUtf8),
       kWindow,
       {"I Autodetected charset: 770 / IBM Baltic / Lithuanian Standard RST 1095-89",
        "I Conversion completed.\r\nNumber of replaced letters: 3", "W The input looks like UTF-8, not 770.",
        "W Characters left out or changed: 3"},
       true},
      {"window nothing replaced", Converted(kCp775, kUtf8, 0), kWindow, {}, true},
      // One replacement of a two-byte count: still reported, as 0.
      {"window one two-byte replacement",
       Converted(kCp770, kUtf8, 1),
       kWindow,
       {"I Conversion completed.\r\nNumber of replaced letters: 0"},
       true},
      {"window copy",
       detected_copy,
       kWindow,
       {"I Input and output charsets are the same. Conversion skipped."},
       false},
      {"window failed copy",
       Failed(Copy(kAscii), FileError::kCopyFailed, std::errc::io_error),
       kWindow,
       {"E Error: Unable to write output file.",
        "I Input and output charsets are the same. Conversion skipped."},
       false},
      {"window line endings of equal charsets", rewritten, kWindow, {"I Line endings changed: 1"}, true},
      // A failed write is no completed conversion, whatever was counted.
      {"window write failure",
       Failed(Lossy(4, 1), FileError::kOutputNotWritable, std::errc::io_error),
       kWindow,
       {"I Autodetected charset: 770 / IBM Baltic / Lithuanian Standard RST 1095-89",
        "E Error: Unable to write output file."},
       false},
      {"window output no regular file",
       Failed(Copy(kUtf8), FileError::kOutputNotRegularFile, std::errc::is_a_directory),
       kWindow,
       {"E Error: The output is not a regular file:\r\nout.txt"},
       false},
      {"window batch output no regular file",
       Failed(Converted(kKbl, kUtf8, 2), FileError::kOutputNotRegularFile, std::errc::not_supported),
       kWindowBatch,
       {"E Error: Unable to write output file."},
       false},
      {"batch output no regular file",
       Failed(Converted(kKbl, kUtf8, 2), FileError::kOutputNotRegularFile, std::errc::is_a_directory),
       kBatch,
       {"E Error: Unable to write output file.\r\nout.txt",
        "E Reason: " + std::make_error_code(std::errc::is_a_directory).message()},
       false},
      {"window unreadable",
       Failed({}, FileError::kInputUnreadable, std::errc::io_error),
       kWindow,
       {"E Error: Unable to open input file:\r\nin.txt"},
       false},
      // A batch run's file in the window: only its failure, the output unnamed.
      {"window batch lossy", Lossy(3, 17, kUtf8), kWindowBatch, {}, true},
      {"window batch write failure",
       Failed(Lossy(4, 1), FileError::kCopyFailed, std::errc::io_error),
       kWindowBatch,
       {"E Error: Unable to write output file."},
       false},
      {"window batch missing",
       Failed({}, FileError::kInputMissing, std::errc::no_such_file_or_directory),
       kWindowBatch,
       {"E Error: Unable to open input file:\r\nin.txt"},
       false},
      {"window no output charset",
       Failed(Copy(-1), FileError::kInvalidCharset, std::errc::invalid_argument),
       kWindow,
       {"E Please select output file charset."},
       false},
      {"window no input charset",
       Failed(Converted(20, kUtf8, 0), FileError::kInvalidCharset, std::errc::invalid_argument),
       kWindow,
       {"E Please select input file charset."},
       false},
  };
  for (const Case& c : cases) {
    // Puts the case name in front of both checks below, so a failure can be found in the long
    // table.
    SCOPED_TRACE(c.name);
    // The same two names serve all cases; in.txt or out.txt in an expected line shows which path a
    // message took.
    const ConversionReport report =
        ReportConversion(c.result, c.style, {"in.txt", "out.txt"}, c.backup_failed);
    EXPECT_EQ(Rendered(report), c.lines);
    // Checked apart from the lines, because an empty report can belong to a good result or to a
    // mere copy.
    EXPECT_EQ(report.output_is_result, c.output_is_result);
  }
}

// The raw count is halved when the output is UTF-8, with or without a byte order mark, and the
// input is not Windows-1257. Each row is checked twice, by ReportedLetters itself and by the text
// of the terminal report, so the two cannot drift apart.
TEST(ConversionReportTest, ReportedLettersHalveOnlyDecodesIntoUtf8FromOtherThanWindows1257) {
  struct Case {
    CharsetIndex input, output;
    // The raw count that goes in and the number the user gets to see.
    std::int64_t count, reported;
  };
  // Halving is an integer division, so 9 becomes 4 and 1 becomes 0. The same 9 stays 9 from 770 to
  // ASCII, where the output is no UTF-8, and from Windows-1257 to UTF-8, where the input is
  // exempt. UTF-8 input is not exempt: 8 becomes 4 when only the byte order mark differs.
  const Case cases[] = {
      {kWindows1257, kUtf8, 9, 9}, {kWindows1257, kUtf8Bom, 9, 9}, {kCp770, kUtf8Bom, 9, 4},
      {kCp770, kUtf8, 1, 0},       {kCp770, kAscii, 9, 9},         {kAscii, kUtf8, 9, 4},
      {kUtf8Bom, kCp775, 9, 9},    {kUtf8, kUtf8Bom, 8, 4},        {kKbl, kUtf8, 0, 0},
  };
  for (const Case& c : cases) {
    const ConvertFileResult result = Converted(c.input, c.output, c.count);
    EXPECT_EQ(ReportedLetters(result), c.reported) << c.input << " -> " << c.output << ", " << c.count;
    // The first line is the completion message because Converted sets no detection, which would
    // put the autodetected charset before it. The terminal prints it even for a count of 0, unlike
    // the window, so the last row works here as well. The paths can stay empty since a successful
    // conversion names no file.
    EXPECT_EQ(EnglishMessage(ReportConversion(result, ReportStyle::kTerminal, {}).lines.front().message),
              "Conversion completed.\r\nNumber of replaced letters: " + std::to_string(c.reported));
  }
}

}  // namespace
}  // namespace trelvane
