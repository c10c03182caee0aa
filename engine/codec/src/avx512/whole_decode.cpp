// AVX-512 whole-code-page decode of UTF-8 to a single-byte code page.
#include "avx512/avx512.h"
#include "whole_code_page.h"

#include <algorithm>

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {

// Whole-code-page UTF-8 to a single-byte code page: blocks of ASCII, two-byte
// characters and three-byte ones (but for leads E0 and ED, whose second
// byte has a narrower range). U+0080..U+017F are looked up with two-table
// permutes; other characters, a few per block, one by one.
TRELVANE_AVX512 std::size_t WholeDecode(const std::uint8_t* in, std::size_t i, std::size_t n,
                                        std::uint8_t*& out_ref, const PlaceTable& places,
                                        WholeCounts& counts) {
  const __m512i latin0 = _mm512_loadu_si512(places.latin.data());
  const __m512i latin1 = _mm512_loadu_si512(places.latin.data() + 64);
  const __m512i latin2 = _mm512_loadu_si512(places.latin.data() + 128);
  const __m512i latin3 = _mm512_loadu_si512(places.latin.data() + 192);
  const __m512i letter2 = _mm512_loadu_si512(places.latin_letter.data() + 128);
  const __m512i letter3 = _mm512_loadu_si512(places.latin_letter.data() + 192);
  const __m512i ahead = BytesBack<-1>();  // the byte after each (the last wraps, unused)
  std::uint8_t* out = out_ref;
  std::int64_t letters = 0;
  while (i + 64 <= n) {
    PrefetchAhead(in + i);
    const __m512i v = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(v);
    if (high == 0) {
      _mm512_storeu_si512(out, v);
      out += 64;
      i += 64;
      continue;
    }
    // Signed: only continuation bytes lie below 0xC0.
    const __mmask64 cont = _mm512_cmplt_epi8_mask(v, Constant(0xC0));
    const __mmask64 lead2 = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, Constant(0xC2)), Constant(0xE0 - 0xC2));
    const __mmask64 lead3 =
        _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, Constant(0xE1)), Constant(0xF0 - 0xE1)) &
        ~_mm512_cmpeq_epi8_mask(v, Constant(0xED));
    // A character the block's end cuts is left to the next block.
    const std::size_t length = ((lead3 >> 62) & 1) ? 62 : ((lead2 | lead3) >> 63) ? 63 : 64;
    const __mmask64 inside = _bzhi_u64(~0ULL, static_cast<unsigned>(length));
    // The continuation bytes the leads inside need; those of a lead at 61
    // or 62 lie past a cut at 62 or 63 and are checked there too.
    const __mmask64 expected = (lead2 & inside) << 1 | (lead3 & inside) << 1 | (lead3 & inside) << 2;
    if (((high & ~(cont | lead2 | lead3)) & inside) | ((cont ^ expected) & (inside | expected))) break;

    const __mmask64 heads = (~high | lead2 | lead3) & inside;  // one output byte each
    const __m512i next = _mm512_permutexvar_epi8(ahead, v);
    const __mmask64 latin = lead2 & _mm512_cmple_epu8_mask(v, Constant(0xC5)) & inside;
    // U+0080..U+017F less 0x80: the lead C2..C5 gives bits 7-6, the next byte bits 5-0.
    const __m512i index = _mm512_ternarylogic_epi32(_mm512_slli_epi16(_mm512_sub_epi8(v, Constant(0xC2)), 6),
                                                    next, Constant(0x3F), 0xD8);
    const __mmask64 upper = _mm512_movepi8_mask(index);
    const __m512i placed = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(latin0, index, latin1),
                                                  _mm512_permutex2var_epi8(latin2, index, latin3));
    const __m512i letter = _mm512_permutex2var_epi8(letter2, index, letter3);
    letters +=
        static_cast<std::int64_t>(_mm_popcnt_u64(_mm512_mask_test_epi8_mask(latin & upper, letter, letter)));
    const __mmask64 lost = _mm512_mask_testn_epi8_mask(latin, placed, placed);
    __m512i values = _mm512_mask_mov_epi8(v, latin, placed);
    values = _mm512_mask_mov_epi8(values, lost, Constant('?'));
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(heads, values));

    std::int64_t lost_count = static_cast<std::int64_t>(_mm_popcnt_u64(lost));
    std::size_t first_lost = lost != 0 ? static_cast<std::size_t>(_tzcnt_u64(lost)) : 64;
    for (__mmask64 others = (lead2 | lead3) & inside & ~latin; others != 0; others &= others - 1) {
      const auto k = static_cast<unsigned>(_tzcnt_u64(others));
      if (!PlaceCharacter(in + i + k, places, out + _mm_popcnt_u64(_bzhi_u64(heads, k)), letters)) {
        ++lost_count;
        first_lost = std::min<std::size_t>(first_lost, k);
      }
    }
    if (lost_count != 0) {
      if (counts.first_loss == kNoLoss) counts.first_loss = i + first_lost;
      counts.left_out += lost_count;
    }
    out += _mm_popcnt_u64(heads);
    i += length;
  }
  counts.letters += letters;
  out_ref = out;
  return i;
}

}  // namespace trelvane::detail::avx512

#endif
