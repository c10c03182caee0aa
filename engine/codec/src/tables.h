// Per-byte tables derived from LetterTable, so that the hot loops do one
// lookup per byte instead of a scan of 18 columns.
#pragma once

#include <array>
#include <cstdint>

#include "trelvane/charsets.h"

namespace trelvane::detail {

inline constexpr std::uint8_t kUtf8Lead0 = 0xC4;  // the two lead bytes of the letters
inline constexpr std::uint8_t kUtf8Lead1 = 0xC5;

/// Column of a UTF-8 letter by lead (0 for 0xC4, 1 for 0xC5) and trail byte, -1 for none.
inline constexpr auto kTrailColumn = [] {
  std::array<std::array<std::int8_t, 256>, 2> table{};
  for (int lead = 0; lead < 2; ++lead)
    for (int trail = 0; trail < 256; ++trail)
      table[lead][trail] = static_cast<std::int8_t>(LetterColumnOfUtf8Pair(
          static_cast<std::uint8_t>(kUtf8Lead0 + lead), static_cast<std::uint8_t>(trail)));
  return table;
}();

/// Whether (lead, trail) is the UTF-8 encoding of one of the letters.
inline bool IsLetterPair(std::uint8_t lead, std::uint8_t trail) {
  return (lead == kUtf8Lead0 || lead == kUtf8Lead1) && kTrailColumn[lead - kUtf8Lead0][trail] >= 0;
}

/// Single-byte to single-byte: the new byte and whether it counts as replaced.
struct RecodeTable {
  std::array<std::uint8_t, 256> map;
  std::array<std::uint8_t, 256> counts;
};
/// The table of each pair of single-byte charsets, built once.
const RecodeTable& RecodeTableOf(CharsetIndex source, CharsetIndex target);

/// Single-byte to UTF-8, both passes in one lookup: up to two output bytes
/// and how many times the byte is counted (twice when the first pass
/// replaced it on its way to Windows-1257).
struct EncodeEntry {
  std::uint8_t bytes[2];
  std::uint8_t length;
  // How often the byte is counted (0..2), and from bit 5 whether it is
  // written as a two-byte letter: eight tallies add up without overlap.
  std::uint8_t tally;
  static constexpr unsigned kCountMask = 0x1F;
  static constexpr unsigned kPairShift = 5;

  constexpr unsigned count() const { return tally & kCountMask; }
};
struct EncodeTable {
  std::array<EncodeEntry, 256> entries;
  // The same for the high bytes 0x80..0xFF, as the vector kernels look them
  // up: the UTF-8 lead (0 when the byte is written as nothing) and the
  // trail, whose bit 6 (never set in a trail) marks a letter counted twice.
  std::uint8_t high_leads[128];
  std::uint8_t high_trails[128];

  const EncodeEntry& operator[](std::uint8_t byte) const { return entries[byte]; }
};
/// The table of each single-byte charset, built once.
const EncodeTable& EncodeTableOf(CharsetIndex source);

/// Continuation bytes that the sequence before a byte may still own, after
/// the three bytes p3 p2 p1 that precede it (a lead of a two-, three- or
/// four-byte sequence owns the continuation bytes right after it, up to
/// one, two or three). Three bytes always suffice.
constexpr unsigned CoverAfter(unsigned cover, std::uint8_t byte) {
  if (byte < 0x80) return 0;
  if (byte < 0xC0) return cover > 0 ? cover - 1 : 0;
  return byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
}
constexpr unsigned CoverAfter(std::uint8_t p3, std::uint8_t p2, std::uint8_t p1) {
  return CoverAfter(CoverAfter(CoverAfter(0, p3), p2), p1);
}

/// UTF-8 letter to single-byte: the target code by lead (0 for 0xC4, 1 for
/// 0xC5) and trail byte; 0 means no letter (no letter code is 0).
struct DecodeTable {
  std::array<std::array<std::uint8_t, 256>, 2> letter;
  // The same by the trail's low nibble, for 16-entry shuffles: under each
  // lead the letters' trails differ in that nibble, so one slot holds the
  // code and the only trail that has it. An empty slot holds a trail whose
  // low nibble is not its own, which no byte looked up there can equal.
  std::array<std::array<std::uint8_t, 16>, 2> code_by_nibble;
  std::array<std::array<std::uint8_t, 16>, 2> trail_by_nibble;
};
/// The table of each single-byte charset, built once.
const DecodeTable& DecodeTableOf(CharsetIndex target);

/// What the decode kernels count besides the output. A continuation byte
/// 0x80..0xBF is covered when the sequence before it owns it (CoverAfter);
/// every position that is neither written nor covered is a character left
/// out: a NUL, a lead whose character is no letter or dash, a stray byte.
struct DecodeCounts {
  std::int64_t letters = 0;  // ReplacedLetterCount
  std::int64_t covered = 0;  // covered continuation bytes
  unsigned cover = 0;        // in: CoverAfter the bytes before in[0]; out: after in[n - 1]
  std::size_t clean = 0;     // out: no character before in[clean] is left out
};

}  // namespace trelvane::detail
