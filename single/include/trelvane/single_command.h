// The "Single file" tab's decisions without a window: the messages that ask
// for a charset, the file dialogs' filters and how much of a UTF-8 result it
// previews.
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
/// output list first); none when both have one. `input` kAutodetect: one is
/// to be detected.
constexpr std::optional<MessageId> MissingCharsetMessage(CharsetIndex input, CharsetIndex output) {
  if (!IsCharset(output)) return MessageId::kPleaseSelectOutputCharset;
  if (input != kAutodetect && !IsCharset(input)) return MessageId::kPleaseSelectInputCharset;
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
