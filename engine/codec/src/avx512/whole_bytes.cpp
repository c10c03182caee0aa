// AVX-512 whole-code-page conversion of single-byte input.
#include "avx512/avx512.h"
#include "whole_code_page.h"

#if TRELVANE_X86_64_KERNELS

namespace trelvane::detail::avx512 {

namespace {

// Slot indices that spread 16 bytes over four slots each: slot 4m + r of
// quarter q takes byte 16q + m, from the second source of a two-source
// permute where r is 1 and `second` is set.
TRELVANE_AVX512 inline __m512i Spread(int quarter, bool second) {
  alignas(64) std::uint8_t index[64];
  for (int k = 0; k < 64; ++k)
    index[k] = static_cast<std::uint8_t>((second && k % 4 == 1 ? 64 : 0) + 16 * quarter + k / 4);
  return _mm512_load_si512(index);
}

}  // namespace

// Whole-code-page conversion of single-byte input: each byte's one to three
// output bytes are looked up with two-table permutes, spread over four slots
// per byte, and squeezed together.
TRELVANE_AVX512 std::size_t WholeBytes(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                                       const WholeByteEntry* table, WholeCounts& counts,
                                       std::size_t* consumed) {
  const WholeHighColumns columns = HighColumnsOf(table);
  const int letter_weight = columns.letter_weight;
  const HighTable first_table = LoadHighTable(columns.first);
  const HighTable second_table = LoadHighTable(columns.second);
  const HighTable third_table = LoadHighTable(columns.third);
  const HighTable flag_table = LoadHighTable(columns.flags);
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
    PrefetchAhead(in + i);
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
    letters +=
        letter_weight * static_cast<std::int64_t>(_mm_popcnt_u64(_mm512_test_epi8_mask(flag, Constant(1))));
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

}  // namespace trelvane::detail::avx512

#endif
