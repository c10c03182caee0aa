// AVX-512 encode of a single-byte charset as UTF-8.
#include "scalar/encode.h"
#include "avx512/avx512.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {

TRELVANE_AVX512 std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                   const EncodeTable& table, EncodeCounts& counts) {
  if (n < 64) return scalar::Encode(in, n, out, table, counts);
  const HighTable lead_table = LoadHighTable(table.high_leads);
  const HighTable trail_table = LoadHighTable(table.high_trails);
  const __m512i twice_bit = _mm512_set1_epi8(0x40);
  // Byte j of the first (second) half goes to slots 2j and 2j + 1.
  alignas(64) std::uint8_t spread_low[64], spread_high[64];
  for (int j = 0; j < 32; ++j) {
    spread_low[2 * j] = static_cast<std::uint8_t>(j);
    spread_low[2 * j + 1] = static_cast<std::uint8_t>(64 + j);
    spread_high[2 * j] = static_cast<std::uint8_t>(32 + j);
    spread_high[2 * j + 1] = static_cast<std::uint8_t>(96 + j);
  }
  const __m512i spread_first = _mm512_load_si512(spread_low);
  const __m512i spread_second = _mm512_load_si512(spread_high);
  constexpr std::uint64_t kEvenSlots = 0x5555555555555555ULL;
  constexpr std::uint64_t kOddSlots = 0xAAAAAAAAAAAAAAAAULL;

  std::uint8_t* const start = out;
  std::int64_t counted = 0;
  std::int64_t pairs = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    PrefetchAhead(in + i);
    const __m512i v = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(v);
    const __mmask64 nonzero = _mm512_test_epi8_mask(v, v);
    if (high == 0 && nonzero == ~__mmask64{0}) {
      _mm512_storeu_si512(out, v);
      out += 64;
      continue;
    }
    const __m512i lead = LookupHigh(lead_table, v);
    const __m512i trail_flagged = LookupHigh(trail_table, v);
    const __mmask64 letters = _mm512_mask_test_epi8_mask(high, lead, lead);
    const __mmask64 twice = _mm512_mask_test_epi8_mask(high, trail_flagged, twice_bit);
    pairs += static_cast<std::int64_t>(_mm_popcnt_u64(letters));
    counted += static_cast<std::int64_t>(_mm_popcnt_u64(letters) + _mm_popcnt_u64(twice));

    const __m512i first = _mm512_mask_mov_epi8(v, high, lead);
    const __m512i trail = _mm512_andnot_si512(twice_bit, trail_flagged);
    const std::uint64_t keep_first = (nonzero & ~high) | letters;
    const std::uint64_t keep_second = letters;
    const __m512i slots_low = _mm512_permutex2var_epi8(first, spread_first, trail);
    const __m512i slots_high = _mm512_permutex2var_epi8(first, spread_second, trail);
    const __mmask64 keep_low = _pdep_u64(keep_first, kEvenSlots) | _pdep_u64(keep_second, kOddSlots);
    const __mmask64 keep_high =
        _pdep_u64(keep_first >> 32, kEvenSlots) | _pdep_u64(keep_second >> 32, kOddSlots);
    out = StoreCompressed(out, keep_low, slots_low);
    out = StoreCompressed(out, keep_high, slots_high);
  }
  counts.letters += counted;
  counts.pairs += pairs;
  out += scalar::Encode(in + i, n - i, out, table, counts);
  return static_cast<std::size_t>(out - start);
}

}  // namespace trelvane::detail::avx512

#endif
