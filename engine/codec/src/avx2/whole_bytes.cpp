// AVX2 whole-code-page conversion of single-byte input.
#include "avx2/avx2.h"
#include "whole_code_page.h"

#include <cstring>

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx2 {

namespace {

// Blocks with no more high bytes than this write each one's entry alone.
constexpr int kFewHighBytes = 7;

TRELVANE_AVX2 inline __m128i Half(__m256i v, int half) {
  return half == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
}

// For four bytes in four slots each, [first, second, third, 0], whose
// second bytes are marked in bits 0-3 of the index and third bytes in bits
// 4-7: the shuffle that gathers the bytes they write at the front.
inline constexpr auto kGatherSlots = [] {
  std::array<std::array<std::uint8_t, 16>, 256> masks{};
  for (int marked = 0; marked < 256; ++marked) {
    int next = 0;
    for (int k = 0; k < 4; ++k) {
      masks[marked][next++] = static_cast<std::uint8_t>(4 * k);
      if (marked & (1 << k)) masks[marked][next++] = static_cast<std::uint8_t>(4 * k + 1);
      if (marked & (16 << k)) masks[marked][next++] = static_cast<std::uint8_t>(4 * k + 2);
    }
    while (next < 16) masks[marked][next++] = 0x80;
  }
  return masks;
}();

// Stores the bytes that four bytes' slots write (see kGatherSlots); may
// write up to 16 bytes past them.
TRELVANE_AVX2 inline std::uint8_t* StoreSlots(std::uint8_t* out, __m128i slots, std::uint32_t seconds,
                                              std::uint32_t thirds) {
  const std::uint32_t marked = (seconds & 0xF) | (thirds & 0xF) << 4;
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(out),
      _mm_shuffle_epi8(slots,
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(kGatherSlots[marked].data()))));
  return out + 4 + _mm_popcnt_u32(marked);
}

// Stores an 8-byte group with no third output bytes, given as [8 first
// bytes | 8 second bytes] and the bytes with a second one marked in the low
// 8 bits of `seconds`; may write up to 8 bytes past them.
TRELVANE_AVX2 inline std::uint8_t* StorePairs(std::uint8_t* out, __m128i group, std::uint32_t seconds) {
  const std::uint32_t marked = seconds & 0xFF;
  _mm_storeu_si128(
      reinterpret_cast<__m128i*>(out),
      _mm_shuffle_epi8(group,
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpreadPairs[marked].data()))));
  return out + 8 + _mm_popcnt_u32(marked);
}

// Bitmaps over the high bytes, looked up with two shuffles and one more a
// bitmap instead of eight: bit h of entry k of a `low` is set when byte
// 0x80 + 16h + k is in its set, and `row` turns a byte's upper nibble into
// its bit h. The sets: letters, losses, and the bytes with a third output
// byte.
struct FlagBits {
  __m256i letter_low, lost_low, third_low, row;
};

TRELVANE_AVX2 inline __m256i Broadcast16(const std::uint8_t* bytes) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(bytes)));
}

TRELVANE_AVX2 inline FlagBits MakeFlagBits(const std::uint8_t* flags, const std::uint8_t* thirds) {
  alignas(16) std::uint8_t letter[16] = {}, lost[16] = {}, third[16] = {}, row[16] = {};
  for (int h = 0; h < 8; ++h) {
    row[8 + h] = static_cast<std::uint8_t>(1 << h);
    for (int k = 0; k < 16; ++k) {
      if (flags[16 * h + k] & 1) letter[k] |= static_cast<std::uint8_t>(1 << h);
      if (flags[16 * h + k] & 2) lost[k] |= static_cast<std::uint8_t>(1 << h);
      if (thirds[16 * h + k] != 0) third[k] |= static_cast<std::uint8_t>(1 << h);
    }
  }
  return {Broadcast16(letter), Broadcast16(lost), Broadcast16(third), Broadcast16(row)};
}

