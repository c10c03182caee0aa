// Guessing the charset of a Lithuanian text: a byte order mark decides at
// once; otherwise each charset scores how many letters the bytes would make
// in it, and the highest score wins (the lower index on a tie).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "trelvane/charsets.h"
#include "trelvane/detect_tally.h"

namespace trelvane {

/// Working storage of a detection: one counter per byte value. The
/// byte-at-a-time loop counts the high bytes (0x80 up) in it, as no score
/// depends on the others; vector loops count letters directly and leave it 0.
using ByteHistogram = std::array<std::int64_t, 256>;

/// One score per CharsetIndex 0..7.
using CharsetScores = std::array<std::int64_t, kCharsetCount>;

/// Detects the charset of a whole buffer; never returns -1. Overwrites both
/// arrays, except when a byte order mark decides (then neither is touched).
CharsetIndex DetectCharset(std::span<const std::uint8_t> buffer, ByteHistogram& histogram,
                           CharsetScores& scores);

/// The same detection over input that arrives in chunks of any size: feeding
/// the bytes of a buffer in any chunking gives DetectCharset's answer and
/// scores. Holds its own histogram; memory does not grow with the input.
class CharsetDetector {
 public:
  CharsetDetector() { Reset(); }

  void Reset();
  void Feed(std::span<const std::uint8_t> chunk);

  /// The answer for everything fed since the last Reset. When a byte order
  /// mark decides, scores() are all zero.
  CharsetIndex Finish();

  const CharsetScores& scores() const { return scores_; }
  std::uint64_t size() const { return size_; }

 private:
  ByteHistogram histogram_;
  CharsetScores scores_;
  detail::DetectTally tally_;
  std::uint64_t size_ = 0;
  std::array<std::uint8_t, 3> head_{};  // the first bytes, for the byte order mark
  std::uint8_t last_ = 0;               // the byte before the next chunk
};

}  // namespace trelvane
