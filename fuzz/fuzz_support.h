// Small pieces every fuzz target shares: taking parameters off the front of
// the input, a cheap generator for chunkings, and a failed check that stops
// the run with a readable message (libFuzzer then saves the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "support/hex.h"
#include "support/random.h"

namespace trelvane::fuzz {

/// Reads parameters from the front of the fuzz input; past its end every
/// read gives 0, so short inputs still run.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }

  /// Everything not taken yet.
  std::span<const std::uint8_t> Rest() const {
    return position_ < size_ ? std::span<const std::uint8_t>(data_ + position_, size_ - position_)
                             : std::span<const std::uint8_t>();
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

/// Deterministic per input, so a saved crash replays.
using Rng = testing::SplitMix64;

/// The next chunk length: mostly tiny (the look-ahead and byte order mark
/// edges), sometimes mid-sized, now and then larger than a kernel block.
/// `few` keeps the tiny ones rare, for inputs of hundreds of kilobytes.
inline std::size_t ChunkLength(Rng& rng, std::size_t left, bool few = false) {
  std::size_t length = 0;
  const std::size_t choice = few ? (rng.Below(16) == 0 ? 0 : 3) : rng.Below(4);
  switch (choice) {
    case 0:
    case 1:
      length = 1 + rng.Below(4);
      break;
    case 2:
      length = 1 + rng.Below(200);
      break;
    default:
      length = 1 + rng.Below(300000);
      break;
  }
  return length < left ? length : left;
}

inline std::string Hex(std::span<const std::uint8_t> bytes, std::size_t limit = 64) {
  return testing::HexText(bytes, limit);
}
inline std::string Hex(std::string_view text, std::size_t limit = 64) {
  return testing::HexText(text, limit);
}

/// A broken invariant: say which, then abort so that the input is kept.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "\nINVARIANT BROKEN: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace trelvane::fuzz

/// Checks an invariant; the message is only built when it is broken.
#define FUZZ_CHECK(condition, message)                                                    \
  do {                                                                                    \
    if (!(condition)) ::trelvane::fuzz::Fail(std::string(#condition) + ": " + (message)); \
  } while (0)
