// AVX-512 kernels (BW, VBMI, VBMI2): 64 bytes per step. The 128 high byte
// values are looked up with two-table byte permutes; bytes that vanish are
// squeezed out with byte compress. The portable kernels finish every tail.
#include "kernels.h"
#include "scalar/scalar_loops.h"
#include "whole_code_page.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

// GCC 12's own AVX-512 intrinsics start from an "undefined" vector and trip
// this warning; the code here never reads such a value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define TRELVANE_AVX512 \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

namespace trelvane::detail {
namespace {

// Zen 4 runs compress-to-memory in microcode, so compress into a register
// and store all 64 bytes; the caller's slack absorbs the overhang.
TRELVANE_AVX512 inline std::uint8_t* StoreCompressed(std::uint8_t* out, __mmask64 keep,
                                                     __m512i bytes) {
  _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, bytes));
  return out + _mm_popcnt_u64(keep);
}

// A byte splat the loop keeps in a register: GCC would otherwise build it
// again before each use, with a broadcast from a general register.
TRELVANE_AVX512 inline __m512i Constant(int byte) {
  __m512i v = _mm512_set1_epi8(static_cast<char>(byte));
  asm("" : "+v"(v));
  return v;
}

// Two 64-byte halves of a table over the high byte values 0x80..0xFF.
struct HighTable {
  __m512i low;   // 0x80..0xBF
  __m512i high;  // 0xC0..0xFF
};

TRELVANE_AVX512 inline HighTable LoadHighTable(const std::uint8_t (&values)[128]) {
  return {_mm512_loadu_si512(values), _mm512_loadu_si512(values + 64)};
}

// Looks up every byte with bit 7 set; the result for other bytes is meaningless.
TRELVANE_AVX512 inline __m512i LookupHigh(const HighTable& table, __m512i bytes) {
  return _mm512_permutex2var_epi8(table.low, bytes, table.high);
}

TRELVANE_AVX512 std::int64_t Recode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                    const RecodeTable& table, std::int64_t* high_count) {
  if (n < 64) return scalar::Recode(in, n, out, table, high_count);
  std::uint8_t map[128], counts[128];
  std::memcpy(map, table.map.data() + 128, 128);
  std::memcpy(counts, table.counts.data() + 128, 128);
  const HighTable map_table = LoadHighTable(map);
  const HighTable count_table = LoadHighTable(counts);

  std::int64_t count = 0;
  std::int64_t highs = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(v);
    if (high == 0) {
      _mm512_storeu_si512(out + i, v);
      continue;
    }
    highs += static_cast<std::int64_t>(_mm_popcnt_u64(high));
    _mm512_storeu_si512(out + i, _mm512_mask_mov_epi8(v, high, LookupHigh(map_table, v)));
    const __m512i flags = LookupHigh(count_table, v);
    count += static_cast<std::int64_t>(_mm_popcnt_u64(_mm512_mask_test_epi8_mask(high, flags, flags)));
  }
  *high_count += highs;
  return count + scalar::Recode(in + i, n - i, out + i, table, high_count);
}

