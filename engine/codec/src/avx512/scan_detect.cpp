// AVX-512 detection scan.
#include "scalar/scan_detect.h"
#include "avx512/avx512.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {

TRELVANE_AVX512 void ScanDetect(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                                DetectTally& tally) {
  if (n < 65) return scalar::ScanDetect(in, n, previous, tally);
  // Per high byte value: bit r - 1 set when it is a letter of single-byte charset r.
  std::uint8_t rows_of_byte[128] = {};
  for (int row = kCp775; row <= kIso8859_4; ++row)
    for (int column = 0; column < kLetterCount; ++column)
      rows_of_byte[LetterCode(row, column) - 0x80] |= static_cast<std::uint8_t>(1 << (row - 1));
  const HighTable membership = LoadHighTable(rows_of_byte);
  // Bit 0: a letter trail after 0xC4; bit 1: after 0xC5; by trail byte 0x80..0xBF.
  alignas(64) std::uint8_t trail_bits[64] = {};
  for (int k = 0; k < 64; ++k)
    for (int lead = 0; lead < 2; ++lead)
      if (kTrailColumn[lead][0x80 + k] >= 0) trail_bits[k] |= static_cast<std::uint8_t>(1 << lead);
  const __m512i trail_table = _mm512_load_si512(trail_bits);
  const __m512i lead0 = _mm512_set1_epi8(static_cast<char>(kUtf8Lead0));
  const __m512i lead1 = _mm512_set1_epi8(static_cast<char>(kUtf8Lead1));
  const __m512i top_two = _mm512_set1_epi8(static_cast<char>(0xC0));
  const __m512i continuation = _mm512_set1_epi8(static_cast<char>(0x80));

  // The pair that ends at in[0] began in the previous chunk.
  std::int64_t pairs = IsLetterPair(previous, in[0]) ? 1 : 0;
  std::int64_t letters[6] = {};
  std::size_t i = 0;
  for (; i + 65 <= n; i += 64) {
    const __m512i b0 = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(b0);
    if (high == 0) continue;
    const __m512i rows = LookupHigh(membership, b0);
    for (int row = kCp775; row <= kIso8859_4; ++row)
      letters[row] += static_cast<std::int64_t>(_mm_popcnt_u64(
          _mm512_mask_test_epi8_mask(high, rows, _mm512_set1_epi8(static_cast<char>(1 << (row - 1))))));

    const __m512i b1 = _mm512_loadu_si512(in + i + 1);
    const __mmask64 trail_ok = _mm512_cmpeq_epi8_mask(_mm512_and_si512(b1, top_two), continuation);
    const __m512i trail_kind = _mm512_permutexvar_epi8(b1, trail_table);
    const __mmask64 after0 = _mm512_mask_test_epi8_mask(trail_ok, trail_kind, _mm512_set1_epi8(1));
    const __mmask64 after1 = _mm512_mask_test_epi8_mask(trail_ok, trail_kind, _mm512_set1_epi8(2));
    pairs += static_cast<std::int64_t>(_mm_popcnt_u64((_mm512_cmpeq_epi8_mask(b0, lead0) & after0) |
                                                      (_mm512_cmpeq_epi8_mask(b0, lead1) & after1)));
  }
  for (int row = kCp775; row <= kIso8859_4; ++row) tally.letters[row] += letters[row];
  tally.utf8_pairs += pairs;
  // The pair ending at in[i] was counted above.
  scalar::ScanDetect(in + i, n - i, 0, tally);
}

}  // namespace trelvane::detail::avx512

#endif
