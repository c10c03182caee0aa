// The plain reference of the letter table, detection and the five paths,
// written straight from their rules: position by position, 18-column linear scans,
// the encode path in two passes over a buffer rewritten in place, decode
// looking at b0, b1, b2 with a position past the end reading as 0.
//
// It uses nothing of the engine: the letter table below is typed a second
// time (and compared with trelvane::LetterTable in catalogue_test.cpp, so a
// typo in either one fails).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace trelvane::reference {

inline constexpr int kRows = 8;
inline constexpr int kColumns = 18;

/// LetterTable, rows 0..7, columns Ą Č Ę Ė Į Š Ų Ū Ž ą č ę ė į š ų ū ž.
// clang-format off
inline constexpr std::uint8_t kTable[kRows][kColumns] = {
    {0x41, 0x43, 0x45, 0x45, 0x49, 0x53, 0x55, 0x55, 0x5A, 0x61, 0x63, 0x65, 0x65, 0x69, 0x73, 0x75, 0x75, 0x7A},
    {0xB5, 0xB6, 0xB7, 0xB8, 0xBD, 0xBE, 0xC6, 0xC7, 0xCF, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8},
    {0x8F, 0x80, 0x8B, 0x90, 0xAD, 0x9F, 0xA7, 0xA6, 0x92, 0x85, 0x87, 0x8A, 0x82, 0x8D, 0x9E, 0x97, 0x96, 0x91},
    {0xDC, 0xDE, 0xF0, 0xF2, 0xF4, 0xF6, 0xF8, 0xFA, 0xFC, 0xDD, 0xDF, 0xF1, 0xF3, 0xF5, 0xF7, 0xF9, 0xFB, 0xFD},
    {0xC0, 0xC8, 0xC6, 0xCB, 0xC1, 0xD0, 0xD8, 0xDB, 0xDE, 0xE0, 0xE8, 0xE6, 0xEB, 0xE1, 0xF0, 0xF8, 0xFB, 0xFE},
    {0xA1, 0xC8, 0xCA, 0xCC, 0xC7, 0xA9, 0xD9, 0xDE, 0xAE, 0xB1, 0xE8, 0xEA, 0xEC, 0xE7, 0xB9, 0xF9, 0xFE, 0xBE},
    {0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC5, 0xC5, 0xC5, 0xC5, 0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC5, 0xC5, 0xC5, 0xC5},
    {0x84, 0x8C, 0x98, 0x96, 0xAE, 0xA0, 0xB2, 0xAA, 0xBD, 0x85, 0x8D, 0x99, 0x97, 0xAF, 0xA1, 0xB3, 0xAB, 0xBE},
};
// clang-format on

/// The code point of each letter column.
inline constexpr char32_t kCodePoints[kColumns] = {
    0x0104, 0x010C, 0x0118, 0x0116, 0x012E, 0x0160, 0x0172, 0x016A, 0x017D,
    0x0105, 0x010D, 0x0119, 0x0117, 0x012F, 0x0161, 0x0173, 0x016B, 0x017E,
};

/// Column of a byte in a single-byte row, or -1 (first match, columns 0..17).
int ColumnOfByte(int row, std::uint8_t byte);
/// Column whose rows 6 and 7 hold (lead, trail), or -1.
int ColumnOfPair(std::uint8_t lead, std::uint8_t trail);

struct Detection {
  std::int32_t charset = 0;
  bool scores_set = false;  // false: a byte order mark decided (step 1)
  std::array<std::int64_t, 8> scores{};
};
Detection Detect(std::span<const std::uint8_t> buffer);

/// What a conversion loses beyond the letter and dash rules: characters
/// left out, kept bytes that change meaning, the input offset of the first.
struct Conversion {
  std::vector<std::uint8_t> bytes;
  std::int64_t replaced_letter_count = 0;
  std::int64_t left_out = 0;
  std::int64_t changed = 0;
  std::int64_t first_offset = -1;
};
/// Precondition: input and output in 0..7 and different.
Conversion Convert(std::vector<std::uint8_t> buffer, std::int32_t input, std::int32_t output);

/// The line-ending rule over a whole converted text, one byte after another:
/// LF (crlf false) makes each CR LF an LF; CR LF (crlf true) puts a CR before
/// each LF that has none right before it; either drops a final 0x1A.
struct LineEndingsApplied {
  std::vector<std::uint8_t> bytes;
  std::int64_t changed = 0;  // line endings rewritten
  bool mark_dropped = false;
};
LineEndingsApplied ApplyLineEndings(std::span<const std::uint8_t> text, bool crlf);

}  // namespace trelvane::reference
