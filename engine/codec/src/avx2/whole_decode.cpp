// AVX2 whole-code-page decode of UTF-8 to a single-byte code page.
#include "avx2/avx2.h"
#include "whole_code_page.h"

#include <algorithm>

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

namespace {

// Blocks with no more characters than this look each one up alone; the
// shuffles would cost more.
constexpr int kFewCharacters = 2;

// kGatherKept for the upper eight bytes of 16: each index 8 more.
inline constexpr auto kGatherKeptHigh = [] {
  auto masks = kGatherKept;
  for (auto& mask : masks)
    for (auto& index : mask) index = static_cast<std::uint8_t>(index + 8);
  return masks;
}();

// StoreKept, each 16 bytes in one shuffle: the kept bytes of the lower
// eight gather in bytes 0-7 and those of the upper eight in bytes 8-15,
// which are stored right after the kept ones of the lower.
TRELVANE_AVX2 inline std::uint8_t* StoreKept16(std::uint8_t* out, __m128i bytes, std::uint32_t keep) {
  const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kGatherKept[keep & 0xFF].data()));
  const __m128i gather = _mm_unpacklo_epi64(
      low, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kGatherKeptHigh[keep >> 8].data())));
  const __m128i kept = _mm_shuffle_epi8(bytes, gather);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), kept);
  // The upper half moved down and stored as 8 bytes: stored as a double, it
  // would need an aligned address.
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + _mm_popcnt_u32(keep & 0xFF)),
                   _mm_unpackhi_epi64(kept, kept));
  return out + _mm_popcnt_u32(keep);
}

TRELVANE_AVX2 inline void StoreKept32(std::uint8_t* out, __m256i values, std::uint32_t keep) {
  out = StoreKept16(out, _mm256_castsi256_si128(values), keep & 0xFFFF);
  StoreKept16(out, _mm256_extracti128_si256(values, 1), keep >> 16);
}

// LookupHigh of a byte given as its position in the table (byte - 0x80).
TRELVANE_AVX2 inline __m256i LookupPosition(const NibbleTable& table, __m256i index) {
  __m256i result = _mm256_shuffle_epi8(table.rows[0], index);
  for (int h = 1; h < 8; ++h) {
    index = _mm256_subs_epi8(index, Splat(16));
    result = _mm256_xor_si256(result, _mm256_shuffle_epi8(table.rows[h], index));
  }
  return result;
}

// Signed byte comparisons: a < b.
TRELVANE_AVX2 inline std::uint32_t Below(__m256i a, __m256i b) { return Mask(_mm256_cmpgt_epi8(b, a)); }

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
  // The continuation bytes at the start of the block that the last block's
  // characters took (bits 0-1); the block always moves on by 32, so that no
  // load waits for the one before.
  std::uint32_t carried = 0;
  // Each character's bytes up to two past the block are read.
  while (i + 34 <= n) {
    const __m256i v = Load(in + i);
    const std::uint32_t high = Mask(v);
    if (high == 0) {  // nothing was carried: those would be high bytes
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
    // The continuation bytes the leads need, the two bytes past the block among them.
    const std::uint64_t expected = std::uint64_t{lead2 | lead3} << 1 | std::uint64_t{lead3} << 2 | carried;
    // The two bytes past the block are the last two of the block two bytes on.
    const std::uint64_t cont_past = std::uint64_t{Below(Load(in + i + 2), Splat(0xC0)) >> 30} << 32;
    if ((high & ~(cont | lead2 | lead3)) | (((cont | cont_past) ^ expected) & (expected | 0xFFFFFFFFULL)))
      break;
    const std::uint32_t heads = ~high | lead2 | lead3;  // one output byte each
    const std::uint32_t leads = lead2 | lead3;
    std::uint32_t latin = 0;  // the characters placed here; the others one by one below
    std::uint32_t lost = 0;
    if (_mm_popcnt_u32(leads) <= kFewCharacters) {
      StoreKept32(out, v, heads);
    } else {
      // C2..C5, as bytes.
      const __m256i latin_bytes =
          _mm256_and_si256(_mm256_cmpgt_epi8(v, Splat(0xC1)), _mm256_cmpgt_epi8(Splat(0xC6), v));
      latin = Mask(latin_bytes);
      const __m256i next = Load(in + i + 1);  // the byte after each
      // The position in the table of U+0100..U+017F (C4, C5: bit 7 clear) or
      // of U+0080..U+00FF (C2, C3: bit 7 set): the lead's bits 1-0 give bits
      // 7-6, the next byte bits 5-0.
      const __m256i index = _mm256_or_si256(_mm256_and_si256(_mm256_slli_epi16(v, 6), Splat(0xC0)),
                                            _mm256_and_si256(next, Splat(0x3F)));
      const std::uint32_t up = latin & ~Mask(index);
      // A shuffle gives 0 where the position has bit 7 set: each table
      // answers its own. Lithuanian text mostly needs the upper one alone.
      __m256i placed = _mm256_setzero_si256();
      if (up != 0) {
        placed = LookupPosition(upper, index);
        // The letter bit: byte (index >> 3) & 15 of the bit table, bit index & 7.
        const __m256i bits =
            _mm256_shuffle_epi8(letter_bits, _mm256_and_si256(_mm256_srli_epi16(index, 3), Splat(0x0F)));
        const __m256i bit = _mm256_shuffle_epi8(bit_of, _mm256_and_si256(index, Splat(0x07)));
        letters += _mm_popcnt_u32(
            ~Mask(_mm256_cmpeq_epi8(_mm256_and_si256(bits, bit), _mm256_setzero_si256())) & up);
      }
      if (latin != up)
        placed = _mm256_or_si256(placed, LookupPosition(lower, _mm256_xor_si256(index, Splat(0x80))));
      const __m256i lost_bytes =
          _mm256_and_si256(_mm256_cmpeq_epi8(placed, _mm256_setzero_si256()), latin_bytes);
      lost = Mask(lost_bytes);
      __m256i values = _mm256_blendv_epi8(v, placed, latin_bytes);
      values = _mm256_blendv_epi8(values, Splat('?'), lost_bytes);
      StoreKept32(out, values, heads);
    }

    std::int64_t lost_count = _mm_popcnt_u32(lost);
    std::size_t first_lost = lost != 0 ? _tzcnt_u32(lost) : 32;
    for (std::uint32_t others = leads & ~latin; others != 0; others &= others - 1) {
      const unsigned k = _tzcnt_u32(others);
      if (!PlaceCharacter(in + i + k, places, out + _mm_popcnt_u32(_bzhi_u32(heads, k)), letters)) {
        ++lost_count;
        first_lost = std::min<std::size_t>(first_lost, k);
      }
    }
    if (lost_count != 0) {
      if (counts.first_loss == kNoLoss) counts.first_loss = i + first_lost;
      counts.left_out += lost_count;
    }
    out += _mm_popcnt_u32(heads);
    i += 32;
    carried = static_cast<std::uint32_t>(expected >> 32);
  }
  counts.letters += letters;
  out_ref = out;
  return i + _mm_popcnt_u32(carried);  // past the bytes already taken
}

}  // namespace trelvane::detail::avx2

#endif
