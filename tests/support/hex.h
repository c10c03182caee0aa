// Bytes as hex digits for failure messages: "D0 69 61".
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace trelvane::testing {

/// The first `limit` bytes, then " ..." when there are more.
inline std::string HexText(std::span<const std::uint8_t> bytes,
                           std::size_t limit = std::numeric_limits<std::size_t>::max()) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    if (i > 0) text += ' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  if (bytes.size() > limit) text += " ...";
  return text;
}

inline std::string HexText(std::string_view text,
                           std::size_t limit = std::numeric_limits<std::size_t>::max()) {
  return HexText(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), limit);
}

}  // namespace trelvane::testing
