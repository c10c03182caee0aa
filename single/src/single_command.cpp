/*
 * Finds how much of a UTF-8 result to preview: one scan stops at the first overlong line, and any
 * cut, there or at the buffer's end, moves back off an unfinished sequence.
 */
#include "trelvane/single_command.h"

#include "trelvane/utf8_sequence.h"

namespace trelvane {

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
