// AVX2 kernels: 32 bytes per step. Runs of plain ASCII move as whole vectors;
// dense blocks of high bytes are looked up with eight nibble shuffles; the
// rest goes byte by byte as in the portable kernels, which finish every tail.
#include "kernels.h"
#include "scalar/scalar_loops.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

#define TRELVANE_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace trelvane::detail {
namespace {

// Below this many bytes needing work in a 32-byte block, the byte-by-byte
// loop beats the eight-shuffle lookups of detection.
constexpr int kFewHighBytes = 6;
// Decoding, which counts whole blocks anyway, goes byte by byte only for
// blocks of one or two high bytes (measured on prose).
constexpr int kFewHighBytesToDecode = 2;

// A 128-entry table over the high byte values, as eight 16-entry shuffle
// tables (one per high nibble 8..F), each repeated in both lanes.
struct NibbleTable {
  __m256i rows[8];
};

TRELVANE_AVX2 NibbleTable MakeNibbleTable(const std::uint8_t* high_values) {
  NibbleTable table;
  for (int h = 0; h < 8; ++h) {
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high_values + 16 * h));
    table.rows[h] = _mm256_broadcastsi128_si256(row);
  }
  return table;
}

// The table entry of every byte with bit 7 set; 0 for the others.
TRELVANE_AVX2 inline __m256i LookupHigh(const NibbleTable& table, __m256i v) {
  const __m256i low_nibble = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
  const __m256i high_nibble = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
  __m256i result = _mm256_setzero_si256();
  for (int h = 0; h < 8; ++h) {
    const __m256i here = _mm256_cmpeq_epi8(high_nibble, _mm256_set1_epi8(static_cast<char>(8 + h)));
    result = _mm256_or_si256(result, _mm256_and_si256(here, _mm256_shuffle_epi8(table.rows[h], low_nibble)));
  }
  return result;
}

// A 16-byte table in both lanes, for byte shuffles.
TRELVANE_AVX2 inline __m256i Repeated(const std::array<std::uint8_t, 16>& table) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

TRELVANE_AVX2 inline __m256i Load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TRELVANE_AVX2 inline void Store(std::uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Bit k set when byte k lies in 0x01..0x7F.
TRELVANE_AVX2 inline std::uint32_t PlainAsciiMask(__m256i v) {
  const __m256i zero = _mm256_cmpeq_epi8(v, _mm256_setzero_si256());
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(v, zero)));
}

TRELVANE_AVX2 std::int64_t Recode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                  const RecodeTable& table, std::int64_t* high_count) {
  if (n < 32) return scalar::Recode(in, n, out, table, high_count);
  const NibbleTable map = MakeNibbleTable(table.map.data() + 128);
  const NibbleTable counts = MakeNibbleTable(table.counts.data() + 128);
  std::int64_t count = 0;
  std::int64_t highs = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = Load(in + i);
    std::uint32_t high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    const int high_bytes = _mm_popcnt_u32(high);
    highs += high_bytes;
    if (high_bytes >= 6) {
      Store(out + i, _mm256_blendv_epi8(v, LookupHigh(map, v), v));
      const __m256i letters = _mm256_cmpgt_epi8(LookupHigh(counts, v), _mm256_setzero_si256());
      count += _mm_popcnt_u32(static_cast<std::uint32_t>(_mm256_movemask_epi8(letters)));
      continue;
    }
    Store(out + i, v);
    for (; high != 0; high = _blsr_u32(high)) {
      const std::size_t k = i + _tzcnt_u32(high);
      out[k] = table.map[in[k]];
      count += table.counts[in[k]];
    }
  }
  *high_count += highs;
  return count + scalar::Recode(in + i, n - i, out + i, table, high_count);
}

TRELVANE_AVX2 inline std::uint32_t Mask(__m256i v) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

TRELVANE_AVX2 inline __m256i Splat(int byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }

// For an 8-byte group whose letters are marked in the index: the shuffle
// that spreads [8 first bytes | 8 trail bytes] into UTF-8 order, each letter's
// trail right after its lead.
constexpr auto kSpreadLetters = [] {
  std::array<std::array<std::uint8_t, 16>, 256> masks{};
  for (int letters = 0; letters < 256; ++letters) {
    int next = 0;
    for (int k = 0; k < 8; ++k) {
      masks[letters][next++] = static_cast<std::uint8_t>(k);
      if (letters & (1 << k)) masks[letters][next++] = static_cast<std::uint8_t>(8 + k);
    }
    while (next < 16) masks[letters][next++] = 0x80;
  }
  return masks;
}();

