// Careful detection, an opt-in alternative to DetectCharset for short files:
// a byte order mark decides as there; a text without bytes of 0x80 and above
// is ASCII; valid UTF-8 is UTF-8; otherwise each single-byte charset scores
// how Lithuanian the text reads in it, by a letter-pair model of Lithuanian,
// and the highest score wins (the lower index on a tie).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "trelvane/charsets.h"
#include "trelvane/detect.h"

namespace trelvane {

/// What decided a careful detection.
enum class CarefulReason {
  kByteOrderMark,  // EF BB BF at the start: UTF-8 BOM
  kNoHighByte,     // every byte below 0x80: ASCII
  kUtf8,           // valid UTF-8 with a character beyond ASCII: UTF-8
  kNoLetter,       // no byte is a letter of any single-byte charset: ASCII
  kLetterPairs,    // the single-byte charset whose reading scores best
};

struct CarefulDetection {
  CharsetIndex charset = kAscii;
  CarefulReason reason = CarefulReason::kNoHighByte;
  /// For the single-byte charsets 1..5: the sum, over every pair of adjacent
  /// bytes that holds a byte of 0x80 or above, of 8 * log2 of the pair's
  /// likelihood in Lithuanian text as read in that charset (the first byte
  /// follows a line break), plus 80 for every byte that is one of the 18
  /// letters in that charset. Higher is more Lithuanian; the others stay 0.
  /// Filled when the reason is kNoLetter or kLetterPairs.
  CharsetScores scores{};
};

/// Careful detection over input that arrives in chunks of any size; every
/// chunking of the same bytes gives the same result. One linear pass that
/// counts the byte pairs around bytes of 0x80 and above, then a score per
/// distinct pair.
class CarefulDetector {
 public:
  CarefulDetector();
  ~CarefulDetector();
  CarefulDetector(CarefulDetector&&) noexcept;
  CarefulDetector& operator=(CarefulDetector&&) noexcept;

  void Reset();
  void Feed(std::span<const std::uint8_t> chunk);
  /// The result for everything fed since the last Reset.
  CarefulDetection Finish() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// Careful detection of a whole buffer.
CarefulDetection DetectCharsetCarefully(std::span<const std::uint8_t> buffer);

}  // namespace trelvane
