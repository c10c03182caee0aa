// AVX2 recode between two single-byte charsets.
#include "scalar/recode.h"
#include "avx2/avx2.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

namespace {

// `letters` holds the new code of each letter of the input charset and 0
// for every other byte, which stays as it is (no letter code is 0).
template <int kRows>
TRELVANE_AVX2 std::size_t RecodeBlocks(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                       const RowTable& letter_table, std::int64_t& count_total,
                                       std::int64_t& highs_total) {
  // Locals, which the byte stores cannot alias.
  const RowTable letters = letter_table;
  std::int64_t count = 0;
  std::int64_t highs = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    PrefetchAhead(in + i);
    const __m256i v = Load(in + i);
    highs += _mm_popcnt_u32(Mask(v));
    const __m256i code = LookupRows<kRows>(letters, v);
    const __m256i other = _mm256_cmpeq_epi8(code, _mm256_setzero_si256());
    Store(out + i, _mm256_blendv_epi8(code, v, other));
    count += 32 - _mm_popcnt_u32(Mask(other));
  }
  count_total += count;
  highs_total += highs;
  return i;
}

}  // namespace

TRELVANE_AVX2 std::int64_t Recode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                  const RecodeTable& table, std::int64_t* high_count) {
  if (n < 32) return scalar::Recode(in, n, out, table, high_count);
  std::uint8_t codes[128];
  for (int k = 0; k < 128; ++k) codes[k] = table.counts[128 + k] != 0 ? table.map[128 + k] : 0;
  const RowTable letters = MakeRowTable(codes);
  std::int64_t count = 0;
  std::int64_t highs = 0;
  const std::size_t i = WithRowCount(letters, [&](auto rows) {
    return RecodeBlocks<decltype(rows)::value>(in, n, out, letters, count, highs);
  });
  *high_count += highs;
  return count + scalar::Recode(in + i, n - i, out + i, table, high_count);
}

}  // namespace trelvane::detail::avx2

#endif