TRELVANE_AVX2 std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                 const EncodeTable& table, EncodeCounts& counts) {
  if (n < 32) return scalar::Encode(in, n, out, table, counts);
  const NibbleTable lead_table = MakeNibbleTable(table.high_leads);
  const NibbleTable trail_table = MakeNibbleTable(table.high_trails);

  std::uint8_t* const start = out;
  std::int64_t counted = 0;
  std::int64_t pairs = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = Load(in + i);
    const std::uint32_t plain = PlainAsciiMask(v);
    if (plain == ~0U) {
      Store(out, v);
      out += 32;
      continue;
    }
    const __m256i lead = LookupHigh(lead_table, v);
    const std::uint32_t letters = ~Mask(_mm256_cmpeq_epi8(lead, _mm256_setzero_si256()));
    if ((plain | letters) != ~0U) {  // a NUL or a high byte that vanishes: rare in text
      out += scalar::Encode(in + i, 32, out, table, counts);
      continue;
    }
    const __m256i trail_flagged = LookupHigh(trail_table, v);
    pairs += _mm_popcnt_u32(letters);
    counted += _mm_popcnt_u32(letters) +
               _mm_popcnt_u32(Mask(_mm256_cmpeq_epi8(_mm256_and_si256(trail_flagged, Splat(0x40)), Splat(0x40))));
    const __m256i first = _mm256_blendv_epi8(v, lead, v);
    const __m256i trail = _mm256_andnot_si256(Splat(0x40), trail_flagged);
    for (int half = 0; half < 2; ++half) {
      const __m128i first_half = half == 0 ? _mm256_castsi256_si128(first) : _mm256_extracti128_si256(first, 1);
      const __m128i trail_half = half == 0 ? _mm256_castsi256_si128(trail) : _mm256_extracti128_si256(trail, 1);
      const __m128i groups[2] = {_mm_unpacklo_epi64(first_half, trail_half),
                                 _mm_unpackhi_epi64(first_half, trail_half)};
      for (int g = 0; g < 2; ++g) {
        const std::uint32_t marked = (letters >> (16 * half + 8 * g)) & 0xFF;
        const __m128i spread = _mm_shuffle_epi8(
            groups[g], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpreadLetters[marked].data())));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), spread);
        out += 8 + _mm_popcnt_u32(marked);
      }
    }
  }
  counts.letters += counted;
  counts.pairs += pairs;
  out += scalar::Encode(in + i, n - i, out, table, counts);
  return static_cast<std::size_t>(out - start);
}

// Shuffle masks that gather the kept bytes of an 8-byte group at its front.
constexpr auto kGatherKept = [] {
  std::array<std::array<std::uint8_t, 8>, 256> masks{};
  for (int keep = 0; keep < 256; ++keep) {
    int next = 0;
    for (int k = 0; k < 8; ++k)
      if (keep & (1 << k)) masks[keep][next++] = static_cast<std::uint8_t>(k);
  }
  return masks;
}();

