// AVX-512 line endings: CRs that go are squeezed out of 64 bytes with byte
// compress; CRs that come are spread into 32 bytes with byte expand.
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

// Each 32 bytes become 32 + k: in a 64-bit layout with two slots per byte,
// an odd slot for the byte and an even one for a CR that only an edited
// byte uses, the slots in use, packed, say which output bytes are input
// bytes (1) and which are CRs (0).
TRELVANE_AVX512 std::size_t AddCr(const std::uint8_t* in, std::size_t at, std::size_t end,
                                  std::uint8_t before, std::uint8_t*& out_ref,
                                  std::int64_t& changed_ref) {
  constexpr std::uint64_t kByteSlots = 0xAAAA'AAAA'AAAA'AAAAu;
  constexpr std::uint64_t kCrSlots = 0x5555'5555'5555'5555u;
  const __m256i crs = _mm256_set1_epi8(static_cast<char>(kCr));
  const __m256i lfs = _mm256_set1_epi8(static_cast<char>(kLf));
  const __m512i cr_bytes = Constant(kCr);
  std::uint8_t* out = out_ref;
  std::int64_t changed = 0;
  for (; at + 32 <= end; at += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + at));
    const std::uint32_t lf = _mm256_cmpeq_epi8_mask(v, lfs);
    if (lf == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
      out += 32;
      continue;
    }
    const std::uint32_t cr_before_first = (at > 0 ? in[at - 1] : before) == kCr ? 1 : 0;
    const std::uint32_t add = lf & ~((_mm256_cmpeq_epi8_mask(v, crs) << 1) | cr_before_first);
    if (add == 0) {  // every LF has its CR
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
      out += 32;
      continue;
    }
    const std::uint64_t slots = kByteSlots | _pdep_u64(add, kCrSlots);
    const std::uint64_t bytes = _pext_u64(kByteSlots, slots);
    _mm512_storeu_si512(out, _mm512_mask_expand_epi8(cr_bytes, bytes, _mm512_zextsi256_si512(v)));
    const auto added = static_cast<std::int64_t>(_mm_popcnt_u32(add));
    out += 32 + added;
    changed += added;
  }
  out_ref = out;
  changed_ref += changed;
  return at;
}

}  // namespace trelvane::detail::avx512

#endif
