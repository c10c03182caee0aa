// Whether a text is well-formed UTF-8, fed in chunks of any size; the
// report's hint that the charset used is likely the wrong one rests on it.
#pragma once

#include <cstdint>
#include <span>

namespace trelvane {

class Utf8Check {
 public:
  void Feed(std::span<const std::uint8_t> chunk);

  /// Well-formed so far (shortest forms, no surrogates, at most U+10FFFF);
  /// a sequence cut short by the end makes it false.
  bool valid() const { return valid_ && need_ == 0; }
  /// A byte fed so far belongs to no well-formed sequence (unlike !valid(),
  /// false while the input so far only ends inside a sequence).
  bool ill_formed() const { return !valid_; }
  /// Holds a whole character other than ASCII (one cut short by the end
  /// does not count).
  bool non_ascii() const { return non_ascii_; }

 private:
  void Step(std::uint8_t b);

  bool valid_ = true;
  bool non_ascii_ = false;
  unsigned need_ = 0;  // continuation bytes still to come
  // Range of the next continuation byte (narrower after E0, ED, F0, F4).
  std::uint8_t lower_ = 0x80;
  std::uint8_t upper_ = 0xBF;
};

}  // namespace trelvane
