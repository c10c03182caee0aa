// AVX2 kernels: 32 bytes per step. Runs of plain ASCII move as whole vectors;
// dense blocks of high bytes are looked up with eight nibble shuffles; the
// rest goes byte by byte as in the portable kernels, which finish every tail.
// One file per operation; this header holds what they share, and
// avx2_kernels.cpp fills their table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "kernels.h"

#if TRELVANE_X86_64_KERNELS
#include <immintrin.h>

#define TRELVANE_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace trelvane::detail::avx2 {

// A 128-entry table over the high byte values, as eight 16-entry shuffle
// tables, each repeated in both lanes. Row h holds entries 16h..16h+15
// XORed with those of row h - 1, so that a lookup XORs the rows its byte
// reaches: row h answers every byte from 0x80 + 16h on.
struct NibbleTable {
  __m256i rows[8];
};

TRELVANE_AVX2 inline NibbleTable MakeNibbleTable(const std::uint8_t* high_values) {
  NibbleTable table;
  __m128i before = _mm_setzero_si128();
  for (int h = 0; h < 8; ++h) {
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high_values + 16 * h));
    table.rows[h] = _mm256_broadcastsi128_si256(_mm_xor_si128(row, before));
    before = row;
  }
  return table;
}

// The table entry of every byte with bit 7 set; 0 for the others. The index
// starts at byte - 0x80 (negative for the others) and drops by 16 a row; a
// shuffle gives 0 wherever it has gone negative.
TRELVANE_AVX2 inline __m256i LookupHigh(const NibbleTable& table, __m256i v) {
  __m256i index = _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80)));
  __m256i result = _mm256_shuffle_epi8(table.rows[0], index);
  for (int h = 1; h < 8; ++h) {
    index = _mm256_subs_epi8(index, _mm256_set1_epi8(16));
    result = _mm256_xor_si256(result, _mm256_shuffle_epi8(table.rows[h], index));
  }
  return result;
}

// The same lookup for a table that is 0 outside a few rows (the letters of
// one charset): only the rows from the first nonzero one to the last are
// kept, and the one after it that cancels it (unless the last is row 7).
// Bytes below them index nothing, bytes above them XOR to 0.
struct RowTable {
  __m256i rows[8];
  __m256i first;  // 16 times the row of rows[0], in every byte
  int count;      // rows kept, 0 for an all-zero table
};

TRELVANE_AVX2 inline RowTable MakeRowTable(const std::uint8_t* high_values) {
  RowTable table{};
  int first = 8, last = -1;
  for (int h = 0; h < 8; ++h) {
    for (int k = 0; k < 16; ++k) {
      if (high_values[16 * h + k] != 0) {
        first = first < h ? first : h;
        last = h;
      }
    }
  }
  if (last < 0) return table;
  const int end = last < 7 ? last + 1 : 7;
  __m128i before = _mm_setzero_si128();
  for (int h = first; h <= end; ++h) {
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(high_values + 16 * h));
    table.rows[h - first] = _mm256_broadcastsi128_si256(_mm_xor_si128(row, before));
    before = row;
  }
  table.first = _mm256_set1_epi8(static_cast<char>(16 * first));
  table.count = end - first + 1;
  return table;
}

// LookupHigh over the kRows rows kept (kRows == table.count). A loop keeps
// its own copy of the table: one it reads through a reference is read
// again after every byte store, which may alias it.
template <int kRows>
TRELVANE_AVX2 inline __m256i LookupRows(const RowTable& table, __m256i v) {
  if constexpr (kRows == 0) {
    return _mm256_setzero_si256();
  } else {
    __m256i index =
        _mm256_subs_epi8(_mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(0x80))), table.first);
    __m256i result = _mm256_shuffle_epi8(table.rows[0], index);
    for (int h = 1; h < kRows; ++h) {
      index = _mm256_subs_epi8(index, _mm256_set1_epi8(16));
      result = _mm256_xor_si256(result, _mm256_shuffle_epi8(table.rows[h], index));
    }
    return result;
  }
}

