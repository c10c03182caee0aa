// AVX2 copy that drops NUL bytes.
#include "scalar/drop_nul.h"
#include "avx2/avx2.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

TRELVANE_AVX2 std::size_t DropNul(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::uint8_t* const start = out;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = Load(in + i);
    Store(out, v);
    const std::uint32_t zeros =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
    if (zeros == 0) {
      out += 32;
      continue;
    }
    for (std::size_t k = i; k < i + 32; ++k) {
      *out = in[k];
      out += in[k] != 0;
    }
  }
  out += scalar::DropNul(in + i, n - i, out);
  return static_cast<std::size_t>(out - start);
}

}  // namespace trelvane::detail::avx2

#endif
