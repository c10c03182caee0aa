// AVX-512 recode between two single-byte charsets.
#include "scalar/recode.h"
#include "avx512/avx512.h"

#include <cstring>

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {

TRELVANE_AVX512 std::int64_t Recode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                    const RecodeTable& table, std::int64_t* high_count) {
  if (n < 64) return scalar::Recode(in, n, out, table, high_count);
  std::uint8_t map[128], counts[128];
  std::memcpy(map, table.map.data() + 128, 128);
  std::memcpy(counts, table.counts.data() + 128, 128);
  const HighTable map_table = LoadHighTable(map);
  const HighTable count_table = LoadHighTable(counts);

  std::int64_t count = 0;
  std::int64_t highs = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    PrefetchAhead(in + i);
    const __m512i v = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(v);
    if (high == 0) {
      _mm512_storeu_si512(out + i, v);
      continue;
    }
    highs += static_cast<std::int64_t>(_mm_popcnt_u64(high));
    _mm512_storeu_si512(out + i, _mm512_mask_mov_epi8(v, high, LookupHigh(map_table, v)));
    const __m512i flags = LookupHigh(count_table, v);
    count += static_cast<std::int64_t>(_mm_popcnt_u64(_mm512_mask_test_epi8_mask(high, flags, flags)));
  }
  *high_count += highs;
  return count + scalar::Recode(in + i, n - i, out + i, table, high_count);
}

}  // namespace trelvane::detail::avx512

#endif
