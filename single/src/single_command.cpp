#include "trelvane/single_command.h"

#include "trelvane/utf8_sequence.h"

namespace trelvane {

SingleFileReport SingleFileCommandReport(CharsetIndex input, CharsetIndex output,
                                         std::int64_t replaced_letter_count, SingleFileOutcome outcome,
                                         bool open_after_conversion, bool line_endings_rewritten) {
  SingleFileReport report;
  if (outcome == SingleFileOutcome::kInputNotRead) return report;
  if (input == output && !line_endings_rewritten) {
    report.line = Message{MessageId::kSameCharsetsSkipped, {}};
    return report;
  }
  if (outcome != SingleFileOutcome::kWritten) return report;
  if (replaced_letter_count != 0) {
    report.line = Message{MessageId::kConversionCompleted,
                          {std::to_string(ReportedLetterCount(input, output, replaced_letter_count))}};
  }
  report.open_output = open_after_conversion;
  return report;
}

PreviewExtent PreviewExtentOf(std::span<const std::uint8_t> bytes, bool more_follows) {
  PreviewExtent extent{bytes.size(), more_follows};
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      line_start = i + 1;
    } else if (i - line_start == kPreviewLineLimit) {
      extent = {i, true};
      break;
    }
  }
  if (extent.cut) extent.length = Utf8CutBefore(bytes.data(), extent.length);
  return extent;
}

}  // namespace trelvane
