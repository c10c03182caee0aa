// AVX-512 copy that drops NUL bytes.
#include "scalar/drop_nul.h"
#include "avx512/avx512.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {

TRELVANE_AVX512 std::size_t DropNul(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::uint8_t* const start = out;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(in + i);
    const __mmask64 nonzero = _mm512_test_epi8_mask(v, v);
    if (nonzero == ~__mmask64{0}) {
      _mm512_storeu_si512(out, v);
      out += 64;
    } else {
      out = StoreCompressed(out, nonzero, v);
    }
  }
  out += scalar::DropNul(in + i, n - i, out);
  return static_cast<std::size_t>(out - start);
}

}  // namespace trelvane::detail::avx512

#endif