// The block loop; the third output bytes are looked up only in the
// kThirdRows rows of the table that hold any.
template <int kThirdRows>
TRELVANE_AVX2 std::size_t WholeBlocks(const std::uint8_t* in, std::size_t n, std::uint8_t*& out_ref,
                                      const WholeByteEntry* table, const std::uint64_t* words,
                                      const WholeHighColumns& columns, const RowTable& third_rows,
                                      WholeCounts& counts) {
  const int letter_weight = columns.letter_weight;
  const NibbleTable first_table = MakeNibbleTable(columns.first);
  const NibbleTable second_table = MakeNibbleTable(columns.second);
  const RowTable third_table = third_rows;
  const FlagBits flag_bits = MakeFlagBits(columns.flags, columns.third);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low_nibble = _mm256_set1_epi8(0x0F);

  std::uint8_t* out = out_ref;
  std::int64_t letters = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    PrefetchAhead(in + i);
    const __m256i v = Load(in + i);
    const std::uint32_t high = Mask(v);
    if (high == 0) {
      Store(out, v);
      out += 32;
      continue;
    }
    if (_mm_popcnt_u32(high) <= kFewHighBytes) {
      // Few: the ASCII around them is stored as it is, each one's entry
      // written where it falls; the lookups would cost more. Each store
      // of ASCII runs to the block's end, and what follows overwrites the
      // rest, so that no branch depends on the length of a run. The loads
      // reach up to 32 bytes past the block: near the end they read a copy
      // of it instead.
      alignas(32) std::uint8_t block[64];
      const std::uint8_t* source = in + i;
      if (i + 64 > n) {
        Store(block, v);
        Store(block + 32, zero);
        source = block;
      }
      // Bytes 0-2 of `tally` add up what the entries' words hold from bit
      // 32 on: the output bytes beyond the first, the letters and the
      // losses, none of which comes near 256 in a block.
      std::uint32_t rest = high;
      std::size_t from = 0;
      std::uint64_t tally = 0;
      for (;;) {
        const std::size_t extra = tally & 0xFF;
        Store(out + from + extra, Load(source + from));
        if (rest == 0) break;
        const std::size_t to = _tzcnt_u32(rest);
        const std::uint64_t word = words[source[to]];
        std::memcpy(out + to + extra, &word, 4);
        tally += word >> 32;
        from = to + 1;
        rest &= rest - 1;
      }
      letters += static_cast<std::int64_t>((tally >> 8) & 0xFF);
      if ((tally >> 16) & 0xFF) {
        for (std::uint32_t r = high; r != 0; r &= r - 1) {
          if (!table[source[_tzcnt_u32(r)]].lost) continue;
          if (counts.first_loss == kNoLoss) counts.first_loss = i + _tzcnt_u32(r);
          ++counts.left_out;
        }
      }
      out += 32 + (tally & 0xFF);
      continue;
    }
    // Bytes below 0x80 look up 0: they are their own first byte and have no other.
    const __m256i b0 = _mm256_blendv_epi8(v, LookupHigh(first_table, v), v);
    const __m256i b1 = LookupHigh(second_table, v);
    const __m256i row =
        _mm256_shuffle_epi8(flag_bits.row, _mm256_and_si256(_mm256_srli_epi16(v, 4), low_nibble));
    const __m256i low = _mm256_and_si256(v, low_nibble);
    const __m256i letter = _mm256_and_si256(_mm256_shuffle_epi8(flag_bits.letter_low, low), row);
    const __m256i lost_bit = _mm256_and_si256(_mm256_shuffle_epi8(flag_bits.lost_low, low), row);
    letters += letter_weight * _mm_popcnt_u32(~Mask(_mm256_cmpeq_epi8(letter, zero)));
    if (const std::uint32_t lost = ~Mask(_mm256_cmpeq_epi8(lost_bit, zero)); lost != 0) {
      if (counts.first_loss == kNoLoss) counts.first_loss = i + _tzcnt_u32(lost);
      counts.left_out += _mm_popcnt_u32(lost);
    }
    const std::uint32_t seconds = ~Mask(_mm256_cmpeq_epi8(b1, zero));
    const __m256i third_bit = _mm256_and_si256(_mm256_shuffle_epi8(flag_bits.third_low, low), row);
    const std::uint32_t thirds = ~Mask(_mm256_cmpeq_epi8(third_bit, zero));
    if (thirds == 0) {
      // Most letters have no third byte: a block without any needs neither
      // that lookup nor a test for each group.
      for (int half = 0; half < 2; ++half) {
        const __m128i x0 = Half(b0, half), x1 = Half(b1, half);
        out = StorePairs(out, _mm_unpacklo_epi64(x0, x1), seconds >> (16 * half));
        out = StorePairs(out, _mm_unpackhi_epi64(x0, x1), seconds >> (16 * half + 8));
      }
      continue;
    }
    const __m256i b2 = LookupRows<kThirdRows>(third_table, v);
    for (int half = 0; half < 2; ++half) {
      const __m128i x0 = Half(b0, half), x1 = Half(b1, half);
      const __m128i groups[2] = {_mm_unpacklo_epi64(x0, x1), _mm_unpackhi_epi64(x0, x1)};
      const __m128i pairs[2] = {_mm_unpacklo_epi8(x0, x1), _mm_unpackhi_epi8(x0, x1)};
      for (int g = 0; g < 2; ++g) {
        const int at = 16 * half + 8 * g;
        if (((thirds >> at) & 0xFF) == 0) {
          out = StorePairs(out, groups[g], seconds >> at);
          continue;
        }
        // Four slots a byte: [first, second, third, 0].
        const __m128i x2 = Half(b2, half);
        const __m128i third_words =
            g == 0 ? _mm_unpacklo_epi8(x2, _mm_setzero_si128()) : _mm_unpackhi_epi8(x2, _mm_setzero_si128());
        out = StoreSlots(out, _mm_unpacklo_epi16(pairs[g], third_words), seconds >> at, thirds >> at);
        out = StoreSlots(out, _mm_unpackhi_epi16(pairs[g], third_words), seconds >> (at + 4),
                         thirds >> (at + 4));
      }
    }
  }
  counts.letters += letters;
  out_ref = out;
  return i;
}

}  // namespace