// Calls body(std::integral_constant<int, table.count>{}), so that a loop
// is compiled once for each number of rows.
template <typename Body>
inline decltype(auto) WithRowCount(const RowTable& table, Body&& body) {
  switch (table.count) {
    case 0:
      return body(std::integral_constant<int, 0>{});
    case 1:
      return body(std::integral_constant<int, 1>{});
    case 2:
      return body(std::integral_constant<int, 2>{});
    case 3:
      return body(std::integral_constant<int, 3>{});
    case 4:
      return body(std::integral_constant<int, 4>{});
    case 5:
      return body(std::integral_constant<int, 5>{});
    case 6:
      return body(std::integral_constant<int, 6>{});
    case 7:
      return body(std::integral_constant<int, 7>{});
    default:
      return body(std::integral_constant<int, 8>{});
  }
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

TRELVANE_AVX2 inline std::uint32_t Mask(__m256i v) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
}

TRELVANE_AVX2 inline __m256i Splat(int byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }

// Shuffle masks that gather the kept bytes of an 8-byte group at its front.
inline constexpr auto kGatherKept = [] {
  std::array<std::array<std::uint8_t, 8>, 256> masks{};
  for (int keep = 0; keep < 256; ++keep) {
    int next = 0;
    for (int k = 0; k < 8; ++k)
      if (keep & (1 << k)) masks[keep][next++] = static_cast<std::uint8_t>(k);
  }
  return masks;
}();

// For an 8-byte group whose bytes with a second output byte (a letter's
// UTF-8 trail) are marked in the index: the shuffle that spreads
// [8 first bytes | 8 second bytes] into output order, each second byte
// right after its first.
inline constexpr auto kSpreadPairs = [] {
  std::array<std::array<std::uint8_t, 16>, 256> masks{};
  for (int marked = 0; marked < 256; ++marked) {
    int next = 0;
    for (int k = 0; k < 8; ++k) {
      masks[marked][next++] = static_cast<std::uint8_t>(k);
      if (marked & (1 << k)) masks[marked][next++] = static_cast<std::uint8_t>(8 + k);
    }
    while (next < 16) masks[marked][next++] = 0x80;
  }
  return masks;
}();

// Stores the bytes of `bytes` whose bit is set in the low 16 bits of
// `keep`, in order; may write up to 8 bytes past the ones it keeps.
TRELVANE_AVX2 inline std::uint8_t* StoreKept(std::uint8_t* out, __m128i bytes, std::uint32_t keep) {
  for (int g = 0; g < 2; ++g) {
    const std::uint32_t kept = (keep >> (8 * g)) & 0xFF;
    __m128i gather = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kGatherKept[kept].data()));
    if (g == 1) gather = _mm_add_epi8(gather, _mm_set1_epi8(8));  // the upper eight bytes
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(bytes, gather));
    out += _mm_popcnt_u32(kept);
  }
  return out;
}

// The same for the 32 bytes of `values`.
TRELVANE_AVX2 inline std::uint8_t* StoreKept(std::uint8_t* out, __m256i values, std::uint32_t keep) {
  out = StoreKept(out, _mm256_castsi256_si128(values), keep & 0xFFFF);
  return StoreKept(out, _mm256_extracti128_si256(values, 1), keep >> 16);
}

// The operations, one file each (see Kernels in kernels.h).
TRELVANE_AVX2 std::int64_t Recode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                  const RecodeTable& table, std::int64_t* high_count);
TRELVANE_AVX2 std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                 const EncodeTable& table, EncodeCounts& counts);
TRELVANE_AVX2 std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                 const DecodeTable& table, DecodeCounts& counts);
TRELVANE_AVX2 std::size_t DropNul(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
TRELVANE_AVX2 void ScanDetect(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                              DetectTally& tally);
TRELVANE_AVX2 bool CheckUtf8(const std::uint8_t* in, std::size_t n, bool* non_ascii);
TRELVANE_AVX2 std::size_t WholeDecode(const std::uint8_t* in, std::size_t i, std::size_t n,
                                      std::uint8_t*& out_ref, const PlaceTable& places, WholeCounts& counts);
TRELVANE_AVX2 std::size_t WholeBytes(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                     const WholeByteEntry* table, WholeCounts& counts, std::size_t* consumed);

TRELVANE_AVX2 std::size_t HighPairs(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                                    std::uint16_t* keys);
TRELVANE_AVX2 std::size_t DropCr(const std::uint8_t* in, std::size_t at, std::size_t end, std::uint8_t*& out,
                                 std::int64_t& changed);
TRELVANE_AVX2 std::size_t AddCr(const std::uint8_t* in, std::size_t at, std::size_t end, std::uint8_t before,
                                std::uint8_t*& out, std::int64_t& changed);

}  // namespace trelvane::detail::avx2

#endif