TRELVANE_AVX512 std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                   const EncodeTable& table, EncodeCounts& counts) {
  if (n < 64) return scalar::Encode(in, n, out, table, counts);
  const HighTable lead_table = LoadHighTable(table.high_leads);
  const HighTable trail_table = LoadHighTable(table.high_trails);
  const __m512i twice_bit = _mm512_set1_epi8(0x40);
  // Byte j of the first (second) half goes to slots 2j and 2j + 1.
  alignas(64) std::uint8_t spread_low[64], spread_high[64];
  for (int j = 0; j < 32; ++j) {
    spread_low[2 * j] = static_cast<std::uint8_t>(j);
    spread_low[2 * j + 1] = static_cast<std::uint8_t>(64 + j);
    spread_high[2 * j] = static_cast<std::uint8_t>(32 + j);
    spread_high[2 * j + 1] = static_cast<std::uint8_t>(96 + j);
  }
  const __m512i spread_first = _mm512_load_si512(spread_low);
  const __m512i spread_second = _mm512_load_si512(spread_high);
  constexpr std::uint64_t kEvenSlots = 0x5555555555555555ULL;
  constexpr std::uint64_t kOddSlots = 0xAAAAAAAAAAAAAAAAULL;

  std::uint8_t* const start = out;
  std::int64_t counted = 0;
  std::int64_t pairs = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(v);
    const __mmask64 nonzero = _mm512_test_epi8_mask(v, v);
    if (high == 0 && nonzero == ~__mmask64{0}) {
      _mm512_storeu_si512(out, v);
      out += 64;
      continue;
    }
    const __m512i lead = LookupHigh(lead_table, v);
    const __m512i trail_flagged = LookupHigh(trail_table, v);
    const __mmask64 letters = _mm512_mask_test_epi8_mask(high, lead, lead);
    const __mmask64 twice = _mm512_mask_test_epi8_mask(high, trail_flagged, twice_bit);
    pairs += static_cast<std::int64_t>(_mm_popcnt_u64(letters));
    counted += static_cast<std::int64_t>(_mm_popcnt_u64(letters) + _mm_popcnt_u64(twice));

    const __m512i first = _mm512_mask_mov_epi8(v, high, lead);
    const __m512i trail = _mm512_andnot_si512(twice_bit, trail_flagged);
    const std::uint64_t keep_first = (nonzero & ~high) | letters;
    const std::uint64_t keep_second = letters;
    const __m512i slots_low = _mm512_permutex2var_epi8(first, spread_first, trail);
    const __m512i slots_high = _mm512_permutex2var_epi8(first, spread_second, trail);
    const __mmask64 keep_low = _pdep_u64(keep_first, kEvenSlots) | _pdep_u64(keep_second, kOddSlots);
    const __mmask64 keep_high =
        _pdep_u64(keep_first >> 32, kEvenSlots) | _pdep_u64(keep_second >> 32, kOddSlots);
    out = StoreCompressed(out, keep_low, slots_low);
    out = StoreCompressed(out, keep_high, slots_high);
  }
  counts.letters += counted;
  counts.pairs += pairs;
  out += scalar::Encode(in + i, n - i, out, table, counts);
  return static_cast<std::size_t>(out - start);
}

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
    const __m512i code = _mm512_permutex2var_epi8(
        after_lead0, _mm512_mask_add_epi8(b1, is_lead1, b1, bit6), after_lead1);
    const __mmask64 letters = _mm512_mask_test_epi8_mask(is_lead & trail_ok, code, code);

    // E2 80 90..95 and EF B9 98, EF B9 A3, EF BC 8D become '-'.
    const __mmask64 e2_dash = _mm512_cmpeq_epi8_mask(b0, byte_e2) &
                              _mm512_cmpeq_epi8_mask(b1, continuation) &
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
  counts.letters += counted;
  counts.covered += covered;
  counts.cover = scalar::CoverAt(in, i, counts.cover);
  out += scalar::Decode(in + i, n - i, out, table, counts);
  counts.clean = clean < i ? clean : i + counts.clean;
  return static_cast<std::size_t>(out - start);
}

TRELVANE_AVX512 std::size_t DropNul(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::uint8_t* const start = out;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(in + i);
    const __mmask64 nonzero = _mm512_test_epi8_mask(v, v);
    if (nonzero == ~__mmask64{0}) {
      _mm512_storeu_si512(out, v);
      out += 64;
    } else {
      out = StoreCompressed(out, nonzero, v);
    }
  }
  out += scalar::DropNul(in + i, n - i, out);
  return static_cast<std::size_t>(out - start);
}

