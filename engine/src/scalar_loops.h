// The plain loops: one table lookup per byte that needs work, and runs of
// plain ASCII moved eight bytes at a time. They are the portable kernels and
// finish the tails of the vector kernels.
#pragma once

#include <bit>
#include <cstring>

#include "kernels.h"

namespace trelvane::detail::scalar {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

inline void Store64(std::uint8_t* p, std::uint64_t word) { std::memcpy(p, &word, 8); }

// True when all eight bytes lie in 0x01..0x7F: the bytes every path copies as they are.
inline bool IsPlainAscii(std::uint64_t word) {
  return ((word | ((word - kLowBits) & ~word)) & kHighBits) == 0;
}

inline std::int64_t Recode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                    const RecodeTable& table) {
  std::int64_t count = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const std::uint64_t word = Load64(in + i);
    Store64(out + i, word);
    for (std::uint64_t high = word & kHighBits; high != 0; high &= high - 1) {
      const std::size_t k = i + (static_cast<unsigned>(std::countr_zero(high)) >> 3);
      out[k] = table.map[in[k]];
      count += table.counts[in[k]];
    }
  }
  for (; i < n; ++i) {
    out[i] = table.map[in[i]];
    count += table.counts[in[i]];
  }
  return count;
}

inline std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                   const EncodeTable& table, std::int64_t* count) {
  std::uint8_t* const start = out;
  std::int64_t counted = 0;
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
    for (; i < end; ++i) {
      const EncodeEntry& entry = table[in[i]];
      out[0] = entry.bytes[0];
      out[1] = entry.bytes[1];
      out += entry.length;
      counted += entry.count;
    }
  }
  *count += counted;
  return static_cast<std::size_t>(out - start);
}

inline std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                   const DecodeTable& table, std::int64_t* count) {
  std::uint8_t* const start = out;
  std::int64_t counted = 0;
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
    for (; i < end; ++i) {
      const std::uint8_t b0 = in[i];
      if (b0 < 0x80) {
        *out = b0;
        out += b0 != 0;
      } else if (b0 == kUtf8Lead0 || b0 == kUtf8Lead1) {
        const std::uint8_t code = table.letter[b0 - kUtf8Lead0][in[i + 1]];
        if (code != 0) {
          *out++ = code;
          ++counted;
        }
      } else if (b0 == 0xE2) {
        // U+2010..U+2015: hyphen, non-breaking hyphen, figure dash, en dash, em dash, bar
        const std::uint8_t b2 = in[i + 2];
        if (in[i + 1] == 0x80 && b2 >= 0x90 && b2 <= 0x95) *out++ = '-';
      } else if (b0 == 0xEF) {
        // U+FE58 small em dash, U+FE63 small hyphen-minus, U+FF0D fullwidth hyphen-minus
        const std::uint8_t b1 = in[i + 1];
        const std::uint8_t b2 = in[i + 2];
        if ((b1 == 0xB9 && (b2 == 0x98 || b2 == 0xA3)) || (b1 == 0xBC && b2 == 0x8D)) *out++ = '-';
      }
      // Every other high byte, continuation bytes included, produces nothing.
    }
  }
  *count += counted;
  return static_cast<std::size_t>(out - start);
}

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
