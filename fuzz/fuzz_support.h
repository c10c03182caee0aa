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

/// SplitMix64: deterministic per input, so a saved crash replays.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  /// 0..bound-1; bound > 0.
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

 private:
  std::uint64_t state_;
};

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
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    if (i > 0) text += ' ';
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  if (bytes.size() > limit) text += " ...";
  return text;
}

inline std::string Hex(std::string_view text, std::size_t limit = 64) {
  return Hex(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                           text.size()),
             limit);
}

/// A broken invariant: say which, then abort so that the input is kept.
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "\nINVARIANT BROKEN: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace trelvane::fuzz

/// Checks an invariant; the message is only built when it is broken.
#define FUZZ_CHECK(condition, message)                                        \
  do {                                                                        \
    if (!(condition)) ::trelvane::fuzz::Fail(std::string(#condition) + ": " + (message)); \
  } while (0)