TRELVANE_AVX512 void ScanDetect(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                                DetectTally& tally) {
  if (n < 65) return scalar::ScanDetect(in, n, previous, tally);
  // Per high byte value: bit r - 1 set when it is a letter of single-byte charset r.
  std::uint8_t rows_of_byte[128] = {};
  for (int row = kCp775; row <= kIso8859_4; ++row)
    for (int column = 0; column < kLetterCount; ++column)
      rows_of_byte[LetterCode(row, column) - 0x80] |= static_cast<std::uint8_t>(1 << (row - 1));
  const HighTable membership = LoadHighTable(rows_of_byte);
  // Bit 0: a letter trail after 0xC4; bit 1: after 0xC5; by trail byte 0x80..0xBF.
  alignas(64) std::uint8_t trail_bits[64] = {};
  for (int k = 0; k < 64; ++k)
    for (int lead = 0; lead < 2; ++lead)
      if (kTrailColumn[lead][0x80 + k] >= 0) trail_bits[k] |= static_cast<std::uint8_t>(1 << lead);
  const __m512i trail_table = _mm512_load_si512(trail_bits);
  const __m512i lead0 = _mm512_set1_epi8(static_cast<char>(kUtf8Lead0));
  const __m512i lead1 = _mm512_set1_epi8(static_cast<char>(kUtf8Lead1));
  const __m512i top_two = _mm512_set1_epi8(static_cast<char>(0xC0));
  const __m512i continuation = _mm512_set1_epi8(static_cast<char>(0x80));

  // The pair that ends at in[0] began in the previous chunk.
  std::int64_t pairs = IsLetterPair(previous, in[0]) ? 1 : 0;
  std::int64_t letters[6] = {};
  std::size_t i = 0;
  for (; i + 65 <= n; i += 64) {
    const __m512i b0 = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(b0);
    if (high == 0) continue;
    const __m512i rows = LookupHigh(membership, b0);
    for (int row = kCp775; row <= kIso8859_4; ++row)
      letters[row] += static_cast<std::int64_t>(_mm_popcnt_u64(
          _mm512_mask_test_epi8_mask(high, rows, _mm512_set1_epi8(static_cast<char>(1 << (row - 1))))));

    const __m512i b1 = _mm512_loadu_si512(in + i + 1);
    const __mmask64 trail_ok = _mm512_cmpeq_epi8_mask(_mm512_and_si512(b1, top_two), continuation);
    const __m512i trail_kind = _mm512_permutexvar_epi8(b1, trail_table);
    const __mmask64 after0 = _mm512_mask_test_epi8_mask(trail_ok, trail_kind, _mm512_set1_epi8(1));
    const __mmask64 after1 = _mm512_mask_test_epi8_mask(trail_ok, trail_kind, _mm512_set1_epi8(2));
    pairs += static_cast<std::int64_t>(_mm_popcnt_u64((_mm512_cmpeq_epi8_mask(b0, lead0) & after0) |
                                                      (_mm512_cmpeq_epi8_mask(b0, lead1) & after1)));
  }
  for (int row = kCp775; row <= kIso8859_4; ++row) tally.letters[row] += letters[row];
  tally.utf8_pairs += pairs;
  // The pair ending at in[i] was counted above.
  scalar::ScanDetect(in + i, n - i, 0, tally);
}

// Nibble lookups of the UTF-8 check, each table repeated in every lane.
struct Utf8Tables {
  __m512i first_high, first_low, second_high;
  __m512i before1, before2, before3;  // permute indices of the bytes 1, 2, 3 places back
};

TRELVANE_AVX512 inline __m512i Repeated(const std::uint8_t (&table)[16]) {
  alignas(64) std::uint8_t lanes[64];
  for (int k = 0; k < 64; ++k) lanes[k] = table[k % 16];
  return _mm512_load_si512(lanes);
}

// Permute indices of the bytes `places` back (ahead, if negative), built
// once: one loop calls for them again after every block it cannot take.
template <int kPlaces>
TRELVANE_AVX512 inline __m512i BytesBack() {
  alignas(64) static constexpr std::array<std::uint8_t, 64> kIndex = [] {
    std::array<std::uint8_t, 64> index{};
    for (int k = 0; k < 64; ++k) index[k] = static_cast<std::uint8_t>(64 + k - kPlaces);
    return index;
  }();
  return _mm512_load_si512(kIndex.data());
}

// The errors of every byte of `input` with the bytes before it, the last
// ones of `previous`; nonzero bytes mark ill-formed places.
TRELVANE_AVX512 inline __m512i Utf8Errors(const Utf8Tables& tables, __m512i input,
                                          __m512i previous) {
  const __m512i prev1 = _mm512_permutex2var_epi8(previous, tables.before1, input);
  const __m512i prev2 = _mm512_permutex2var_epi8(previous, tables.before2, input);
  const __m512i prev3 = _mm512_permutex2var_epi8(previous, tables.before3, input);
  const __m512i nibble = Constant(0x0F);
  const __m512i first_high =
      _mm512_shuffle_epi8(tables.first_high, _mm512_and_si512(_mm512_srli_epi16(prev1, 4), nibble));
  const __m512i first_low = _mm512_shuffle_epi8(tables.first_low, _mm512_and_si512(prev1, nibble));
  const __m512i second_high =
      _mm512_shuffle_epi8(tables.second_high, _mm512_and_si512(_mm512_srli_epi16(input, 4), nibble));
  // Bit 7 set two bytes after a lead of E0 up and three after one of F0 up.
  const __m512i third = _mm512_subs_epu8(prev2, Constant(0xE0 - 0x80));
  const __m512i fourth = _mm512_subs_epu8(prev3, Constant(0xF0 - 0x80));
  const __m512i must_continue = _mm512_and_si512(_mm512_or_si512(third, fourth), Constant(0x80));
  // (first_high & first_low & second_high) ^ must_continue, in one step.
  return _mm512_xor_si512(
      _mm512_ternarylogic_epi32(first_high, first_low, second_high, 0x80), must_continue);
}

