// What a detection scan gathers. The codec's kernels fill it (they hold the
// vector loops that find letters); detection turns it into scores and a vote.
#pragma once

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

}  // namespace trelvane::detail
