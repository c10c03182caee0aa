// AVX2 decode of UTF-8 to a single-byte charset.
#include "scalar/decode.h"
#include "avx2/avx2.h"

#include <array>

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

namespace {

// A 16-byte table in both lanes, for byte shuffles.
TRELVANE_AVX2 inline __m256i Repeated(const std::array<std::uint8_t, 16>& table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

// The covered continuation bytes of a block (see scalar::CoveredCounter).
// b1, b2: the bytes one and two places after b0's.
TRELVANE_AVX2 int CountCovered(__m256i b0, __m256i b1, __m256i b2,
                               scalar::CoveredCounter<std::uint32_t>& covering) {
  // Signed compares: only continuation bytes lie below 0xC0; among the high
  // bytes, leads of 0xE0 up lie above 0xDF and those of 0xF0 up above 0xEF.
  const std::uint32_t high = Mask(b0);
  const std::uint32_t cont = Mask(_mm256_cmpgt_epi8(Splat(0xC0), b0));
  // Leads of 0xE0 up are rare in Lithuanian text (dashes and quotes).
  const std::uint32_t e0 = high & Mask(_mm256_cmpgt_epi8(b0, Splat(0xDF)));
  std::uint32_t owns2 = 0, owns3 = 0;
  if (e0 != 0) {
    const __m256i trails =
        _mm256_and_si256(_mm256_cmpgt_epi8(Splat(0xC0), b1), _mm256_cmpgt_epi8(Splat(0xC0), b2));
    owns2 = e0 & Mask(trails);
    owns3 = owns2 & Mask(_mm256_cmpgt_epi8(b0, Splat(0xEF)));
  }
  return covering.Count(cont, high & ~cont, owns2, owns3);
}

}  // namespace

TRELVANE_AVX2 std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                 const DecodeTable& table, DecodeCounts& counts) {
  if (n < 32) return scalar::Decode(in, n, out, table, counts);
  // Letter code and trail by the trail's low nibble, per lead.
  const __m256i codes0 = Repeated(table.code_by_nibble[0]);
  const __m256i codes1 = Repeated(table.code_by_nibble[1]);
  const __m256i trails0 = Repeated(table.trail_by_nibble[0]);
  const __m256i trails1 = Repeated(table.trail_by_nibble[1]);

  std::uint8_t* const start = out;
  std::int64_t counted = 0;
  std::int64_t covered = 0;
  scalar::CoveredCounter<std::uint32_t> covering(in, counts.cover);
  bool lossless = false;  // the block before lost nothing
  std::size_t clean = n;  // where the first block that loses a character begins
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    PrefetchAhead(in + i);
    const __m256i b0 = Load(in + i);
    const std::uint32_t ascii = PlainAsciiMask(b0);
    if (ascii == ~0U) {
      Store(out, b0);
      out += 32;
      covering.Clear();
      lossless = true;
      continue;
    }
    // Look-ahead: the kernel contract lets us read in[n] and in[n + 1].
    const __m256i b1 = Load(in + i + 1);
    const __m256i b2 = Load(in + i + 2);
    // After a block that lost nothing, this one most likely loses nothing
    // either, and then its letters and dashes tell what it covers.
    const bool try_lossless = lossless;
    int block_covered = try_lossless ? 0 : CountCovered(b0, b1, b2, covering);
    std::uint8_t* const block_out = out;
    // Every byte not written nor covered is a character left out.
    auto note_loss = [&] {
      covered += block_covered;
      lossless = (out - block_out) + block_covered == 32;
      if (clean == n && !lossless) clean = i;
    };
    const __m256i is_lead1 = _mm256_cmpeq_epi8(b0, Splat(kUtf8Lead1));
    const __m256i is_lead = _mm256_or_si256(_mm256_cmpeq_epi8(b0, Splat(kUtf8Lead0)), is_lead1);
    const __m256i nibble = _mm256_and_si256(b1, Splat(0x0F));
    const __m256i code = _mm256_blendv_epi8(_mm256_shuffle_epi8(codes0, nibble),
                                            _mm256_shuffle_epi8(codes1, nibble), is_lead1);
    const __m256i trail = _mm256_blendv_epi8(_mm256_shuffle_epi8(trails0, nibble),
                                             _mm256_shuffle_epi8(trails1, nibble), is_lead1);
    const __m256i letters = _mm256_and_si256(is_lead, _mm256_cmpeq_epi8(trail, b1));

    __m256i value = _mm256_blendv_epi8(b0, code, letters);
    const std::uint32_t letter_mask = Mask(letters);
    std::uint32_t dash_mask = 0;
    // Leads of 0xE0 up are rare in Lithuanian text; only they start a dash.
    // Signed: the high bytes above 0xDF, and the bytes 0x00..0x7F.
    if (Mask(_mm256_and_si256(b0, _mm256_cmpgt_epi8(b0, Splat(0xDF)))) != 0) {
      // E2 80 90..95 and EF B9 98, EF B9 A3, EF BC 8D become '-'.
      const __m256i b2_less_90 = _mm256_sub_epi8(b2, Splat(0x90));
      const __m256i e2_dash = _mm256_and_si256(
          _mm256_and_si256(_mm256_cmpeq_epi8(b0, Splat(0xE2)), _mm256_cmpeq_epi8(b1, Splat(0x80))),
          _mm256_cmpeq_epi8(_mm256_min_epu8(b2_less_90, Splat(5)), b2_less_90));
      const __m256i ef_dash = _mm256_and_si256(
          _mm256_cmpeq_epi8(b0, Splat(0xEF)),
          _mm256_or_si256(
              _mm256_and_si256(
                  _mm256_cmpeq_epi8(b1, Splat(0xB9)),
                  _mm256_or_si256(_mm256_cmpeq_epi8(b2, Splat(0x98)), _mm256_cmpeq_epi8(b2, Splat(0xA3)))),
              _mm256_and_si256(_mm256_cmpeq_epi8(b1, Splat(0xBC)), _mm256_cmpeq_epi8(b2, Splat(0x8D)))));
      const __m256i dashes = _mm256_or_si256(e2_dash, ef_dash);
      value = _mm256_blendv_epi8(value, Splat('-'), dashes);
      dash_mask = Mask(dashes);
    }
    const std::uint32_t kept = ascii | letter_mask | dash_mask;
    out = StoreKept(out, value, kept);
    counted += _mm_popcnt_u32(letter_mask);
    if (try_lossless) {
      if (covering.CountLossless(kept, letter_mask, dash_mask)) {
        covered += 32 - _mm_popcnt_u32(kept);
        continue;
      }
      block_covered = CountCovered(b0, b1, b2, covering);
    }
    note_loss();
  }
  out += scalar::DecodeAfterBlocks(in, i, n, out, table, counts, counted, covered, clean);
  return static_cast<std::size_t>(out - start);
}

}  // namespace trelvane::detail::avx2

#endif
