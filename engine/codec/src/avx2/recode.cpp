// AVX2 recode between two single-byte charsets.
#include "avx2/avx2.h"
#include "scalar/recode.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

TRELVANE_AVX2 std::int64_t Recode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                  const RecodeTable& table, std::int64_t* high_count) {
  if (n < 32) return scalar::Recode(in, n, out, table, high_count);
  const NibbleTable map = MakeNibbleTable(table.map.data() + 128);
  const NibbleTable counts = MakeNibbleTable(table.counts.data() + 128);
  std::int64_t count = 0;
  std::int64_t highs = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = Load(in + i);
    std::uint32_t high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    const int high_bytes = _mm_popcnt_u32(high);
    highs += high_bytes;
    if (high_bytes >= 6) {
      Store(out + i, _mm256_blendv_epi8(v, LookupHigh(map, v), v));
      const __m256i letters = _mm256_cmpgt_epi8(LookupHigh(counts, v), _mm256_setzero_si256());
      count += _mm_popcnt_u32(static_cast<std::uint32_t>(_mm256_movemask_epi8(letters)));
      continue;
    }
    Store(out + i, v);
    for (; high != 0; high = _blsr_u32(high)) {
      const std::size_t k = i + _tzcnt_u32(high);
      out[k] = table.map[in[k]];
      count += table.counts[in[k]];
    }
  }
  *high_count += highs;
  return count + scalar::Recode(in + i, n - i, out + i, table, high_count);
}

}  // namespace trelvane::detail::avx2

#endif
