// AVX2 line endings: 64 bytes at a time are compared, and copied less the
// CRs that go (to LF) or with the CRs that come (to CR LF).
#include "avx2/avx2.h"

#if TRELVANE_X86_64_KERNELS

#include <bit>

namespace trelvane::detail::avx2 {
namespace {

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;

// Bit k set where byte k of the 64 bytes (two halves) equals `byte`.
TRELVANE_AVX2 inline std::uint64_t Equal64(__m256i low, __m256i high, __m256i byte) {
  return std::uint64_t{Mask(_mm256_cmpeq_epi8(low, byte))} |
         std::uint64_t{Mask(_mm256_cmpeq_epi8(high, byte))} << 32;
}

TRELVANE_AVX2 inline void Copy64(std::uint8_t* out, const std::uint8_t* from) {
  Store(out, Load(from));
  Store(out + 32, Load(from + 32));
}

// Copies the words of [at, end) into `out`, each less the bytes of `edits`
// (drop) or with a CR before each of them (add), where EditsOf(at, low,
// high) names them. `out` and the count stay in registers: updated through
// the references, every word would wait on a store and a load.
template <bool kDrop, typename EditsOf>
TRELVANE_AVX2 inline std::size_t EditWords(const std::uint8_t* in, std::size_t at, std::size_t end,
                                           std::uint8_t*& out_ref, std::int64_t& changed_ref,
                                           EditsOf&& edits_of) {
  std::uint8_t* out = out_ref;
  std::int64_t changed = 0;
  // A word with edits is copied a part at a time from a copy of it, which
  // has 64 bytes more for the fixed-size copies to read.
  alignas(32) std::uint8_t word[128] = {};
  for (; at + 64 <= end; at += 64) {
    const __m256i low = Load(in + at);
    const __m256i high = Load(in + at + 32);
    Store(out, low);
    Store(out + 32, high);
    std::uint64_t edits = edits_of(at, low, high);
    if (edits == 0) {
      out += 64;
      continue;
    }
    changed += std::popcount(edits);
    Store(word, low);
    Store(word + 32, high);
    std::size_t from = 0;
    for (; edits != 0; edits &= edits - 1) {
      const auto cut = static_cast<std::size_t>(std::countr_zero(edits));
      Copy64(out, word + from);
      out += cut - from;
      if constexpr (kDrop) {
        from = cut + 1;
      } else {
        *out++ = kCr;
        from = cut;
      }
    }
    Copy64(out, word + from);
    out += 64 - from;
  }
  out_ref = out;
  changed_ref += changed;
  return at;
}

}  // namespace

TRELVANE_AVX2 std::size_t DropCr(const std::uint8_t* in, std::size_t at, std::size_t end,
                                 std::uint8_t*& out, std::int64_t& changed) {
  const __m256i crs = Splat(kCr);
  const __m256i lfs = Splat(kLf);
  return EditWords<true>(in, at, end, out, changed, [&](std::size_t i, __m256i low, __m256i high) {
    const std::uint64_t cr = Equal64(low, high, crs);
    if (cr == 0) return cr;
    const std::uint64_t next_is_lf = in[i + 64] == kLf ? 1 : 0;
    return cr & ((Equal64(low, high, lfs) >> 1) | (next_is_lf << 63));
  });
}

TRELVANE_AVX2 std::size_t AddCr(const std::uint8_t* in, std::size_t at, std::size_t end,
                                std::uint8_t before, std::uint8_t*& out, std::int64_t& changed) {
  const __m256i crs = Splat(kCr);
  const __m256i lfs = Splat(kLf);
  return EditWords<false>(in, at, end, out, changed, [&](std::size_t i, __m256i low, __m256i high) {
    const std::uint64_t lf = Equal64(low, high, lfs);
    if (lf == 0) return lf;
    const std::uint64_t cr_before_first = (i > 0 ? in[i - 1] : before) == kCr ? 1 : 0;
    return lf & ~((Equal64(low, high, crs) << 1) | cr_before_first);
  });
}

}  // namespace trelvane::detail::avx2

#endif
