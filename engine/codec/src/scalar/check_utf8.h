// The plain UTF-8 check, and where a buffer's last sequence is cut.
#pragma once

#include <bit>

#include "scalar/words.h"
#include "trelvane/utf8_sequence.h"

namespace trelvane::detail::scalar {

// How many of the last bytes of [0, n) begin a sequence that runs past the end.
inline std::size_t CutAtEnd(const std::uint8_t* in, std::size_t n) {
  for (std::size_t k = n < 3 ? n : 3; k > 0; --k) {
    const std::uint8_t b = in[n - k];
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (length > k) return k;
  }
  return 0;
}

// Whether [0, n) is well-formed UTF-8 that no sequence runs past; sets
// *non_ascii when it holds a high byte (only meaningful when well-formed).
inline bool CheckUtf8(const std::uint8_t* in, std::size_t n, bool* non_ascii) {
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      const std::uint64_t high = Load64(in + i) & kHighBits;
      if (high == 0) {
        i += 8;
        continue;
      }
      i += static_cast<unsigned>(std::countr_zero(high)) >> 3;
    } else if (in[i] < 0x80) {
      ++i;
      continue;
    }
    *non_ascii = true;
    const std::size_t length = Utf8SequenceLength(in + i, n - i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace trelvane::detail::scalar
