// AVX2 whole-code-page decode of UTF-8 to a single-byte code page.
#include "avx2/avx2.h"
#include "whole_code_page.h"

#include <algorithm>

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

namespace {

// Signed byte comparisons: a < b.
TRELVANE_AVX2 inline std::uint32_t Below(__m256i a, __m256i b) { return Mask(_mm256_cmpgt_epi8(b, a)); }

// Bit k of the mask as byte k: all ones where it is set.
TRELVANE_AVX2 inline __m256i BytesOf(std::uint32_t mask) {
  const __m256i spread =
      _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(mask)),
                          _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2,
                                           2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
  const __m256i select = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, select), select);
}

}  // namespace

// Whole-code-page UTF-8 to a single-byte code page, 32 bytes a block: blocks
// of ASCII, two-byte characters and three-byte ones (but for leads E0 and
// ED, whose second byte has a narrower range). U+0080..U+017F are looked up
// with nibble shuffles over two 128-entry tables, the letters among them
// with a bit table; other characters, a few per block, one by one.
TRELVANE_AVX2 std::size_t WholeDecode(const std::uint8_t* in, std::size_t i, std::size_t n,
                                      std::uint8_t*& out_ref, const PlaceTable& places, WholeCounts& counts) {
  const NibbleTable lower = MakeNibbleTable(places.latin.data());         // U+0080..U+00FF
  const NibbleTable upper = MakeNibbleTable(places.latin.data() + 0x80);  // U+0100..U+017F
  const __m256i letter_bits = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(places.letter_bits.data())));
  const __m256i bit_of = _mm256_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4,
                                          8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  std::uint8_t* out = out_ref;
  std::int64_t letters = 0;
  while (i + 32 <= n) {
    const __m256i v = Load(in + i);
    const std::uint32_t high = Mask(v);
    if (high == 0) {
      Store(out, v);
      out += 32;
      i += 32;
      continue;
    }
    // Signed: only continuation bytes lie below 0xC0, leads C2..DF between
    // 0xC1 and 0xE0, and E1..EF between 0xE0 and 0xF0.
    const std::uint32_t cont = Below(v, Splat(0xC0));
    const std::uint32_t lead2 = Below(Splat(0xC1), v) & Below(v, Splat(0xE0));
    const std::uint32_t lead3 =
        Below(Splat(0xE0), v) & Below(v, Splat(0xF0)) & ~Mask(_mm256_cmpeq_epi8(v, Splat(0xED)));
    // A character the block's end cuts is left to the next block.
    const unsigned length = ((lead3 >> 30) & 1) ? 30 : ((lead2 | lead3) >> 31) ? 31 : 32;
    const std::uint32_t inside = _bzhi_u32(~0U, length);
    // The continuation bytes the leads inside need; those of a lead at 29
    // or 30 lie past a cut at 30 or 31 and are checked there too.
    const std::uint32_t expected = (lead2 & inside) << 1 | (lead3 & inside) << 1 | (lead3 & inside) << 2;
    if (((high & ~(cont | lead2 | lead3)) & inside) | ((cont ^ expected) & (inside | expected))) break;

    const std::uint32_t heads = (~high | lead2 | lead3) & inside;  // one output byte each
    // The byte after each (0 after the last, which is never a latin lead inside).
    const __m256i next = _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, 1);
    const std::uint32_t latin = lead2 & Below(v, Splat(0xC6)) & inside;
    // U+0080..U+017F less 0x80: the lead C2..C5 gives bits 7-6, the next byte bits 5-0.
    const __m256i index =
        _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(_mm256_sub_epi8(v, Splat(0xC2)), 6), Splat(0xC0)),
                        _mm256_and_si256(next, Splat(0x3F)));
    const std::uint32_t up = Mask(index);
    // Each table answers the indices with bit 7 set; the lower one sees them flipped.
    const __m256i placed =
        _mm256_or_si256(LookupHigh(upper, index), LookupHigh(lower, _mm256_xor_si256(index, Splat(0x80))));
    // The letter bit: byte (index >> 3) & 15 of the bit table, bit index & 7.
    const __m256i bits =
        _mm256_shuffle_epi8(letter_bits, _mm256_and_si256(_mm256_srli_epi16(index, 3), Splat(0x0F)));
    const __m256i bit = _mm256_shuffle_epi8(bit_of, _mm256_and_si256(index, Splat(0x07)));
    const std::uint32_t letter =
        ~Mask(_mm256_cmpeq_epi8(_mm256_and_si256(bits, bit), _mm256_setzero_si256())) & latin & up;
    letters += _mm_popcnt_u32(letter);
    const std::uint32_t lost = Mask(_mm256_cmpeq_epi8(placed, _mm256_setzero_si256())) & latin;
    __m256i values = _mm256_blendv_epi8(v, placed, BytesOf(latin));
    values = _mm256_blendv_epi8(values, Splat('?'), BytesOf(lost));
    StoreKept(out, values, heads);

    std::int64_t lost_count = _mm_popcnt_u32(lost);
    std::size_t first_lost = lost != 0 ? _tzcnt_u32(lost) : 32;
    for (std::uint32_t others = (lead2 | lead3) & inside & ~latin; others != 0; others &= others - 1) {
      const unsigned k = _tzcnt_u32(others);
      const std::uint8_t* p = in + i + k;
      const unsigned code_point = p[0] >= 0xE0 ? (p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)
                                               : (p[0] & 0x1F) << 6 | (p[1] & 0x3F);
      const std::uint16_t place = places.place[code_point];
      std::uint8_t* at = out + _mm_popcnt_u32(_bzhi_u32(heads, k));
      if (place & PlaceTable::kPlaced) {
        *at = static_cast<std::uint8_t>(place);
        letters += (place & PlaceTable::kLetter) ? 1 : 0;
      } else {
        *at = '?';
        ++lost_count;
        first_lost = std::min<std::size_t>(first_lost, k);
      }
    }
    if (lost_count != 0) {
      if (counts.first_loss == kNoLoss) counts.first_loss = i + first_lost;
      counts.left_out += lost_count;
    }
    out += _mm_popcnt_u32(heads);
    i += length;
  }
  counts.letters += letters;
  out_ref = out;
  return i;
}

}  // namespace trelvane::detail::avx2

#endif