// Whole-code-page conversion of single-byte input: each high byte's one to
// three output bytes are looked up with nibble shuffles. Where no byte of an
// 8-byte group writes three, its first and second bytes are spread by one
// shuffle; otherwise each byte gets four slots, and one shuffle squeezes
// together what four bytes' slots write.
TRELVANE_AVX2 std::size_t WholeBytes(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                     const WholeByteEntry* table, WholeCounts& counts,
                                     std::size_t* consumed) {
  const WholeHighColumns columns = HighColumnsOf(table);
  const RowTable third_rows = MakeRowTable(columns.third);
  // Each high byte's entry as one word: its output bytes, then in bits 32
  // on its length less one, its letters and whether it is lost. Only high
  // bytes are looked up.
  std::uint64_t words[256];
  for (int b = 0x80; b < 256; ++b) {
    std::uint64_t word;
    std::memcpy(&word, &table[b], sizeof word);
    words[b] = ((word - (std::uint64_t{1} << 32)) & 0xFFFFFFFFFFFF) | std::uint64_t{table[b].lost != 0} << 48;
  }
  std::uint8_t* const start = out;
  *consumed = WithRowCount(third_rows, [&](auto rows) {
    return WholeBlocks<decltype(rows)::value>(in, n, out, table, words, columns, third_rows, counts);
  });
  return static_cast<std::size_t>(out - start);
}

}  // namespace trelvane::detail::avx2

#endif
