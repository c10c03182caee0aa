// AVX2 encode of a single-byte charset as UTF-8.
#include "avx2/avx2.h"
#include "scalar/encode.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

TRELVANE_AVX2 std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                 const EncodeTable& table, EncodeCounts& counts) {
  if (n < 32) return scalar::Encode(in, n, out, table, counts);
  const NibbleTable lead_table = MakeNibbleTable(table.high_leads);
  const NibbleTable trail_table = MakeNibbleTable(table.high_trails);

  std::uint8_t* const start = out;
  std::int64_t counted = 0;
  std::int64_t pairs = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = Load(in + i);
    const std::uint32_t plain = PlainAsciiMask(v);
    if (plain == ~0U) {
      Store(out, v);
      out += 32;
      continue;
    }
    const __m256i lead = LookupHigh(lead_table, v);
    const std::uint32_t letters = ~Mask(_mm256_cmpeq_epi8(lead, _mm256_setzero_si256()));
    const __m256i trail_flagged = LookupHigh(trail_table, v);
    pairs += _mm_popcnt_u32(letters);
    counted += _mm_popcnt_u32(letters) +
               _mm_popcnt_u32(Mask(_mm256_cmpeq_epi8(_mm256_and_si256(trail_flagged, Splat(0x40)), Splat(0x40))));
    const __m256i first = _mm256_blendv_epi8(v, lead, v);
    const __m256i trail = _mm256_andnot_si256(Splat(0x40), trail_flagged);
    const std::uint32_t kept_first = plain | letters;
    if (kept_first != ~0U) {
      // A NUL or a high byte written as nothing (a quote, a dash): each
      // byte's lead and trail go side by side, [f0 t0 f1 t1 ...], and the
      // kept ones are moved together.
      const __m256i low = _mm256_unpacklo_epi8(first, trail);   // bytes 0-7 | 16-23
      const __m256i high = _mm256_unpackhi_epi8(first, trail);  // bytes 8-15 | 24-31
      out = StoreKept(out, _mm256_permute2x128_si256(low, high, 0x20),
                      _pdep_u32(kept_first & 0xFFFF, 0x55555555) | _pdep_u32(letters & 0xFFFF, 0xAAAAAAAA));
      out = StoreKept(out, _mm256_permute2x128_si256(low, high, 0x31),
                      _pdep_u32(kept_first >> 16, 0x55555555) | _pdep_u32(letters >> 16, 0xAAAAAAAA));
      continue;
    }
    for (int half = 0; half < 2; ++half) {
      const __m128i first_half = half == 0 ? _mm256_castsi256_si128(first) : _mm256_extracti128_si256(first, 1);
      const __m128i trail_half = half == 0 ? _mm256_castsi256_si128(trail) : _mm256_extracti128_si256(trail, 1);
      const __m128i groups[2] = {_mm_unpacklo_epi64(first_half, trail_half),
                                 _mm_unpackhi_epi64(first_half, trail_half)};
      for (int g = 0; g < 2; ++g) {
        const std::uint32_t marked = (letters >> (16 * half + 8 * g)) & 0xFF;
        const __m128i spread = _mm_shuffle_epi8(
            groups[g], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpreadPairs[marked].data())));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), spread);
        out += 8 + _mm_popcnt_u32(marked);
      }
    }
  }
  counts.letters += counted;
  counts.pairs += pairs;
  out += scalar::Encode(in + i, n - i, out, table, counts);
  return static_cast<std::size_t>(out - start);
}

}  // namespace trelvane::detail::avx2

#endif
