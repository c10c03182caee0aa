// The plain copy that drops NUL bytes.
#pragma once

#include <cstddef>

#include "scalar/words.h"

namespace trelvane::detail::scalar {

inline std::size_t DropNul(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::uint8_t* const start = out;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t word = Load64(in + i);
    Store64(out, word);
    if (((word - kLowBits) & ~word & kHighBits) == 0) {
      out += 8;
      continue;
    }
    for (std::size_t k = i; k < i + 8; ++k) {
      *out = in[k];
      out += in[k] != 0;
    }
  }
  for (; i < n; ++i) {
    *out = in[i];
    out += in[i] != 0;
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace trelvane::detail::scalar