TRELVANE_AVX512 bool CheckUtf8(const std::uint8_t* in, std::size_t n, bool* non_ascii) {
  using E = Utf8NibbleErrors;
  const Utf8Tables tables = {Repeated(E::kFirstHigh), Repeated(E::kFirstLow),
                             Repeated(E::kSecondHigh), BytesBack<1>(), BytesBack<2>(), BytesBack<3>()};
  __m512i previous = _mm512_setzero_si512();
  __m512i errors = _mm512_setzero_si512();
  __mmask64 seen = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i input = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(input);
    if ((high | _mm512_movepi8_mask(previous)) != 0) {
      errors = _mm512_or_si512(errors, Utf8Errors(tables, input, previous));
      seen |= high;
    }
    previous = input;
  }
  // The rest padded with NUL bytes, which also ends a sequence left open.
  const __m512i input = _mm512_maskz_loadu_epi8(_bzhi_u64(~0ULL, static_cast<unsigned>(n - i)), in + i);
  errors = _mm512_or_si512(errors, Utf8Errors(tables, input, previous));
  seen |= _mm512_movepi8_mask(input);
  *non_ascii = seen != 0;
  return _mm512_test_epi8_mask(errors, errors) == 0;
}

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
    const __mmask64 lead3 = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, Constant(0xE1)), Constant(0xF0 - 0xE1)) &
                            ~_mm512_cmpeq_epi8_mask(v, Constant(0xED));
    // A character the block's end cuts is left to the next block.
    const std::size_t length = ((lead3 >> 62) & 1) ? 62 : ((lead2 | lead3) >> 63) ? 63 : 64;
    const __mmask64 inside = _bzhi_u64(~0ULL, static_cast<unsigned>(length));
    const __mmask64 expected = lead2 << 1 | lead3 << 1 | lead3 << 2;
    if (((high & ~(cont | lead2 | lead3)) | (cont ^ expected)) & inside) break;

    const __mmask64 heads = (~high | lead2 | lead3) & inside;  // one output byte each
    const __m512i next = _mm512_permutexvar_epi8(ahead, v);
    const __mmask64 latin = lead2 & _mm512_cmple_epu8_mask(v, Constant(0xC5)) & inside;
    // U+0080..U+017F less 0x80: the lead C2..C5 gives bits 7-6, the next byte bits 5-0.
    const __m512i index = _mm512_ternarylogic_epi32(
        _mm512_slli_epi16(_mm512_sub_epi8(v, Constant(0xC2)), 6), next, Constant(0x3F), 0xD8);
    const __mmask64 upper = _mm512_movepi8_mask(index);
    const __m512i placed = _mm512_mask_blend_epi8(upper, _mm512_permutex2var_epi8(latin0, index, latin1),
                                                  _mm512_permutex2var_epi8(latin2, index, latin3));
    const __m512i letter = _mm512_permutex2var_epi8(letter2, index, letter3);
    letters += static_cast<std::int64_t>(
        _mm_popcnt_u64(_mm512_mask_test_epi8_mask(latin & upper, letter, letter)));
    const __mmask64 lost = _mm512_mask_testn_epi8_mask(latin, placed, placed);
    __m512i values = _mm512_mask_mov_epi8(v, latin, placed);
    values = _mm512_mask_mov_epi8(values, lost, Constant('?'));
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(heads, values));

    std::int64_t lost_count = static_cast<std::int64_t>(_mm_popcnt_u64(lost));
    std::size_t first_lost = lost != 0 ? static_cast<std::size_t>(_tzcnt_u64(lost)) : 64;
    for (__mmask64 others = (lead2 | lead3) & inside & ~latin; others != 0; others &= others - 1) {
      const auto k = static_cast<unsigned>(_tzcnt_u64(others));
      const std::uint8_t* p = in + i + k;
      const unsigned code_point = p[0] >= 0xE0 ? (p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)
                                               : (p[0] & 0x1F) << 6 | (p[1] & 0x3F);
      const std::uint16_t place = places.place[code_point];
      std::uint8_t* at = out + _mm_popcnt_u64(_bzhi_u64(heads, k));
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
    out += _mm_popcnt_u64(heads);
    i += length;
  }
  counts.letters += letters;
  out_ref = out;
  return i;
}

