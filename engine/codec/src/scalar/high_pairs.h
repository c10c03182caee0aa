// The plain loop behind careful detection's pair count: each byte pair that
// holds a high byte, as its key.
#pragma once

#include <bit>

#include "kernels.h"
#include "scalar/words.h"

namespace trelvane::detail::scalar {

inline std::size_t HighPairs(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                             std::uint16_t* keys) {
  std::uint16_t* out = keys;
  auto add = [&](std::size_t k) {
    const std::uint8_t before = k > 0 ? in[k - 1] : previous;
    *out++ = static_cast<std::uint16_t>(before << 8 | in[k]);
  };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t high = Load64(in + i) & kHighBits;
    const std::uint8_t before = i > 0 ? in[i - 1] : previous;
    // Bit 7 of byte k: byte k or the byte before it is high.
    for (std::uint64_t pairs = high | high << 8 | (before & 0x80); pairs != 0; pairs &= pairs - 1)
      add(i + (static_cast<unsigned>(std::countr_zero(pairs)) >> 3));
  }
  for (; i < n; ++i)
    if (((i > 0 ? in[i - 1] : previous) | in[i]) >= 0x80) add(i);
  return static_cast<std::size_t>(out - keys);
}

}  // namespace trelvane::detail::scalar
