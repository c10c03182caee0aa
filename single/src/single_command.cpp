#include "trelvane/single_command.h"

namespace trelvane {
namespace {

// Bytes in the sequence that `lead` starts; 0 for a continuation byte, 1 for
// anything that cannot start a longer sequence.
std::size_t SequenceLength(std::uint8_t lead) {
  if ((lead & 0xC0) == 0x80) return 0;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

Message LikelyCharsetMessage(CharsetIndex used, CharsetIndex likely) {
  return {MessageId::kLikelyCharset, {CharsetShortName(likely), CharsetShortName(used)}};
}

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
  if (!extent.cut) return extent;
  // Only the last three bytes can belong to an unfinished sequence.
  const std::size_t size = extent.length;
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const std::size_t length = SequenceLength(bytes[size - back]);
    if (length == 0) continue;
    if (length > back) extent.length = size - back;
    break;
  }
  return extent;
}

}  // namespace trelvane
