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

}  // namespace

// Each word with CRs to drop is squeezed from a copy of it into another,
// then stored whole: `out` never runs past the word being read, so the edit
// may be in place. `out` and the count stay in registers: updated through the
// references, every word would wait on a store and a load.
TRELVANE_AVX2 std::size_t DropCr(const std::uint8_t* in, std::size_t at, std::size_t end,
                                 std::uint8_t*& out_ref, std::int64_t& changed_ref) {
  const __m256i crs = Splat(kCr);
  const __m256i lfs = Splat(kLf);
  std::uint8_t* out = out_ref;
  std::int64_t changed = 0;
  // The word, and 64 bytes more for the fixed-size copies to read; the
  // squeezed word, and 64 bytes more for them to write.
  alignas(32) std::uint8_t word[128] = {};
  alignas(32) std::uint8_t squeezed[128];
  for (; at + 64 <= end; at += 64) {
    const __m256i low = Load(in + at);
    const __m256i high = Load(in + at + 32);
    std::uint64_t drop = Equal64(low, high, crs);
    if (drop != 0) {
      const std::uint64_t next_is_lf = in[at + 64] == kLf ? 1 : 0;
      drop &= (Equal64(low, high, lfs) >> 1) | (next_is_lf << 63);
    }
    if (drop == 0) {
      Store(out, low);
      Store(out + 32, high);
      out += 64;
      continue;
    }
    changed += std::popcount(drop);
    Store(word, low);
    Store(word + 32, high);
    std::size_t kept = 0;
    std::size_t from = 0;
    for (; drop != 0; drop &= drop - 1) {
      const auto cut = static_cast<std::size_t>(std::countr_zero(drop));
      Copy64(squeezed + kept, word + from);
      kept += cut - from;
      from = cut + 1;
    }
    Copy64(squeezed + kept, word + from);
    kept += 64 - from;
    Copy64(out, squeezed);
    out += kept;
  }
  out_ref = out;
  changed_ref += changed;
  return at;
}

// Each 64 bytes are stored as they are; then each LF that gains a CR gets
// it, and the input from that LF on is stored again one byte further on.
// The stores read the input, not what was just written, and never wait on
// it. The loop stops 64 bytes short of `end`, since they read that far.
TRELVANE_AVX2 std::size_t AddCr(const std::uint8_t* in, std::size_t at, std::size_t end, std::uint8_t before,
                                std::uint8_t*& out_ref, std::int64_t& changed_ref) {
  const __m256i crs = Splat(kCr);
  const __m256i lfs = Splat(kLf);
  std::uint8_t* out = out_ref;
  std::int64_t changed = 0;
  for (; at + 128 <= end; at += 64) {
    const __m256i low = Load(in + at);
    const __m256i high = Load(in + at + 32);
    Store(out, low);
    Store(out + 32, high);
    std::uint64_t add = Equal64(low, high, lfs);
    if (add != 0) {
      const std::uint64_t cr_before_first = (at > 0 ? in[at - 1] : before) == kCr ? 1 : 0;
      add &= ~((Equal64(low, high, crs) << 1) | cr_before_first);
    }
    std::size_t added = 0;
    for (; add != 0; add &= add - 1) {
      const auto lf = static_cast<std::size_t>(std::countr_zero(add));
      out[lf + added] = kCr;
      ++added;
      Copy64(out + lf + added, in + at + lf);
    }
    changed += static_cast<std::int64_t>(added);
    out += 64 + added;
  }
  out_ref = out;
  changed_ref += changed;
  return at;
}

}  // namespace trelvane::detail::avx2

#endif
