// AVX-512 decode of UTF-8 to a single-byte charset.
#include "scalar/decode.h"
#include "avx512/avx512.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {

TRELVANE_AVX512 std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                   const DecodeTable& table, DecodeCounts& counts) {
  if (n < 64) return scalar::Decode(in, n, out, table, counts);
  // Letter code by trail byte 0x80..0xBF, one table per lead.
  const __m512i after_lead0 = _mm512_loadu_si512(table.letter[0].data() + 0x80);
  const __m512i after_lead1 = _mm512_loadu_si512(table.letter[1].data() + 0x80);
  const __m512i lead0 = Constant(kUtf8Lead0);
  const __m512i lead1 = Constant(kUtf8Lead1);
  const __m512i hyphen = Constant('-');
  const __m512i continuation = Constant(0x80);
  const __m512i lead_e0 = Constant(0xE0);
  const __m512i lead_f0 = Constant(0xF0);
  const __m512i top_two = Constant(0xC0);
  const __m512i byte_8d = Constant(0x8D);
  const __m512i byte_90 = Constant(0x90);
  const __m512i byte_98 = Constant(0x98);
  const __m512i byte_a3 = Constant(0xA3);
  const __m512i byte_b9 = Constant(0xB9);
  const __m512i byte_bc = Constant(0xBC);
  const __m512i byte_e2 = Constant(0xE2);
  const __m512i byte_ef = Constant(0xEF);
  const __m512i five = Constant(5);
  const __m512i bit6 = Constant(0x40);

  std::uint8_t* const start = out;
  std::int64_t counted = 0;
  std::int64_t covered = 0;
  scalar::CoveredCounter<std::uint64_t> covering(in, counts.cover);
  bool lossless = false;  // the block before lost nothing
  std::size_t clean = n;  // where the first block that loses a character begins
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    PrefetchAhead(in + i);
    const __m512i b0 = _mm512_loadu_si512(in + i);
    // Signed: 0x01..0x7F.
    const __mmask64 ascii = _mm512_cmpgt_epi8_mask(b0, _mm512_setzero_si512());
    if (ascii == ~__mmask64{0}) {
      _mm512_storeu_si512(out, b0);
      out += 64;
      covering.Clear();
      lossless = true;
      continue;
    }
    // Look-ahead: the kernel contract lets us read in[n] and in[n + 1].
    const __m512i b1 = _mm512_loadu_si512(in + i + 1);
    const __m512i b2 = _mm512_loadu_si512(in + i + 2);

    const __mmask64 is_lead1 = _mm512_cmpeq_epi8_mask(b0, lead1);
    const __mmask64 is_lead = _mm512_cmpeq_epi8_mask(b0, lead0) | is_lead1;
    // Signed: only continuation bytes lie below 0xC0.
    const __mmask64 trail_ok = _mm512_cmplt_epi8_mask(b1, top_two);
    // Bit 6 of the index picks the table: clear in a trail byte, set by
    // adding 0x40 after the second lead.
    const __m512i code =
        _mm512_permutex2var_epi8(after_lead0, _mm512_mask_add_epi8(b1, is_lead1, b1, bit6), after_lead1);
    const __mmask64 letters = _mm512_mask_test_epi8_mask(is_lead & trail_ok, code, code);

    // E2 80 90..95 and EF B9 98, EF B9 A3, EF BC 8D become '-'.
    const __mmask64 e2_dash = _mm512_cmpeq_epi8_mask(b0, byte_e2) & _mm512_cmpeq_epi8_mask(b1, continuation) &
                              _mm512_cmple_epu8_mask(_mm512_sub_epi8(b2, byte_90), five);
    const __mmask64 ef = _mm512_cmpeq_epi8_mask(b0, byte_ef);
    __mmask64 ef_dash = 0;
    if (ef != 0) {
      const __mmask64 b9 = _mm512_cmpeq_epi8_mask(b1, byte_b9);
      const __mmask64 bc = _mm512_cmpeq_epi8_mask(b1, byte_bc);
      const __mmask64 x98 = _mm512_cmpeq_epi8_mask(b2, byte_98);
      const __mmask64 xa3 = _mm512_cmpeq_epi8_mask(b2, byte_a3);
      const __mmask64 x8d = _mm512_cmpeq_epi8_mask(b2, byte_8d);
      ef_dash = ef & ((b9 & (x98 | xa3)) | (bc & x8d));
    }
    const __mmask64 dashes = e2_dash | ef_dash;

    __m512i value = _mm512_mask_mov_epi8(b0, letters, code);
    value = _mm512_mask_mov_epi8(value, dashes, hyphen);
    const __mmask64 kept = ascii | letters | dashes;
    out = StoreCompressed(out, kept, value);
    counted += static_cast<std::int64_t>(_mm_popcnt_u64(letters));
    // After a block that lost nothing, this one most likely loses nothing
    // either, and then its letters and dashes tell what it covers.
    if (lossless && covering.CountLossless(kept, letters, dashes)) {
      covered += 64 - static_cast<std::int64_t>(_mm_popcnt_u64(kept));
      continue;
    }

    // Signed: only continuation bytes lie below 0xC0.
    const std::uint64_t cont = _mm512_cmplt_epi8_mask(b0, top_two);
    const std::uint64_t high = _mm512_movepi8_mask(b0);
    const __mmask64 owns2 =
        _mm512_mask_cmplt_epi8_mask(_mm512_mask_cmpge_epu8_mask(trail_ok, b0, lead_e0), b2, top_two);
    const __mmask64 owns3 = _mm512_mask_cmpge_epu8_mask(owns2, b0, lead_f0);
    const int block_covered = covering.Count(cont, high & ~cont, owns2, owns3);
    covered += block_covered;
    // Every byte not written nor covered is a character left out.
    lossless = _mm_popcnt_u64(kept) + block_covered == 64;
    if (clean == n && !lossless) clean = i;
  }
  out += scalar::DecodeAfterBlocks(in, i, n, out, table, counts, counted, covered, clean);
  return static_cast<std::size_t>(out - start);
}

}  // namespace trelvane::detail::avx512

#endif
