// The UTF-8 byte order mark: what makes the "UTF-8 BOM" charset, what
// detection takes as a certain answer, and what the BOM paths add or skip.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace trelvane {

inline constexpr std::uint8_t kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};

/// Whether `bytes` begins with the whole byte order mark.
constexpr bool StartsWithByteOrderMark(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof kByteOrderMark &&
         std::equal(std::begin(kByteOrderMark), std::end(kByteOrderMark), bytes.begin());
}

}  // namespace trelvane
