// The plain recode between two single-byte charsets, and where the first
// character it changes beyond the letters lies.
#pragma once

#include <bit>

#include "kernels.h"
#include "scalar/words.h"

namespace trelvane::detail::scalar {

inline std::int64_t Recode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const RecodeTable& table,
                           std::int64_t* high_count) {
  std::int64_t count = 0;
  std::int64_t highs = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t word = Load64(in + i);
    Store64(out + i, word);
    for (std::uint64_t high = word & kHighBits; high != 0; high &= high - 1) {
      const std::size_t k = i + (static_cast<unsigned>(std::countr_zero(high)) >> 3);
      out[k] = table.map[in[k]];
      count += table.counts[in[k]];
      ++highs;
    }
  }
  for (; i < n; ++i) {
    out[i] = table.map[in[i]];
    count += table.counts[in[i]];
    highs += in[i] >> 7;
  }
  *high_count += highs;
  return count;
}

// Where the first character that a recode changes beyond the letters lies: a
// high byte that is no letter of the input charset (the counts come from the
// kernels; this runs only for the first block that changes one).
inline std::size_t FirstRecodeChange(const std::uint8_t* in, std::size_t n, const RecodeTable& table) {
  std::size_t i = 0;
  while (i < n && (in[i] < 0x80 || table.counts[in[i]] != 0)) ++i;
  return i;
}

}  // namespace trelvane::detail::scalar
