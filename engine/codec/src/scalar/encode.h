// The plain encode of a single-byte charset as UTF-8, and where the first
// character it loses lies.
#pragma once

#include "kernels.h"
#include "scalar/words.h"

namespace trelvane::detail::scalar {

inline std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const EncodeTable& table,
                          EncodeCounts& counts) {
  std::uint8_t* const start = out;
  std::int64_t counted = 0;
  std::int64_t pairs = 0;
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n) {
      const std::uint64_t word = Load64(in + i);
      if (IsPlainAscii(word)) {
        Store64(out, word);
        out += 8;
        i += 8;
        continue;
      }
    }
    const std::size_t end = i + 8 < n ? i + 8 : n;
    unsigned tally = 0;  // at most 8 bytes: no field overflows into the next
    for (; i < end; ++i) {
      const EncodeEntry& entry = table[in[i]];
      out[0] = entry.bytes[0];
      out[1] = entry.bytes[1];
      out += entry.length;
      tally += entry.tally;
    }
    counted += tally & EncodeEntry::kCountMask;
    pairs += tally >> EncodeEntry::kPairShift;
  }
  counts.letters += counted;
  counts.pairs += pairs;
  return static_cast<std::size_t>(out - start);
}

// Where the first character that an encode loses lies (the counts come from
// the kernels; this runs only for the first block that loses one): a byte
// written as nothing, or (`first_pass`: the input charset is not
// Windows-1257) a byte that only the second pass takes for a letter.
inline std::size_t FirstEncodeLoss(const std::uint8_t* in, std::size_t n, const EncodeTable& table,
                                   bool first_pass) {
  std::size_t i = 0;
  for (; i < n; ++i) {
    const EncodeEntry& entry = table[in[i]];
    if (entry.length == 0 || (first_pass && entry.length == 2 && entry.count() == 1)) break;
  }
  return i;
}

}  // namespace trelvane::detail::scalar
