// AVX-512 pair keys: each 64 bytes become 64 keys with two two-table byte
// permutes (the byte before as the high half, the byte as the low one), and
// the keys of pairs that hold a high byte are squeezed out with word compress.
#include "scalar/high_pairs.h"
#include "avx512/avx512.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {
namespace {

static_assert(kHighPairSlack >= 32, "each half of a block stores 32 keys");

// Permute indices that pair byte k of the block (table 0) with byte k of
// the block one byte back (table 1), for keys kFirst .. kFirst + 31.
template <int kFirst>
TRELVANE_AVX512 inline __m512i KeyIndex() {
  alignas(64) static constexpr std::array<std::uint8_t, 64> kIndex = [] {
    std::array<std::uint8_t, 64> index{};
    for (int k = 0; k < 32; ++k) {
      index[2 * k] = static_cast<std::uint8_t>(kFirst + k);
      index[2 * k + 1] = static_cast<std::uint8_t>(64 + kFirst + k);
    }
    return index;
  }();
  return _mm512_load_si512(kIndex.data());
}

TRELVANE_AVX512 inline std::uint16_t* StoreKeys(std::uint16_t* out, __mmask32 keep, __m512i keys) {
  _mm512_storeu_si512(out, _mm512_maskz_compress_epi16(keep, keys));
  return out + _mm_popcnt_u32(keep);
}

}  // namespace

// No branch per high byte: a loop over them would mispredict its exit on
// nearly every block of prose.
TRELVANE_AVX512 std::size_t HighPairs(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                                      std::uint16_t* keys) {
  if (n < 65) return scalar::HighPairs(in, n, previous, keys);
  std::uint16_t* out = keys + scalar::HighPairs(in, 1, previous, keys);
  const __m512i first_keys = KeyIndex<0>();
  const __m512i last_keys = KeyIndex<32>();
  std::size_t i = 1;
  for (; i + 64 <= n; i += 64) {
    const __m512i bytes = _mm512_loadu_si512(in + i);
    const __m512i before = _mm512_loadu_si512(in + i - 1);
    const std::uint64_t pairs = _mm512_movepi8_mask(_mm512_or_si512(bytes, before));
    if (pairs == 0) continue;  // ASCII throughout: no pair to gather
    out = StoreKeys(out, static_cast<__mmask32>(pairs), _mm512_permutex2var_epi8(bytes, first_keys, before));
    out = StoreKeys(out, static_cast<__mmask32>(pairs >> 32),
                    _mm512_permutex2var_epi8(bytes, last_keys, before));
  }
  out += scalar::HighPairs(in + i, n - i, in[i - 1], out);
  return static_cast<std::size_t>(out - keys);
}

}  // namespace trelvane::detail::avx512

#endif