// Slot indices that spread 16 bytes over four slots each: slot 4m + r of
// quarter q takes byte 16q + m, from the second source of a two-source
// permute where r is 1 and `second` is set.
TRELVANE_AVX512 inline __m512i Spread(int quarter, bool second) {
  alignas(64) std::uint8_t index[64];
  for (int k = 0; k < 64; ++k)
    index[k] = static_cast<std::uint8_t>((second && k % 4 == 1 ? 64 : 0) + 16 * quarter + k / 4);
  return _mm512_load_si512(index);
}

// Whole-code-page conversion of single-byte input: each byte's one to three
// output bytes are looked up with two-table permutes, spread over four slots
// per byte, and squeezed together.
TRELVANE_AVX512 std::size_t WholeBytes(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                       const WholeByteEntry* table, WholeCounts& counts,
                                       std::size_t* consumed) {
  alignas(64) std::uint8_t first[128], second[128], third[128], flags[128];
  int letter_weight = 0;
  for (int h = 0; h < 128; ++h) {
    const WholeByteEntry& entry = table[0x80 + h];
    first[h] = entry.bytes[0];
    second[h] = entry.length > 1 ? entry.bytes[1] : 0;
    third[h] = entry.length > 2 ? entry.bytes[2] : 0;
    flags[h] = static_cast<std::uint8_t>((entry.letters != 0 ? 1 : 0) | (entry.lost != 0 ? 2 : 0));
    letter_weight = std::max<int>(letter_weight, entry.letters);
  }
  const HighTable first_table = LoadHighTable(first);
  const HighTable second_table = LoadHighTable(second);
  const HighTable third_table = LoadHighTable(third);
  const HighTable flag_table = LoadHighTable(flags);
  __m512i pairs[4], thirds[4];
  for (int q = 0; q < 4; ++q) {
    pairs[q] = Spread(q, true);  // the first output bytes to slot 0, the second to slot 1
    thirds[q] = Spread(q, false);
  }
  constexpr __mmask64 kSlot0 = 0x1111111111111111ULL;
  constexpr __mmask64 kSlots01 = 0x3333333333333333ULL;
  constexpr __mmask64 kSlot2 = 0x4444444444444444ULL;

  std::uint8_t* const start = out;
  std::int64_t letters = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i v = _mm512_loadu_si512(in + i);
    const __mmask64 high = _mm512_movepi8_mask(v);
    if (high == 0) {
      _mm512_storeu_si512(out, v);
      out += 64;
      continue;
    }
    const __m512i b0 = _mm512_mask_mov_epi8(v, high, LookupHigh(first_table, v));
    const __m512i b1 = _mm512_maskz_mov_epi8(high, LookupHigh(second_table, v));
    const __m512i b2 = _mm512_maskz_mov_epi8(high, LookupHigh(third_table, v));
    const __m512i flag = _mm512_maskz_mov_epi8(high, LookupHigh(flag_table, v));
    letters += letter_weight *
               static_cast<std::int64_t>(_mm_popcnt_u64(_mm512_test_epi8_mask(flag, Constant(1))));
    if (const __mmask64 lost = _mm512_test_epi8_mask(flag, Constant(2)); lost != 0) {
      if (counts.first_loss == kNoLoss) counts.first_loss = i + _tzcnt_u64(lost);
      counts.left_out += static_cast<std::int64_t>(_mm_popcnt_u64(lost));
    }
    for (int q = 0; q < 4; ++q) {
      __m512i slots = _mm512_maskz_permutex2var_epi8(kSlots01, b0, pairs[q], b1);
      slots = _mm512_mask_permutexvar_epi8(slots, kSlot2, thirds[q], b2);
      // The first byte always; the second and third where there are any.
      const __mmask64 keep = _mm512_test_epi8_mask(slots, slots) | kSlot0;
      out = StoreCompressed(out, keep, slots);
    }
  }
  counts.letters += letters;
  *consumed = i;
  return static_cast<std::size_t>(out - start);
}

}  // namespace

const Kernels* Avx512Kernels() {
  static constexpr Kernels kAvx512 = {"avx512", Recode, Encode, Decode, DropNul, ScanDetect, CheckUtf8,
                                      WholeDecode, WholeBytes};
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw") ||
      !__builtin_cpu_supports("avx512vl") || !__builtin_cpu_supports("avx512vbmi") ||
      !__builtin_cpu_supports("avx512vbmi2") || !__builtin_cpu_supports("bmi2") ||
      !__builtin_cpu_supports("popcnt"))
    return nullptr;
  return &kAvx512;
}

}  // namespace trelvane::detail

#else

namespace trelvane::detail {
const Kernels* Avx512Kernels() { return nullptr; }
}  // namespace trelvane::detail

#endif
