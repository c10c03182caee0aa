// AVX-512 line endings: CRs that go are squeezed out of 64 bytes with byte
// compress. CRs that come are put in by the AVX2 loop, which wider registers
// make no faster.
#include "avx512/avx512.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

}  // namespace

// `out` and the count stay in registers: updated through the references,
// every step would wait on a store and a load.
TRELVANE_AVX512 std::size_t DropCr(const std::uint8_t* in, std::size_t at, std::size_t end,
                                   std::uint8_t*& out_ref, std::int64_t& changed_ref) {
  const __m512i crs = Constant(kCr);
  const __m512i lfs = Constant(kLf);
  std::uint8_t* out = out_ref;
  std::int64_t changed = 0;
  for (; at + 64 <= end; at += 64) {
    const __m512i v = _mm512_loadu_si512(in + at);
    const __mmask64 cr = _mm512_cmpeq_epi8_mask(v, crs);
    if (cr == 0) {
      _mm512_storeu_si512(out, v);
      out += 64;
      continue;
    }
    const std::uint64_t next_is_lf = in[at + 64] == kLf ? 1 : 0;
    const std::uint64_t drop = cr & ((_mm512_cmpeq_epi8_mask(v, lfs) >> 1) | (next_is_lf << 63));
    changed += static_cast<std::int64_t>(_mm_popcnt_u64(drop));
    out = StoreCompressed(out, ~drop, v);
  }
  out_ref = out;
  changed_ref += changed;
  return at;
}

}  // namespace trelvane::detail::avx512

#endif