// Stores the bytes of `values` whose bit is set in `keep`, in order; may
// write up to 8 bytes past the ones it keeps.
TRELVANE_AVX2 inline std::uint8_t* StoreKept(std::uint8_t* out, __m256i values, std::uint32_t keep) {
  for (int half = 0; half < 2; ++half) {
    const __m128i bytes = half == 0 ? _mm256_castsi256_si128(values) : _mm256_extracti128_si256(values, 1);
    for (int g = 0; g < 2; ++g) {
      const std::uint32_t kept = (keep >> (16 * half + 8 * g)) & 0xFF;
      __m128i gather = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kGatherKept[kept].data()));
      if (g == 1) gather = _mm_add_epi8(gather, _mm_set1_epi8(8));  // the upper eight bytes
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, gather));
      out += _mm_popcnt_u32(kept);
    }
  }
  return out;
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
    const bool sparse = _mm_popcnt_u32(~ascii) <= kFewHighBytesToDecode;
    // After a block that lost nothing, a dense block most likely loses
    // nothing either, and then its letters and dashes tell what it covers.
    const bool try_lossless = lossless && !sparse;
    int block_covered = try_lossless ? 0 : CountCovered(b0, b1, b2, covering);
    std::uint8_t* const block_out = out;
    // Every byte not written nor covered is a character left out.
    auto note_loss = [&] {
      covered += block_covered;
      lossless = (out - block_out) + block_covered == 32;
      if (clean == n && !lossless) clean = i;
    };
    if (sparse) {  // byte by byte is cheaper
      out += scalar::Decode<false>(in + i, 32, out, table, counts);
      note_loss();
      continue;
    }

    const __m256i is_lead1 = _mm256_cmpeq_epi8(b0, Splat(kUtf8Lead1));
    const __m256i is_lead = _mm256_or_si256(_mm256_cmpeq_epi8(b0, Splat(kUtf8Lead0)), is_lead1);
    const __m256i nibble = _mm256_and_si256(b1, Splat(0x0F));
    const __m256i code = _mm256_blendv_epi8(_mm256_shuffle_epi8(codes0, nibble),
                                            _mm256_shuffle_epi8(codes1, nibble), is_lead1);
    const __m256i trail = _mm256_blendv_epi8(_mm256_shuffle_epi8(trails0, nibble),
                                             _mm256_shuffle_epi8(trails1, nibble), is_lead1);
    const __m256i letters = _mm256_and_si256(is_lead, _mm256_cmpeq_epi8(trail, b1));

    // E2 80 90..95 and EF B9 98, EF B9 A3, EF BC 8D become '-'.
    const __m256i b2_less_90 = _mm256_sub_epi8(b2, Splat(0x90));
    const __m256i e2_dash = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpeq_epi8(b0, Splat(0xE2)), _mm256_cmpeq_epi8(b1, Splat(0x80))),
        _mm256_cmpeq_epi8(_mm256_min_epu8(b2_less_90, Splat(5)), b2_less_90));
    const __m256i ef_dash = _mm256_and_si256(
        _mm256_cmpeq_epi8(b0, Splat(0xEF)),
        _mm256_or_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(b1, Splat(0xB9)),
                             _mm256_or_si256(_mm256_cmpeq_epi8(b2, Splat(0x98)),
                                             _mm256_cmpeq_epi8(b2, Splat(0xA3)))),
            _mm256_and_si256(_mm256_cmpeq_epi8(b1, Splat(0xBC)), _mm256_cmpeq_epi8(b2, Splat(0x8D)))));
    const __m256i dashes = _mm256_or_si256(e2_dash, ef_dash);

    __m256i value = _mm256_blendv_epi8(b0, code, letters);
    value = _mm256_blendv_epi8(value, Splat('-'), dashes);
    const std::uint32_t letter_mask = Mask(letters);
    const std::uint32_t dash_mask = Mask(dashes);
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
  counts.letters += counted;
  counts.covered += covered;
  counts.cover = scalar::CoverAt(in, i, counts.cover);
  out += scalar::Decode(in + i, n - i, out, table, counts);
  counts.clean = clean < i ? clean : i + counts.clean;
  return static_cast<std::size_t>(out - start);
}

TRELVANE_AVX2 std::size_t DropNul(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
  std::uint8_t* const start = out;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = Load(in + i);
    Store(out, v);
    const std::uint32_t zeros =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
    if (zeros == 0) {
      out += 32;
      continue;
    }
    for (std::size_t k = i; k < i + 32; ++k) {
      *out = in[k];
      out += in[k] != 0;
    }
  }
  out += scalar::DropNul(in + i, n - i, out);
  return static_cast<std::size_t>(out - start);
}

TRELVANE_AVX2 void ScanDetect(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                              DetectTally& tally) {
  if (n < 33) return scalar::ScanDetect(in, n, previous, tally);
  // Per high byte value: bit r - 1 set when it is a letter of single-byte charset r.
  std::uint8_t rows_of_byte[128] = {};
  for (int row = kCp775; row <= kIso8859_4; ++row)
    for (int column = 0; column < kLetterCount; ++column)
      rows_of_byte[LetterCode(row, column) - 0x80] |= static_cast<std::uint8_t>(1 << (row - 1));
  const NibbleTable membership = MakeNibbleTable(rows_of_byte);
  // Bit 0: a letter trail after 0xC4; bit 1: after 0xC5; by trail byte.
  std::uint8_t trail_bits[128] = {};
  for (int k = 0; k < 128; ++k)
    for (int lead = 0; lead < 2; ++lead)
      if (kTrailColumn[lead][0x80 + k] >= 0) trail_bits[k] |= static_cast<std::uint8_t>(1 << lead);
  const NibbleTable trails = MakeNibbleTable(trail_bits);

  // The pair that ends at in[0] began in the previous chunk.
  std::int64_t pairs = IsLetterPair(previous, in[0]) ? 1 : 0;
  std::int64_t letters[6] = {};
  std::size_t i = 0;
  for (; i + 33 <= n; i += 32) {
    const __m256i b0 = Load(in + i);
    std::uint32_t high = Mask(b0);
    if (high == 0) continue;
    if (_mm_popcnt_u32(high) <= kFewHighBytes) {  // sparse text: byte by byte is cheaper
      for (; high != 0; high = _blsr_u32(high)) {
        const std::size_t k = i + _tzcnt_u32(high);
        ++tally.histogram[in[k]];
        pairs += IsLetterPair(in[k], in[k + 1]);
      }
      continue;
    }
    const __m256i rows = LookupHigh(membership, b0);
    for (int row = kCp775; row <= kIso8859_4; ++row) {
      const __m256i bit = Splat(1 << (row - 1));
      letters[row] += _mm_popcnt_u32(Mask(_mm256_cmpeq_epi8(_mm256_and_si256(rows, bit), bit)));
    }
    const __m256i trail_kind = LookupHigh(trails, Load(in + i + 1));
    const __m256i after0 = _mm256_cmpeq_epi8(_mm256_and_si256(trail_kind, Splat(1)), Splat(1));
    const __m256i after1 = _mm256_cmpeq_epi8(_mm256_and_si256(trail_kind, Splat(2)), Splat(2));
    pairs += _mm_popcnt_u32(
        Mask(_mm256_or_si256(_mm256_and_si256(_mm256_cmpeq_epi8(b0, Splat(kUtf8Lead0)), after0),
                             _mm256_and_si256(_mm256_cmpeq_epi8(b0, Splat(kUtf8Lead1)), after1))));
  }
  for (int row = kCp775; row <= kIso8859_4; ++row) tally.letters[row] += letters[row];
  tally.utf8_pairs += pairs;
  // The pair ending at in[i] was counted above.
  scalar::ScanDetect(in + i, n - i, 0, tally);
}

