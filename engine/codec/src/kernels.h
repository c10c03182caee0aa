// The block loops behind detection and conversion. Every set of kernels gives
// the same bytes and counts; the portable one is the reference that faster
// ones are checked against and that finishes their tails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables.h"
#include "trelvane/detect_tally.h"

// The x86-64 kernels are built by any GCC or Clang for x86-64, each
// function for its own target, and used only where the CPU runs them.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TRELVANE_X86_64_KERNELS 1
#else
#define TRELVANE_X86_64_KERNELS 0
#endif

#if TRELVANE_X86_64_KERNELS
#include <xmmintrin.h>
#endif

namespace trelvane::detail {

#if TRELVANE_X86_64_KERNELS
/// Asks for the input this far ahead of a vector block loop: on input that
/// comes from memory, the hardware's own prefetch reaches too short a way
/// ahead, and the loops wait for it (64 MiB: AVX2 encode 30% faster,
/// AVX-512 encode 60%).
inline constexpr std::size_t kPrefetchDistance = 2048;
inline void PrefetchAhead(const std::uint8_t* p) {
  _mm_prefetch(reinterpret_cast<const char*>(p + kPrefetchDistance), _MM_HINT_T0);
}
#endif

/// Output room a kernel may need past the bytes it produces.
inline constexpr std::size_t kKernelSlack = 16;
/// The same for the line-ending kernels.
inline constexpr std::size_t kLineSlack = 64;

/// What the encode kernels count besides the output.
struct EncodeCounts {
  std::int64_t letters = 0;  // ReplacedLetterCount (twice for a letter of the first pass)
  std::int64_t pairs = 0;    // two-byte letters written
};

/// The vector kernels check UTF-8 by nibble lookups (after Keiser and
/// Lemire): each byte's high nibble, the one before it and that byte's low
/// nibble each name a set of errors the pair could be; an error stands where
/// all three agree. Bit 7 marks two continuation bytes in a row, which must
/// be exactly the second and third bytes after a lead of three or four.
struct Utf8NibbleErrors {
  static constexpr std::uint8_t kTooShort = 0x01;      // a lead not followed by a continuation byte
  static constexpr std::uint8_t kTooLong = 0x02;       // a continuation byte after ASCII
  static constexpr std::uint8_t kOverlong3 = 0x04;     // E0 80..9F
  static constexpr std::uint8_t kTooLarge = 0x08;      // F4 90..BF, F5 up
  static constexpr std::uint8_t kSurrogate = 0x10;     // ED A0..BF
  static constexpr std::uint8_t kOverlong2 = 0x20;     // C0, C1
  static constexpr std::uint8_t kTooLarge1000 = 0x40;  // F5 up followed by 80..8F
  static constexpr std::uint8_t kOverlong4 = 0x40;     // F0 80..8F
  static constexpr std::uint8_t kTwoContinuations = 0x80;
  static constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoContinuations;

  // clang-format off
  // By the high nibble of the byte before.
  static constexpr std::uint8_t kFirstHigh[16] = {
      kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong,
      kTwoContinuations, kTwoContinuations, kTwoContinuations, kTwoContinuations,
      kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
      kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
  // By the low nibble of the byte before.
  static constexpr std::uint8_t kFirstLow[16] = {
      kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
      kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000,
      kCarry | kTooLarge | kTooLarge1000};
  // By the high nibble of the byte itself.
  static constexpr std::uint8_t kSecondHigh[16] = {
      kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort,
      kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge1000 | kOverlong4,
      kTooLong | kOverlong2 | kTwoContinuations | kOverlong3 | kTooLarge,
      kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
      kTooLong | kOverlong2 | kTwoContinuations | kSurrogate | kTooLarge,
      kTooShort, kTooShort, kTooShort, kTooShort};
  // clang-format on
};

struct PlaceTable;
struct WholeCounts;
struct WholeByteEntry;

struct Kernels {
  const char* name;
  /// Writes exactly n bytes; returns the number of replaced letters and adds
  /// the number of high bytes to *high.
  std::int64_t (*recode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const RecodeTable& table,
                         std::int64_t* high);
  /// Writes at most 2n bytes (+ slack); returns the bytes written.
  std::size_t (*encode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const EncodeTable& table,
                        EncodeCounts& counts);
  /// Decodes positions [0, n); reads in[n] and in[n + 1] as look-ahead.
  /// Writes at most n bytes (+ slack); returns them.
  std::size_t (*decode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out, const DecodeTable& table,
                        DecodeCounts& counts);
  /// Copies all but NUL bytes; returns the bytes written (at most n, + slack).
  std::size_t (*drop_nul)(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
  /// Tallies the single-byte letters of [0, n) and the UTF-8 letter pairs
  /// that end there, `previous` being the byte before in[0] (0 at the start).
  void (*scan_detect)(const std::uint8_t* in, std::size_t n, std::uint8_t previous, DetectTally& tally);
  /// Whether [0, n) is well-formed UTF-8 that no sequence runs past; sets
  /// *non_ascii when it holds a high byte (only meaningful when well-formed).
  bool (*check_utf8)(const std::uint8_t* in, std::size_t n, bool* non_ascii);
  /// Whole-code-page UTF-8 to a single-byte code page from in[i] on, for
  /// the blocks (32 or 64 bytes) it can take, up to n; returns where it
  /// stopped (it may take none). Null where the plain loop does it all.
  std::size_t (*whole_decode)(const std::uint8_t* in, std::size_t i, std::size_t n, std::uint8_t*& out,
                              const PlaceTable& places, WholeCounts& counts);
  /// Whole-code-page conversion of single-byte input, whole 64-byte blocks
  /// of [0, n), with a table whose every entry writes one to three bytes and
  /// keeps ASCII as it is; *consumed tells how far. Returns the bytes
  /// written. Null where the plain loop does it all.
  std::size_t (*whole_bytes)(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                             const WholeByteEntry* table, WholeCounts& counts, std::size_t* consumed);
  /// Line endings to LF, for the blocks of [at, end) it can take: copies
  /// them to `out` less each CR that an LF follows, reading in[end] as the
  /// byte after; advances `out`, adds the CRs left out to `changed` and
  /// returns where it stopped. It writes nothing past the bytes it has read,
  /// so `out` may be in + at (in place). Null where the plain loop does it
  /// all.
  std::size_t (*drop_cr)(const std::uint8_t* in, std::size_t at, std::size_t end, std::uint8_t*& out,
                         std::int64_t& changed);
  /// Line endings to CR LF, the same way: copies the blocks with a CR put
  /// before each LF that has none right before it (`before` is the byte
  /// before in[0]; in[at - 1] is read when at > 0). Writes at most twice
  /// the bytes it takes, and kLineSlack past them. Null as above.
  std::size_t (*add_cr)(const std::uint8_t* in, std::size_t at, std::size_t end, std::uint8_t before,
                        std::uint8_t*& out, std::int64_t& changed);
  /// Careful detection's pairs: see HighPairs in trelvane/detect_tally.h.
  std::size_t (*high_pairs)(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                            std::uint16_t* keys);
};

const Kernels& PortableKernels();

/// The x86-64 kernels, or null when this CPU (or build) cannot run them.
const Kernels* Avx2Kernels();
const Kernels* Avx512Kernels();

/// The kernels conversions and detections use.
const Kernels& ActiveKernels();

}  // namespace trelvane::detail
