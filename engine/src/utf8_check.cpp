#include "trelvane/utf8_check.h"

#include <bit>

#include "scalar_loops.h"

namespace trelvane {
namespace {

using detail::scalar::kHighBits;
using detail::scalar::Load64;

bool IsContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

void Utf8Check::Feed(std::span<const std::uint8_t> chunk) {
  const std::uint8_t* in = chunk.data();
  const std::size_t n = chunk.size();
  std::size_t i = 0;
  while (i < n && valid_) {
    if (need_ == 0) {
      // Runs of ASCII eight bytes at a time, up to the first high byte.
      if (i + 8 <= n) {
        const std::uint64_t high = Load64(in + i) & kHighBits;
        if (high == 0) {
          i += 8;
          continue;
        }
        i += static_cast<unsigned>(std::countr_zero(high)) >> 3;
      }
      // Whole characters of two bytes (the letters) and of three bytes
      // without a narrower second byte (dashes, quotes) in one step.
      const std::uint8_t lead = in[i];
      if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && IsContinuation(in[i + 1])) {
        non_ascii_ = true;
        i += 2;
        continue;
      }
      if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && i + 2 < n && IsContinuation(in[i + 1]) &&
          IsContinuation(in[i + 2])) {
        non_ascii_ = true;
        i += 3;
        continue;
      }
    }
    const std::uint8_t b = in[i++];
    if (need_ > 0) {
      if (b < lower_ || b > upper_) {
        valid_ = false;
        break;
      }
      --need_;
      lower_ = 0x80;
      upper_ = 0xBF;
      continue;
    }
    if (b < 0x80) continue;
    non_ascii_ = true;
    if (b >= 0xC2 && b <= 0xDF) {
      need_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need_ = 2;
      if (b == 0xE0) lower_ = 0xA0;  // no overlong forms
      if (b == 0xED) upper_ = 0x9F;  // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
      need_ = 3;
      if (b == 0xF0) lower_ = 0x90;
      if (b == 0xF4) upper_ = 0x8F;  // at most U+10FFFF
    } else {
      valid_ = false;
    }
  }
}

}  // namespace trelvane
