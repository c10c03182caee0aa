// AVX2 detection scan.
#include "scalar/scan_detect.h"
#include "avx2/avx2.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

namespace {

// Below this many bytes needing work in a 32-byte block, the byte-by-byte
// loop beats the eight-shuffle lookups of detection.
constexpr int kFewHighBytes = 6;

}  // namespace

TRELVANE_AVX2 void ScanDetect(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                              DetectTally& tally) {
  if (n < 33) return scalar::ScanDetect(in, n, previous, tally);
  // Per high byte value: bit r - 1 set when it is a letter of single-byte charset r.
  std::uint8_t rows_of_byte[128] = {};
  for (int row = kCp775; row <= kIso8859_4; ++row)
    for (int column = 0; column < kLetterCount; ++column)
      rows_of_byte[LetterCode(row, column) - 0x80] |= static_cast<std::uint8_t>(1 << (row - 1));
  const NibbleTable membership = MakeNibbleTable(rows_of_byte);
  // Bit 0: a letter trail after 0xC4; bit 1: after 0xC5; by trail byte.
  std::uint8_t trail_bits[128] = {};
  for (int k = 0; k < 128; ++k)
    for (int lead = 0; lead < 2; ++lead)
      if (kTrailColumn[lead][0x80 + k] >= 0) trail_bits[k] |= static_cast<std::uint8_t>(1 << lead);
  const NibbleTable trails = MakeNibbleTable(trail_bits);

  // The pair that ends at in[0] began in the previous chunk.
  std::int64_t pairs = IsLetterPair(previous, in[0]) ? 1 : 0;
  std::int64_t letters[6] = {};
  std::size_t i = 0;
  for (; i + 33 <= n; i += 32) {
    const __m256i b0 = Load(in + i);
    std::uint32_t high = Mask(b0);
    if (high == 0) continue;
    if (_mm_popcnt_u32(high) <= kFewHighBytes) {  // sparse text: byte by byte is cheaper
      for (; high != 0; high = _blsr_u32(high)) {
        const std::size_t k = i + _tzcnt_u32(high);
        ++tally.histogram[in[k]];
        pairs += IsLetterPair(in[k], in[k + 1]);
      }
      continue;
    }
    const __m256i rows = LookupHigh(membership, b0);
    for (int row = kCp775; row <= kIso8859_4; ++row) {
      const __m256i bit = Splat(1 << (row - 1));
      letters[row] += _mm_popcnt_u32(Mask(_mm256_cmpeq_epi8(_mm256_and_si256(rows, bit), bit)));
    }
    const __m256i trail_kind = LookupHigh(trails, Load(in + i + 1));
    const __m256i after0 = _mm256_cmpeq_epi8(_mm256_and_si256(trail_kind, Splat(1)), Splat(1));
    const __m256i after1 = _mm256_cmpeq_epi8(_mm256_and_si256(trail_kind, Splat(2)), Splat(2));
    pairs += _mm_popcnt_u32(
        Mask(_mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi8(b0, Splat(kUtf8Lead0)), after0),
                             _mm256_and_si256(_mm256_cmpeq_epi8(b0, Splat(kUtf8Lead1)), after1))));
  }
  for (int row = kCp775; row <= kIso8859_4; ++row) tally.letters[row] += letters[row];
  tally.utf8_pairs += pairs;
  // The pair ending at in[i] was counted above.
  scalar::ScanDetect(in + i, n - i, 0, tally);
}

}  // namespace trelvane::detail::avx2

#endif