// Nibble lookups of the UTF-8 check, each table repeated in both lanes.
struct Utf8Tables {
  __m256i first_high, first_low, second_high;
};

TRELVANE_AVX2 inline __m256i Repeated(const std::uint8_t (&table)[16]) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// The errors of every byte of `input` with the bytes before it, the last
// ones of `previous`; nonzero bytes mark ill-formed places.
TRELVANE_AVX2 inline __m256i Utf8Errors(const Utf8Tables& tables, __m256i input, __m256i previous) {
  const __m256i carried = _mm256_permute2x128_si256(previous, input, 0x21);
  const __m256i prev1 = _mm256_alignr_epi8(input, carried, 15);
  const __m256i prev2 = _mm256_alignr_epi8(input, carried, 14);
  const __m256i prev3 = _mm256_alignr_epi8(input, carried, 13);
  const __m256i nibble = Splat(0x0F);
  const __m256i first_high =
      _mm256_shuffle_epi8(tables.first_high, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
  const __m256i first_low = _mm256_shuffle_epi8(tables.first_low, _mm256_and_si256(prev1, nibble));
  const __m256i second_high =
      _mm256_shuffle_epi8(tables.second_high, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
  const __m256i pair = _mm256_and_si256(_mm256_and_si256(first_high, first_low), second_high);
  // Bit 7 set two bytes after a lead of E0 up and three after one of F0 up.
  const __m256i third = _mm256_subs_epu8(prev2, Splat(0xE0 - 0x80));
  const __m256i fourth = _mm256_subs_epu8(prev3, Splat(0xF0 - 0x80));
  const __m256i must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), Splat(0x80));
  return _mm256_xor_si256(pair, must_continue);
}

TRELVANE_AVX2 bool CheckUtf8(const std::uint8_t* in, std::size_t n, bool* non_ascii) {
  using E = Utf8NibbleErrors;
  const Utf8Tables tables = {Repeated(E::kFirstHigh), Repeated(E::kFirstLow), Repeated(E::kSecondHigh)};
  __m256i previous = _mm256_setzero_si256();
  __m256i errors = _mm256_setzero_si256();
  __m256i seen = _mm256_setzero_si256();
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i input = Load(in + i);
    if (Mask(input) != 0 || Mask(previous) != 0) {
      errors = _mm256_or_si256(errors, Utf8Errors(tables, input, previous));
      seen = _mm256_or_si256(seen, input);
    }
    previous = input;
  }
  // The rest padded with NUL bytes, which also ends a sequence left open.
  alignas(32) std::uint8_t last[32] = {};
  std::memcpy(last, in + i, n - i);
  const __m256i input = Load(last);
  errors = _mm256_or_si256(errors, Utf8Errors(tables, input, previous));
  seen = _mm256_or_si256(seen, input);
  *non_ascii = Mask(seen) != 0;
  return _mm256_testz_si256(errors, errors) != 0;
}

}  // namespace

const Kernels* Avx2Kernels() {
  static constexpr Kernels kAvx2 = {"avx2", Recode, Encode, Decode, DropNul, ScanDetect, CheckUtf8, nullptr, nullptr};
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2") ||
      !__builtin_cpu_supports("popcnt"))
    return nullptr;
  return &kAvx2;
}

}  // namespace trelvane::detail

#else

namespace trelvane::detail {
const Kernels* Avx2Kernels() { return nullptr; }
}  // namespace trelvane::detail

#endif
