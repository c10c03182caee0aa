// The plain loops: one table lookup per byte that needs work, and runs of
// plain ASCII moved eight bytes at a time. They are the portable kernels and
// finish the tails of the vector kernels; one header per operation, and
// this one holds the eight-byte words they all work on.
#pragma once

#include <cstdint>
#include <cstring>

namespace trelvane::detail::scalar {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::uint64_t kLowBits = 0x0101010101010101ULL;

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

inline void Store64(std::uint8_t* p, std::uint64_t word) { std::memcpy(p, &word, 8); }

// Bit 7 of each byte that is a NUL or a high byte, exact up to the first
// such byte (a byte after a NUL may be marked too).
inline std::uint64_t SpecialBytes(std::uint64_t word) {
  return (word | ((word - kLowBits) & ~word)) & kHighBits;
}

// True when all eight bytes lie in 0x01..0x7F: the bytes every path copies as they are.
inline bool IsPlainAscii(std::uint64_t word) { return SpecialBytes(word) == 0; }

}  // namespace trelvane::detail::scalar
