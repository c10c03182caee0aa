// AVX2 UTF-8 check.
#include "scalar/check_utf8.h"
#include "avx2/avx2.h"

#include <cstring>

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

namespace {

// Nibble lookups of the UTF-8 check, each table repeated in both lanes.
struct Utf8Tables {
  __m256i first_high, first_low, second_high;
};

TRELVANE_AVX2 inline __m256i Repeated(const std::uint8_t (&table)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// The errors of every byte of `input` with the bytes before it, the last
// ones of `previous`; nonzero bytes mark ill-formed places.
TRELVANE_AVX2 inline __m256i Utf8Errors(const Utf8Tables& tables, __m256i input, __m256i previous) {
  const __m256i carried = _mm256_permute2x128_si256(previous, input, 0x21);
  const __m256i prev1 = _mm256_alignr_epi8(input, carried, 15);
  const __m256i prev2 = _mm256_alignr_epi8(input, carried, 14);
  const __m256i prev3 = _mm256_alignr_epi8(input, carried, 13);
  const __m256i nibble = Splat(0x0F);
  const __m256i first_high =
      _mm256_shuffle_epi8(tables.first_high, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
  const __m256i first_low = _mm256_shuffle_epi8(tables.first_low, _mm256_and_si256(prev1, nibble));
  const __m256i second_high =
      _mm256_shuffle_epi8(tables.second_high, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
  const __m256i pair = _mm256_and_si256(_mm256_and_si256(first_high, first_low), second_high);
  // Bit 7 set two bytes after a lead of E0 up and three after one of F0 up.
  const __m256i third = _mm256_subs_epu8(prev2, Splat(0xE0 - 0x80));
  const __m256i fourth = _mm256_subs_epu8(prev3, Splat(0xF0 - 0x80));
  const __m256i must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), Splat(0x80));
  return _mm256_xor_si256(pair, must_continue);
}

}  // namespace

TRELVANE_AVX2 bool CheckUtf8(const std::uint8_t* in, std::size_t n, bool* non_ascii) {
  using E = Utf8NibbleErrors;
  const Utf8Tables tables = {Repeated(E::kFirstHigh), Repeated(E::kFirstLow), Repeated(E::kSecondHigh)};
  __m256i previous = _mm256_setzero_si256();
  __m256i errors = _mm256_setzero_si256();
  __m256i seen = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i input = Load(in + i);
    if (Mask(input) != 0 || Mask(previous) != 0) {
      errors = _mm256_or_si256(errors, Utf8Errors(tables, input, previous));
      seen = _mm256_or_si256(seen, input);
    }
    previous = input;
  }
  // The rest padded with NUL bytes, which also ends a sequence left open.
  alignas(32) std::uint8_t last[32] = {};
  std::memcpy(last, in + i, n - i);
  const __m256i input = Load(last);
  errors = _mm256_or_si256(errors, Utf8Errors(tables, input, previous));
  seen = _mm256_or_si256(seen, input);
  *non_ascii = Mask(seen) != 0;
  return _mm256_testz_si256(errors, errors) != 0;
}

}  // namespace trelvane::detail::avx2

#endif
