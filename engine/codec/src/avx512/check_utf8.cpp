// AVX-512 UTF-8 check.
#include "scalar/check_utf8.h"
#include "avx512/avx512.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {

namespace {

// Nibble lookups of the UTF-8 check, each table repeated in every lane.
struct Utf8Tables {
  __m512i first_high, first_low, second_high;
  __m512i before1, before2, before3;  // permute indices of the bytes 1, 2, 3 places back
};

TRELVANE_AVX512 inline __m512i Repeated(const std::uint8_t (&table)[16]) {
  alignas(64) std::uint8_t lanes[64];
  for (int k = 0; k < 64; ++k) lanes[k] = table[k % 16];
  return _mm512_load_si512(lanes);
}

// The errors of every byte of `input` with the bytes before it, the last
// ones of `previous`; nonzero bytes mark ill-formed places.
TRELVANE_AVX512 inline __m512i Utf8Errors(const Utf8Tables& tables, __m512i input, __m512i previous) {
  const __m512i prev1 = _mm512_permutex2var_epi8(previous, tables.before1, input);
  const __m512i prev2 = _mm512_permutex2var_epi8(previous, tables.before2, input);
  const __m512i prev3 = _mm512_permutex2var_epi8(previous, tables.before3, input);
  const __m512i nibble = Constant(0x0F);
  const __m512i first_high =
      _mm512_shuffle_epi8(tables.first_high, _mm512_and_si512(_mm512_srli_epi16(prev1, 4), nibble));
  const __m512i first_low = _mm512_shuffle_epi8(tables.first_low, _mm512_and_si512(prev1, nibble));
  const __m512i second_high =
      _mm512_shuffle_epi8(tables.second_high, _mm512_and_si512(_mm512_srli_epi16(input, 4), nibble));
  // Bit 7 set two bytes after a lead of E0 up and three after one of F0 up.
  const __m512i third = _mm512_subs_epu8(prev2, Constant(0xE0 - 0x80));
  const __m512i fourth = _mm512_subs_epu8(prev3, Constant(0xF0 - 0x80));
  const __m512i must_continue = _mm512_and_si512(_mm512_or_si512(third, fourth), Constant(0x80));
  // (first_high & first_low & second_high) ^ must_continue, in one step.
  return _mm512_xor_si512(_mm512_ternarylogic_epi32(first_high, first_low, second_high, 0x80), must_continue);
}

}  // namespace

TRELVANE_AVX512 bool CheckUtf8(const std::uint8_t* in, std::size_t n, bool* non_ascii) {
  using E = Utf8NibbleErrors;
  const Utf8Tables tables = {Repeated(E::kFirstHigh), Repeated(E::kFirstLow), Repeated(E::kSecondHigh),
                             BytesBack<1>(),          BytesBack<2>(),         BytesBack<3>()};
  __m512i previous = _mm512_setzero_si512();
  __m512i errors = _mm512_setzero_si512();
  __mmask64 seen = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i input = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(input);
    if ((high | _mm512_movepi8_mask(previous)) != 0) {
      errors = _mm512_or_si512(errors, Utf8Errors(tables, input, previous));
      seen |= high;
    }
    previous = input;
  }
  // The rest padded with NUL bytes, which also ends a sequence left open.
  const __m512i input = _mm512_maskz_loadu_epi8(_bzhi_u64(~0ULL, static_cast<unsigned>(n - i)), in + i);
  errors = _mm512_or_si512(errors, Utf8Errors(tables, input, previous));
  seen |= _mm512_movepi8_mask(input);
  *non_ascii = seen != 0;
  return _mm512_test_epi8_mask(errors, errors) == 0;
}

}  // namespace trelvane::detail::avx512

#endif
