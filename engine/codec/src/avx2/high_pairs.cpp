// AVX2 pair keys: each 8 bytes become 8 keys by interleaving the bytes with
// the bytes one back, and the keys of pairs that hold a high byte move to the
// front with one shuffle from a table over the 256 masks of 8 keys.
#include <array>

#include "avx2/avx2.h"
#include "scalar/high_pairs.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {
namespace {

static_assert(kHighPairSlack >= 8, "each step stores 8 keys");

// For each mask of 8 keys: the shuffle that moves the marked keys, in
// order, to the front of a 16-byte vector.
constexpr std::array<std::array<std::uint8_t, 16>, 256> kSqueezeKeys = [] {
  std::array<std::array<std::uint8_t, 16>, 256> table{};
  for (int mask = 0; mask < 256; ++mask) {
    int to = 0;
    for (int key = 0; key < 8; ++key) {
      if ((mask >> key & 1) == 0) continue;
      table[mask][to++] = static_cast<std::uint8_t>(2 * key);
      table[mask][to++] = static_cast<std::uint8_t>(2 * key + 1);
    }
  }
  return table;
}();

TRELVANE_AVX2 inline std::uint16_t* StoreKeys(std::uint16_t* out, unsigned mask, __m128i keys) {
  const __m128i squeeze = _mm_load_si128(reinterpret_cast<const __m128i*>(kSqueezeKeys[mask].data()));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(keys, squeeze));
  return out + _mm_popcnt_u32(mask);
}

}  // namespace

// No branch per high byte: a loop over them would mispredict its exit on
// nearly every block of prose.
TRELVANE_AVX2 std::size_t HighPairs(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                                    std::uint16_t* keys) {
  if (n < 65) return scalar::HighPairs(in, n, previous, keys);
  std::uint16_t* out = keys + scalar::HighPairs(in, 1, previous, keys);
  std::size_t i = 1;
  for (; i + 64 <= n; i += 64) {
    // ASCII from the byte before the block to its end: no pair to gather.
    const __m256i any = _mm256_or_si256(_mm256_or_si256(Load(in + i - 1), Load(in + i)), Load(in + i + 32));
    if (_mm256_movemask_epi8(any) == 0) continue;
    for (std::size_t at = i; at < i + 64; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at - 1));
      const auto pairs = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(bytes, before)));
      out = StoreKeys(out, pairs & 0xFF, _mm_unpacklo_epi8(bytes, before));
      out = StoreKeys(out, pairs >> 8, _mm_unpackhi_epi8(bytes, before));
    }
  }
  out += scalar::HighPairs(in + i, n - i, in[i - 1], out);
  return static_cast<std::size_t>(out - keys);
}

}  // namespace trelvane::detail::avx2

#endif
