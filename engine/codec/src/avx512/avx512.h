// AVX-512 kernels (BW, VBMI, VBMI2): 64 bytes per step. The 128 high byte
// values are looked up with two-table byte permutes; bytes that vanish are
// squeezed out with byte compress. The portable kernels finish every tail.
// One file per operation; this header holds what they share, and
// avx512_kernels.cpp fills their table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kernels.h"

#if TRELVANE_X86_64_KERNELS
#include <immintrin.h>

// GCC 12's own AVX-512 intrinsics start from an "undefined" vector and trip
// this warning; the code here never reads such a value.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define TRELVANE_AVX512 \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))

namespace trelvane::detail::avx512 {

// Zen 4 runs compress-to-memory in microcode, so compress into a register
// and store all 64 bytes; the caller's slack absorbs the overhang.
TRELVANE_AVX512 inline std::uint8_t* StoreCompressed(std::uint8_t* out, __mmask64 keep, __m512i bytes) {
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

// The operations, one file each (see Kernels in kernels.h).
TRELVANE_AVX512 std::int64_t Recode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                    const RecodeTable& table, std::int64_t* high_count);
TRELVANE_AVX512 std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                   const EncodeTable& table, EncodeCounts& counts);
TRELVANE_AVX512 std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                   const DecodeTable& table, DecodeCounts& counts);
TRELVANE_AVX512 std::size_t DropNul(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
TRELVANE_AVX512 void ScanDetect(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                                DetectTally& tally);
TRELVANE_AVX512 bool CheckUtf8(const std::uint8_t* in, std::size_t n, bool* non_ascii);
TRELVANE_AVX512 std::size_t WholeDecode(const std::uint8_t* in, std::size_t i, std::size_t n,
                                        std::uint8_t*& out_ref, const PlaceTable& places,
                                        WholeCounts& counts);
TRELVANE_AVX512 std::size_t WholeBytes(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                       const WholeByteEntry* table, WholeCounts& counts,
                                       std::size_t* consumed);

TRELVANE_AVX512 std::size_t HighPairs(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                                      std::uint16_t* keys);
TRELVANE_AVX512 std::size_t DropCr(const std::uint8_t* in, std::size_t at, std::size_t end,
                                   std::uint8_t*& out, std::int64_t& changed);

}  // namespace trelvane::detail::avx512

#endif
