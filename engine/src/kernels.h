// The block loops behind detection and conversion. Every set of kernels gives
// the same bytes and counts; the portable one is the reference that faster
// ones are checked against and that finishes their tails.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables.h"
#include "trelvane/detect.h"

namespace trelvane::detail {

/// Output room a kernel may need past the bytes it produces.
inline constexpr std::size_t kKernelSlack = 16;

/// What the encode kernels count besides the output.
struct EncodeCounts {
  std::int64_t letters = 0;  // ReplacedLetterCount (twice for a letter of the first pass)
  std::int64_t pairs = 0;    // two-byte letters written
};

struct Kernels {
  const char* name;
  /// Writes exactly n bytes; returns the number of replaced letters and adds
  /// the number of high bytes to *high.
  std::int64_t (*recode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                         const RecodeTable& table, std::int64_t* high);
  /// Writes at most 2n bytes (+ slack); returns the bytes written.
  std::size_t (*encode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                        const EncodeTable& table, EncodeCounts& counts);
  /// Decodes positions [0, n); reads in[n] and in[n + 1] as look-ahead.
  /// Writes at most n bytes (+ slack); returns them.
  std::size_t (*decode)(const std::uint8_t* in, std::size_t n, std::uint8_t* out,
                        const DecodeTable& table, DecodeCounts& counts);
  /// Copies all but NUL bytes; returns the bytes written (at most n, + slack).
  std::size_t (*drop_nul)(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
  /// Tallies the single-byte letters of [0, n) and the UTF-8 letter pairs
  /// that end there, `previous` being the byte before in[0] (0 at the start).
  void (*scan_detect)(const std::uint8_t* in, std::size_t n, std::uint8_t previous,
                      DetectTally& tally);
};

const Kernels& PortableKernels();

/// The x86-64 kernels, or null when this CPU (or build) cannot run them.
const Kernels* Avx2Kernels();
const Kernels* Avx512Kernels();

/// The kernels conversions and detections use.
const Kernels& ActiveKernels();

}  // namespace trelvane::detail
