// What a detection scan gathers. The codec's kernels fill it (they hold the
// vector loops that find letters); detection turns it into scores and a vote.
// Careful detection's pair keys come from the same kernels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace trelvane::detail {

/// Byte-at-a-time loops count high bytes in the histogram; vector loops
/// count each single-byte charset's letters directly. A charset's score is
/// the sum of both.
struct DetectTally {
  std::int64_t* histogram = nullptr;  // 256 counters
  std::int64_t letters[6] = {};       // by single-byte CharsetIndex
  std::int64_t utf8_pairs = 0;
};

/// Tallies the single-byte letters of `in` and the UTF-8 letter pairs that
/// end there, `previous` being the byte before in[0] (0 at the start), with
/// the active kernels.
void ScanDetect(std::span<const std::uint8_t> in, std::uint8_t previous, DetectTally& tally);

/// Room HighPairs needs past one key per byte of its input.
inline constexpr std::size_t kHighPairSlack = 32;

/// The byte pairs of `in` that hold a byte of 0x80 or above, as keys (the
/// byte before << 8 | the byte), one per position in order, `previous` being
/// the byte before in[0]; `keys` has room for in.size() + kHighPairSlack.
/// Returns how many were written. With the active kernels.
std::size_t HighPairs(std::span<const std::uint8_t> in, std::uint8_t previous, std::uint16_t* keys);

}  // namespace trelvane::detail
