// The plain detection scan: the histogram of the high bytes and the UTF-8
// letter pairs.
#pragma once

#include <bit>

#include "kernels.h"
#include "scalar/words.h"

namespace trelvane::detail::scalar {

inline void ScanDetect(const std::uint8_t* in, std::size_t n, std::uint8_t previous, DetectTally& tally) {
  if (n == 0) return;
  std::int64_t* const histogram = tally.histogram;
  std::int64_t pairs = IsLetterPair(previous, in[0]) ? 1 : 0;
  auto count_byte = [&](std::size_t k) {
    const std::uint8_t b = in[k];
    ++histogram[b];
    if (k + 1 < n && IsLetterPair(b, in[k + 1])) ++pairs;
  };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    for (std::uint64_t high = Load64(in + i) & kHighBits; high != 0; high &= high - 1)
      count_byte(i + (static_cast<unsigned>(std::countr_zero(high)) >> 3));
  }
  for (; i < n; ++i)
    if (in[i] >= 0x80) count_byte(i);
  tally.utf8_pairs += pairs;
}

}  // namespace trelvane::detail::scalar
