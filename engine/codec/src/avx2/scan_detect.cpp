// AVX2 detection scan.
#include "scalar/scan_detect.h"
#include "avx2/avx2.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

namespace {

// Below this many high bytes in a 32-byte block, the byte-by-byte loop
// beats the vector lookups of detection.
constexpr int kFewHighBytes = 4;

// Which bit of a byte's lookup says it is a letter of single-byte charset
// r (index r - 1). The bits sit so that three masks split them into byte
// counters: bits 0 and 4 count in the low and high nibble, bits 1 and 5
// twice over in bits 1..3 and 5..7, bit 2 four times over; none of them
// carries into the next within kBlocksPerFlush blocks.
constexpr int kBitOfRow[5] = {0, 4, 1, 5, 2};
constexpr int kBlocksPerFlush = 7;

// The sums of the byte counters of v, in four 64-bit lanes.
TRELVANE_AVX2 inline __m256i SumBytes(__m256i v) { return _mm256_sad_epu8(v, _mm256_setzero_si256()); }

TRELVANE_AVX2 inline std::int64_t SumLanes(__m256i v) {
  const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return _mm_cvtsi128_si64(half) + _mm_extract_epi64(half, 1);
}

}  // namespace

// A block with a few high bytes goes to the histogram byte by byte; a
// denser one is looked up as a whole and tallied in byte counters, which
// are summed every kBlocksPerFlush such blocks.
TRELVANE_AVX2 void ScanDetect(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                              DetectTally& tally) {
  if (n < 33) return scalar::ScanDetect(in, n, previous, tally);
  // Per high byte value: bit kBitOfRow[r - 1] set when it is a letter of
  // single-byte charset r.
  std::uint8_t rows_of_byte[128] = {};
  for (int row = kCp775; row <= kIso8859_4; ++row)
    for (int column = 0; column < kLetterCount; ++column)
      rows_of_byte[LetterCode(row, column) - 0x80] |= static_cast<std::uint8_t>(1 << kBitOfRow[row - 1]);
  const NibbleTable membership = MakeNibbleTable(rows_of_byte);
  // A trail byte 0x80..0xBF as a bit map over its two nibbles: by low nibble,
  // bit 4 * lead + (high nibble - 8) set when it ends a letter after lead
  // (0: 0xC4, 1: 0xC5); by high nibble, the bits of that nibble under both
  // leads, none outside 8..B.
  alignas(16) std::uint8_t by_low[16] = {};
  alignas(16) std::uint8_t by_high[16] = {};
  for (int high = 0; high < 4; ++high) {
    by_high[8 + high] = static_cast<std::uint8_t>(0x11 << high);
    for (int low = 0; low < 16; ++low)
      for (int lead = 0; lead < 2; ++lead)
        if (kTrailColumn[lead][0x80 + 16 * high + low] >= 0)
          by_low[low] |= static_cast<std::uint8_t>(1 << (4 * lead + high));
  }
  const __m256i trail_low =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(by_low)));
  const __m256i trail_high =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(by_high)));
  const __m256i nibble = Splat(0x0F);
  const __m256i lead0 = Splat(kUtf8Lead0);
  const __m256i lead1 = Splat(kUtf8Lead1);
  const __m256i lead1_bits = Splat(0xF0);
  const __m256i one = Splat(1);

  // The pair that ends at in[0] began in the previous chunk.
  std::int64_t pairs = IsLetterPair(previous, in[0]) ? 1 : 0;
  std::int64_t letters[6] = {};
  std::int64_t* const histogram = tally.histogram;
  std::size_t i = 0;
  // Per row, and for the pairs, the sums so far in four 64-bit lanes.
  __m256i sums[6] = {};
  __m256i low_rows = _mm256_setzero_si256();  // rows at bits 0 and 4
  __m256i mid_rows = _mm256_setzero_si256();  // rows at bits 1 and 5
  __m256i last_row = _mm256_setzero_si256();  // the row at bit 2
  __m256i pair_count = _mm256_setzero_si256();
  // Rows 1..5 sit at bits 0, 4, 1, 5, 2; those at bits 1 and 2 are summed
  // twice and four times over.
  auto flush = [&]() TRELVANE_AVX2 {
    sums[0] = _mm256_add_epi64(sums[0], SumBytes(_mm256_and_si256(low_rows, nibble)));
    sums[1] = _mm256_add_epi64(sums[1], SumBytes(_mm256_and_si256(_mm256_srli_epi16(low_rows, 4), nibble)));
    sums[2] = _mm256_add_epi64(sums[2], SumBytes(_mm256_and_si256(mid_rows, nibble)));
    sums[3] =
        _mm256_add_epi64(sums[3], SumBytes(_mm256_and_si256(_mm256_srli_epi16(mid_rows, 5), Splat(0x07))));
    sums[4] = _mm256_add_epi64(sums[4], SumBytes(last_row));
    sums[5] = _mm256_add_epi64(sums[5], SumBytes(pair_count));
    low_rows = mid_rows = last_row = pair_count = _mm256_setzero_si256();
  };
  int counted = 0;  // blocks in the byte counters
  for (; i + 33 <= n; i += 32) {
    const __m256i b0 = Load(in + i);
    std::uint32_t high = Mask(b0);
    if (high == 0) continue;
    if (_mm_popcnt_u32(high) <= kFewHighBytes) {  // sparse text: byte by byte is cheaper
      for (; high != 0; high = _blsr_u32(high)) {
        const std::size_t k = i + _tzcnt_u32(high);
        ++histogram[in[k]];
        pairs += IsLetterPair(in[k], in[k + 1]);
      }
      continue;
    }
    const __m256i rows = LookupHigh(membership, b0);
    low_rows = _mm256_add_epi8(low_rows, _mm256_and_si256(rows, Splat(0x11)));
    mid_rows = _mm256_add_epi8(mid_rows, _mm256_and_si256(rows, Splat(0x22)));
    last_row = _mm256_add_epi8(last_row, _mm256_and_si256(rows, Splat(0x04)));
    const __m256i b1 = Load(in + i + 1);
    const __m256i trail =
        _mm256_and_si256(_mm256_shuffle_epi8(trail_low, _mm256_and_si256(b1, nibble)),
                         _mm256_shuffle_epi8(trail_high, _mm256_and_si256(_mm256_srli_epi16(b1, 4), nibble)));
    const __m256i lead = _mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi8(b0, lead0), nibble),
                                         _mm256_and_si256(_mm256_cmpeq_epi8(b0, lead1), lead1_bits));
    pair_count = _mm256_add_epi8(pair_count, _mm256_min_epu8(_mm256_and_si256(trail, lead), one));
    if (++counted == kBlocksPerFlush) {
      flush();
      counted = 0;
    }
  }
  flush();
  constexpr int kWeightShift[5] = {0, 0, 1, 0, 2};
  for (int r = 0; r < 5; ++r) letters[kCp775 + r] += SumLanes(sums[r]) >> kWeightShift[r];
  pairs += SumLanes(sums[5]);
  for (int row = kCp775; row <= kIso8859_4; ++row) tally.letters[row] += letters[row];
  tally.utf8_pairs += pairs;
  // The pair ending at in[i] was counted above.
  scalar::ScanDetect(in + i, n - i, 0, tally);
}

}  // namespace trelvane::detail::avx2

#endif
