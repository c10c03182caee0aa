// AVX-512 line endings: CRs that go are squeezed out of 64 bytes with byte
// compress; CRs that come are put in between stores of the input.
#include "avx512/avx512.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

}  // namespace

// Both loops keep `out` and the count in registers: updated through the
// references, every step would wait on a store and a load.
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

// Each 64 bytes are stored as they are; then each LF that gains a CR gets
// it, and the input from that LF on is stored again one byte further on.
// Lines are long, so most words need one such store or none; the stores
// read the input, not what was just written, and never wait on it. The
// loop stops 64 bytes short of `end`, since those stores read that far.
TRELVANE_AVX512 std::size_t AddCr(const std::uint8_t* in, std::size_t at, std::size_t end,
                                  std::uint8_t before, std::uint8_t*& out_ref,
                                  std::int64_t& changed_ref) {
  const __m512i crs = Constant(kCr);
  const __m512i lfs = Constant(kLf);
  std::uint8_t* out = out_ref;
  std::int64_t changed = 0;
  for (; at + 128 <= end; at += 64) {
    const __m512i v = _mm512_loadu_si512(in + at);
    _mm512_storeu_si512(out, v);
    std::uint64_t add = _mm512_cmpeq_epi8_mask(v, lfs);
    if (add != 0) {
      const std::uint64_t cr_before_first = (at > 0 ? in[at - 1] : before) == kCr ? 1 : 0;
      add &= ~((_mm512_cmpeq_epi8_mask(v, crs) << 1) | cr_before_first);
    }
    std::size_t added = 0;
    for (; add != 0; add &= add - 1) {
      const auto lf = static_cast<std::size_t>(_tzcnt_u64(add));
      out[lf + added] = kCr;
      ++added;
      _mm512_storeu_si512(out + lf + added, _mm512_loadu_si512(in + at + lf));
    }
    changed += static_cast<std::int64_t>(added);
    out += 64 + added;
  }
  out_ref = out;
  changed_ref += changed;
  return at;
}

}  // namespace trelvane::detail::avx512

#endif
