// AVX2 kernels: 32 bytes per step. Runs of plain ASCII move as whole vectors;
// dense blocks of high bytes are looked up with eight nibble shuffles; the
// rest goes byte by byte as in the portable kernels, which finish every tail.
#include "kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

// Lets these functions use AVX2 intrinsics in a build whose baseline is plain x86-64. They may
// therefore run only after Avx2Kernels has checked the CPU.
#define TRELVANE_AVX2 __attribute__((target("avx2,bmi,bmi2,popcnt")))

namespace trelvane::detail {
namespace {

// A 128-entry table over the high byte values, as eight 16-entry shuffle
// tables (one per high nibble 8..F), each repeated in both lanes.
struct NibbleTable {
  // Row h holds the entries for bytes 0x80 + 16h up to 0x8F + 16h. Both lanes need a copy because
  // the AVX2 byte shuffle can't reach across its 128-bit halves.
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
  // There is no shift for single bytes, so 16-bit units are shifted and the mask removes the bits
  // that came in from the neighbouring byte.
  const __m256i high_nibble = _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
  __m256i result = _mm256_setzero_si256();
  for (int h = 0; h < 8; ++h) {
    // Byte 0xB3 has high nibble 0xB, so it matches at h = 3 and takes entry 3 of that row, which
    // is high_values[51]. Bytes below 0x80 match no row and stay 0.
    const __m256i here = _mm256_cmpeq_epi8(high_nibble, _mm256_set1_epi8(static_cast<char>(8 + h)));
    result = _mm256_or_si256(result, _mm256_and_si256(here, _mm256_shuffle_epi8(table.rows[h], low_nibble)));
  }
  return result;
}

TRELVANE_AVX2 inline __m256i Load(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

TRELVANE_AVX2 inline void Store(std::uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Bit k set when byte k lies in 0x01..0x7F.
TRELVANE_AVX2 inline std::uint32_t PlainAsciiMask(__m256i v) {
  // NUL has bit 7 clear like plain text, so it is marked by a comparison: bytes 41 00 E9 give the
  // bits 1, 0, 0.
  const __m256i zero = _mm256_cmpeq_epi8(v, _mm256_setzero_si256());
  return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(v, zero)));
}

// Blocks with six or more high bytes are translated as a whole; in others the high bytes are
// patched one by one. The patching reads in[k] again after out[k] is written, so the two buffers
// must not be the same.
TRELVANE_AVX2 std::int64_t Recode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                  const RecodeTable& table) {
  if (n < 32) return PortableKernels().recode(in, n, out, table);
  const NibbleTable map = MakeNibbleTable(table.map.data() + 128);
  const NibbleTable counts = MakeNibbleTable(table.counts.data() + 128);
  std::int64_t count = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = Load(in + i);
    std::uint32_t high = static_cast<std::uint32_t>(_mm256_movemask_epi8(v));
    if (_mm_popcnt_u32(high) >= 6) {
      Store(out + i, _mm256_blendv_epi8(v, LookupHigh(map, v), v));
      // Adds one for a positive entry, while the patching path adds the entry itself; the two
      // agree as long as the entries are 0 or 1.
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
  return count + PortableKernels().recode(in + i, n - i, out + i, table);
}

TRELVANE_AVX2 std::size_t Encode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                 const EncodeTable& table, std::int64_t* count) {
  std::uint8_t* const start = out;
  std::int64_t counted = 0;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = Load(in + i);
    if (PlainAsciiMask(v) == ~0U) {
      Store(out, v);
      out += 32;
      continue;
    }
    for (std::size_t k = i; k < i + 32; ++k) {
      const EncodeEntry& entry = table[in[k]];
      // Both bytes are stored without a branch and `out` moves by the real length. After a
      // one-byte entry the next store covers the surplus byte, and the last surplus falls into the
      // slack.
      out[0] = entry.bytes[0];
      out[1] = entry.bytes[1];
      out += entry.length;
      counted += entry.count;
    }
  }
  *count += counted;
  out += PortableKernels().encode(in + i, n - i, out, table, count);
  return static_cast<std::size_t>(out - start);
}

TRELVANE_AVX2 std::size_t Decode(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                 const DecodeTable& table, std::int64_t* count) {
  std::uint8_t* const start = out;
  std::size_t i = 0;
  while (i + 32 <= n) {
    const std::uint32_t ascii = PlainAsciiMask(Load(in + i));
    if (ascii == ~0U) {
      Store(out, Load(in + i));
      out += 32;
      i += 32;
      continue;
    }
    // Copy the plain prefix, then let the portable loop take one awkward stretch.
    const std::size_t plain = _tzcnt_u32(~ascii);
    // Stores 32 bytes though only `plain` of them count; what follows overwrites the rest.
    Store(out, Load(in + i));
    out += plain;
    i += plain;
    // With n = 40 and the first awkward byte at 10, the prefix takes 10 bytes and the stretch is
    // cut to the remaining 30.
    const std::size_t stretch = n - i < 32 ? n - i : 32;
    out += PortableKernels().decode(in + i, stretch, out, table, count);
    i += stretch;
  }
  out += PortableKernels().decode(in + i, n - i, out, table, count);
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
    // A NUL is stored too, but `out` stays put and the next byte replaces it: 41 00 42 becomes 41
    // 42. The whole-vector store above has already written to `out`, so the buffers must not
    // overlap.
    for (std::size_t k = i; k < i + 32; ++k) {
      *out = in[k];
      out += in[k] != 0;
    }
  }
  out += PortableKernels().drop_nul(in + i, n - i, out);
  return static_cast<std::size_t>(out - start);
}

TRELVANE_AVX2 void ScanDetect(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                              DetectTally& tally) {
  if (n == 0) return;
  std::int64_t* const histogram = tally.histogram;
  std::int64_t pairs = IsLetterPair(previous, in[0]) ? 1 : 0;
  std::size_t i = 0;
  // 33 and not 32, because a high byte at the end of the block looks at the byte after it. With n
  // = 32 the portable kernel does all the work.
  for (; i + 33 <= n; i += 32) {
    for (std::uint32_t high = static_cast<std::uint32_t>(_mm256_movemask_epi8(Load(in + i)));
         high != 0; high = _blsr_u32(high)) {
      const std::size_t k = i + _tzcnt_u32(high);
      ++histogram[in[k]];
      pairs += IsLetterPair(in[k], in[k + 1]);
    }
  }
  tally.utf8_pairs += pairs;
  // The pair ending at in[i] was counted above.
  PortableKernels().scan_detect(in + i, n - i, 0, tally);
}

}  // namespace

// The check happens at run time, since an AVX2 instruction on a CPU without it would end the
// program. The table is static, so the returned pointer stays valid.
const Kernels* Avx2Kernels() {
  static constexpr Kernels kAvx2 = {"avx2", Recode, Encode, Decode, DropNul, ScanDetect};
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
