// The eight charsets Trelvane knows, their texts, and the letter table that
// every detection and conversion works through.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace trelvane {

/// A charset: 0..5 single-byte, 6 and 7 UTF-8; -1 (input side only) means
/// "detect it from the file".
using CharsetIndex = std::int32_t;

inline constexpr CharsetIndex kAutodetect = -1;
inline constexpr CharsetIndex kAscii = 0;
inline constexpr CharsetIndex kCp775 = 1;  // 772/774/775
inline constexpr CharsetIndex kCp770 = 2;
inline constexpr CharsetIndex kKbl = 3;  // 771/773/KBL
inline constexpr CharsetIndex kWindows1257 = 4;
inline constexpr CharsetIndex kIso8859_4 = 5;
inline constexpr CharsetIndex kUtf8Bom = 6;
inline constexpr CharsetIndex kUtf8 = 7;

inline constexpr int kCharsetCount = 8;

inline constexpr int kLetterCount = 18;

/// Rows 0..5: code of each letter per single-byte charset. Rows 6 and 7: lead
/// and trail byte of the letter's UTF-8 encoding. Columns:
/// Ą Č Ę Ė Į Š Ų Ū Ž ą č ę ė į š ų ū ž.
inline constexpr int kUtf8LeadRow = 6;
inline constexpr int kUtf8TrailRow = 7;
inline constexpr std::array<std::uint8_t, 8 * kLetterCount> LetterTable = {
    // Ą     Č     Ę     Ė     Į     Š     Ų     Ū     Ž     ą     č     ę     ė     į     š     ų     ū     ž
    0x41, 0x43, 0x45, 0x45, 0x49, 0x53, 0x55, 0x55, 0x5A,
    0x61, 0x63, 0x65, 0x65, 0x69, 0x73, 0x75, 0x75, 0x7A,  // 0 ASCII
    0xB5, 0xB6, 0xB7, 0xB8, 0xBD, 0xBE, 0xC6, 0xC7, 0xCF,
    0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8,  // 1 772/774/775
    0x8F, 0x80, 0x8B, 0x90, 0xAD, 0x9F, 0xA7, 0xA6, 0x92,
    0x85, 0x87, 0x8A, 0x82, 0x8D, 0x9E, 0x97, 0x96, 0x91,  // 2 770
    0xDC, 0xDE, 0xF0, 0xF2, 0xF4, 0xF6, 0xF8, 0xFA, 0xFC,
    0xDD, 0xDF, 0xF1, 0xF3, 0xF5, 0xF7, 0xF9, 0xFB, 0xFD,  // 3 771/773/KBL
    0xC0, 0xC8, 0xC6, 0xCB, 0xC1, 0xD0, 0xD8, 0xDB, 0xDE,
    0xE0, 0xE8, 0xE6, 0xEB, 0xE1, 0xF0, 0xF8, 0xFB, 0xFE,  // 4 Windows-1257
    0xA1, 0xC8, 0xCA, 0xCC, 0xC7, 0xA9, 0xD9, 0xDE, 0xAE,
    0xB1, 0xE8, 0xEA, 0xEC, 0xE7, 0xB9, 0xF9, 0xFE, 0xBE,  // 5 ISO-8859-4
    0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC5, 0xC5, 0xC5, 0xC5,
    0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC5, 0xC5, 0xC5, 0xC5,  // 6 UTF-8 lead
    0x84, 0x8C, 0x98, 0x96, 0xAE, 0xA0, 0xB2, 0xAA, 0xBD,
    0x85, 0x8D, 0x99, 0x97, 0xAF, 0xA1, 0xB3, 0xAB, 0xBE,  // 7 UTF-8 trail
};

constexpr bool IsCharset(CharsetIndex c) { return c >= 0 && c < kCharsetCount; }
constexpr bool IsSingleByte(CharsetIndex c) { return c >= 0 && c <= kIso8859_4; }
constexpr bool IsUtf8(CharsetIndex c) { return c == kUtf8Bom || c == kUtf8; }

/// Short name ("ASCII", "772/774/775", ..., "autodetect"); empty for an
/// index outside -1..7.
std::string_view CharsetShortName(CharsetIndex charset);

/// The text under which the window's lists offer the charset; -1 gives
/// "Autodetect Lithuanian charset". Empty for an index outside -1..7.
std::string_view CharsetItemText(CharsetIndex charset);

/// The output list holds the eight charsets in index order.
constexpr CharsetIndex OutputCharsetFromListPosition(int position) { return position; }
constexpr int OutputListPosition(CharsetIndex charset) { return charset; }

/// Code of a letter in a row of the table.
constexpr std::uint8_t LetterCode(int row, int column) {
  return LetterTable[static_cast<std::size_t>(row * kLetterCount + column)];
}

/// Column of `byte` in single-byte row 0..5, or -1. First match wins.
constexpr int LetterColumnOfByte(int row, std::uint8_t byte) {
  for (int c = 0; c < kLetterCount; ++c)
    if (LetterCode(row, c) == byte) return c;
  return -1;
}

/// Column whose UTF-8 encoding is (lead, trail), or -1.
constexpr int LetterColumnOfUtf8Pair(std::uint8_t lead, std::uint8_t trail) {
  for (int c = 0; c < kLetterCount; ++c)
    if (LetterCode(kUtf8LeadRow, c) == lead && LetterCode(kUtf8TrailRow, c) == trail) return c;
  return -1;
}

namespace detail {
/// LetterColumnOfByte of every high byte in each single-byte row (-1 for
/// none, and for every byte below 0x80), for the loops: one lookup a byte.
inline constexpr auto kByteColumn = [] {
  std::array<std::array<std::int8_t, 256>, 6> table{};
  for (int row = 0; row < 6; ++row)
    for (int byte = 0; byte < 256; ++byte)
      table[row][byte] = static_cast<std::int8_t>(
          byte >= 0x80 ? LetterColumnOfByte(row, static_cast<std::uint8_t>(byte)) : -1);
  return table;
}();
}  // namespace detail

}  // namespace trelvane
