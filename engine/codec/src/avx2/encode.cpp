// AVX2 encode of a single-byte charset as UTF-8.
#include "scalar/encode.h"
#include "avx2/avx2.h"

#include <array>

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

namespace {

// The UTF-8 lead of a letter by bits 1-4 of its trail, which differ between
// the letters under 0xC4 and those under 0xC5; the lead need not be looked
// up with the trail.
constexpr int LeadSlot(std::uint8_t trail) { return (trail >> 1) & 0x0F; }
constexpr auto kLeadBySlot = [] {
  std::array<std::uint8_t, 16> leads{};
  for (int column = 0; column < kLetterCount; ++column)
    leads[LeadSlot(LetterCode(kUtf8TrailRow, column))] = LetterCode(kUtf8LeadRow, column);
  return leads;
}();
constexpr bool LeadSlotsAgree() {
  for (int column = 0; column < kLetterCount; ++column)
    if (kLeadBySlot[LeadSlot(LetterCode(kUtf8TrailRow, column))] != LetterCode(kUtf8LeadRow, column))
      return false;
  return true;
}
static_assert(LeadSlotsAgree());

// The kSpreadPairs shuffles of two groups, one a lane, by their byte
// offsets in the table (16 times the group's marks).
TRELVANE_AVX2 inline __m256i SpreadMasks(std::uint64_t low_at, std::uint64_t high_at) {
  static_assert(sizeof(kSpreadPairs) == 256 * 16);
  const auto* const masks = reinterpret_cast<const std::uint8_t*>(kSpreadPairs.data());
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + low_at))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + high_at)), 1);
}

// `trails` is EncodeTable::high_trails: 0 for a byte written as nothing,
// else the trail, whose bit 6 marks a letter counted twice.
template <int kRows>
TRELVANE_AVX2 std::size_t EncodeBlocks(const std::uint8_t* in, std::size_t n, std::uint8_t*& out_end,
                                       const RowTable& trail_table, std::int64_t& counted_total,
                                       std::int64_t& pairs_total) {
  // Locals, which the byte stores cannot alias.
  const RowTable trails = trail_table;
  std::uint8_t* out = out_end;
  std::int64_t counted = 0;
  std::int64_t pairs = 0;
  const __m256i leads =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kLeadBySlot.data())));
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    PrefetchAhead(in + i);
    const __m256i v = Load(in + i);
    const std::uint32_t plain = PlainAsciiMask(v);
    if (plain == ~0U) {
      Store(out, v);
      out += 32;
      continue;
    }
    const __m256i trail_flagged = LookupRows<kRows>(trails, v);
    // A trail has bit 7 set; bit 6 moves to bit 7 for the letters counted twice.
    const std::uint32_t letters = Mask(trail_flagged);
    const std::uint32_t twice = Mask(_mm256_slli_epi16(trail_flagged, 1));
    pairs += _mm_popcnt_u32(letters);
    counted += _mm_popcnt_u32(letters) + _mm_popcnt_u32(twice);
    const __m256i lead =
        _mm256_shuffle_epi8(leads, _mm256_and_si256(_mm256_srli_epi16(trail_flagged, 1), Splat(0x0F)));
    const __m256i first = _mm256_blendv_epi8(v, lead, v);
    const __m256i trail = _mm256_andnot_si256(Splat(0x40), trail_flagged);
    const std::uint32_t kept_first = plain | letters;
    if (kept_first != ~0U) {
      // A NUL or a high byte written as nothing (a quote, a dash): each
      // byte's lead and trail go side by side, [f0 t0 f1 t1 ...], and the
      // kept ones are moved together. Their marks (bit 7: the lead is kept,
      // resp. there is a trail) are laid out the same way.
      const __m256i low = _mm256_unpacklo_epi8(first, trail);   // bytes 0-7 | 16-23
      const __m256i high = _mm256_unpackhi_epi8(first, trail);  // bytes 8-15 | 24-31
      const __m256i keep_first = _mm256_or_si256(
          _mm256_andnot_si256(_mm256_or_si256(v, _mm256_cmpeq_epi8(v, _mm256_setzero_si256())), Splat(0x80)),
          trail_flagged);
      const __m256i keep_low = _mm256_unpacklo_epi8(keep_first, trail_flagged);
      const __m256i keep_high = _mm256_unpackhi_epi8(keep_first, trail_flagged);
      out = StoreKept(out, _mm256_permute2x128_si256(low, high, 0x20),
                      Mask(_mm256_permute2x128_si256(keep_low, keep_high, 0x20)));
      out = StoreKept(out, _mm256_permute2x128_si256(low, high, 0x31),
                      Mask(_mm256_permute2x128_si256(keep_low, keep_high, 0x31)));
      continue;
    }
    // Groups of 8 bytes: 0 and 2 in the lanes of `even`, 1 and 3 in those
    // of `odd`, each as [8 first bytes | 8 second bytes].
    const __m256i even = _mm256_unpacklo_epi64(first, trail);
    const __m256i odd = _mm256_unpackhi_epi64(first, trail);
    // The table offset of group g's shuffle: 16 times its 8 marks. (Shifts,
    // not a bit deposit: pdep takes hundreds of cycles on AMD before Zen 3.)
    const __m256i spread_even =
        _mm256_shuffle_epi8(even, SpreadMasks((letters << 4) & 0xFF0, (letters >> 12) & 0xFF0));
    const __m256i spread_odd =
        _mm256_shuffle_epi8(odd, SpreadMasks((letters >> 4) & 0xFF0, (letters >> 20) & 0xFF0));
    const __m128i spread[4] = {_mm256_castsi256_si128(spread_even), _mm256_castsi256_si128(spread_odd),
                               _mm256_extracti128_si256(spread_even, 1),
                               _mm256_extracti128_si256(spread_odd, 1)};
    // Each group starts 8 bytes a group plus one a letter before it in, so
    // the four starts do not wait on one another.
    const int before[4] = {0, _mm_popcnt_u32(letters & 0xFF), _mm_popcnt_u32(letters & 0xFFFF),
                           _mm_popcnt_u32(letters & 0xFFFFFF)};
    for (int g = 0; g < 4; ++g)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * g + before[g]), spread[g]);
    out += 32 + _mm_popcnt_u32(letters);
  }
  out_end = out;
  counted_total += counted;
  pairs_total += pairs;
  return i;
}

}  // namespace

TRELVANE_AVX2 std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                 const EncodeTable& table, EncodeCounts& counts) {
  if (n < 32) return scalar::Encode(in, n, out, table, counts);
  const RowTable trails = MakeRowTable(table.high_trails);
  std::uint8_t* const start = out;
  std::int64_t counted = 0;
  std::int64_t pairs = 0;
  const std::size_t i = WithRowCount(trails, [&](auto rows) {
    return EncodeBlocks<decltype(rows)::value>(in, n, out, trails, counted, pairs);
  });
  counts.letters += counted;
  counts.pairs += pairs;
  out += scalar::Encode(in + i, n - i, out, table, counts);
  return static_cast<std::size_t>(out - start);
}

}  // namespace trelvane::detail::avx2

#endif
