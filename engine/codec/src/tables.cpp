#include "tables.h"

namespace trelvane::detail {
namespace {

// Built at compile time: a converter only points at its table, so a small
// file costs no table building.
constexpr int kSingleByteRows = kIso8859_4 + 1;

constexpr RecodeTable MakeRecodeTable(CharsetIndex source, CharsetIndex target) {
  RecodeTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    const int column = kByteColumn[source][byte];
    table.map[byte] = column >= 0 ? LetterCode(target, column) : static_cast<std::uint8_t>(byte);
    table.counts[byte] = column >= 0 ? 1 : 0;
  }
  return table;
}

constexpr EncodeTable MakeEncodeTable(CharsetIndex source) {
  EncodeTable table{};
  for (int byte = 0; byte < 256; ++byte) {
    EncodeEntry& entry = table.entries[byte];
    if (byte < 0x80) {
      entry = {{static_cast<std::uint8_t>(byte), 0}, static_cast<std::uint8_t>(byte != 0), 0};
      continue;
    }
    // First pass: a letter of the source becomes its Windows-1257 code.
    std::uint8_t code = static_cast<std::uint8_t>(byte);
    std::uint8_t count = 0;
    if (source != kWindows1257) {
      const int column = kByteColumn[source][byte];
      if (column >= 0) {
        code = LetterCode(kWindows1257, column);
        ++count;
      }
    }
    // Second pass: Windows-1257 letters become UTF-8, other high bytes vanish.
    const int column = kByteColumn[kWindows1257][code];
    if (column >= 0) {
      entry = {{LetterCode(kUtf8LeadRow, column), LetterCode(kUtf8TrailRow, column)},
               2,
               static_cast<std::uint8_t>((count + 1) | 1u << EncodeEntry::kPairShift)};
    } else {
      entry = {{0, 0}, 0, count};
    }
  }
  for (int k = 0; k < 128; ++k) {
    const EncodeEntry& entry = table.entries[128 + k];
    const bool pair = entry.length == 2;
    table.high_leads[k] = pair ? entry.bytes[0] : 0;
    table.high_trails[k] =
        pair ? static_cast<std::uint8_t>(entry.bytes[1] | (entry.count() == 2 ? 0x40 : 0)) : 0;
  }
  return table;
}

// Whether, under each lead, no two letters' trails share a low nibble.
constexpr bool TrailNibblesDiffer() {
  for (int lead = 0; lead < 2; ++lead) {
    unsigned seen = 0;
    for (int trail = 0; trail < 256; ++trail) {
      if (kTrailColumn[lead][trail] < 0) continue;
      const unsigned slot = 1U << (trail & 0x0F);
      if ((seen & slot) != 0) return false;
      seen |= slot;
    }
  }
  return true;
}
static_assert(TrailNibblesDiffer());

constexpr DecodeTable MakeDecodeTable(CharsetIndex target) {
  DecodeTable table{};
  for (int lead = 0; lead < 2; ++lead) {
    for (int slot = 0; slot < 16; ++slot)
      table.trail_by_nibble[lead][slot] = static_cast<std::uint8_t>(slot ^ 1);
    for (int trail = 0; trail < 256; ++trail) {
      const int column = kTrailColumn[lead][trail];
      if (column < 0) continue;  // no letter: code 0
      const std::uint8_t code = LetterCode(target, column);
      table.letter[lead][trail] = code;
      table.code_by_nibble[lead][trail & 0x0F] = code;
      table.trail_by_nibble[lead][trail & 0x0F] = static_cast<std::uint8_t>(trail);
    }
  }
  return table;
}

alignas(64) constexpr auto kRecodeTables = [] {
  std::array<std::array<RecodeTable, kSingleByteRows>, kSingleByteRows> tables{};
  for (CharsetIndex source = 0; source < kSingleByteRows; ++source)
    for (CharsetIndex target = 0; target < kSingleByteRows; ++target)
      tables[source][target] = MakeRecodeTable(source, target);
  return tables;
}();

alignas(64) constexpr auto kEncodeTables = [] {
  std::array<EncodeTable, kSingleByteRows> tables{};
  for (CharsetIndex source = 0; source < kSingleByteRows; ++source) tables[source] = MakeEncodeTable(source);
  return tables;
}();

alignas(64) constexpr auto kDecodeTables = [] {
  std::array<DecodeTable, kSingleByteRows> tables{};
  for (CharsetIndex target = 0; target < kSingleByteRows; ++target) tables[target] = MakeDecodeTable(target);
  return tables;
}();

}  // namespace

const RecodeTable& RecodeTableOf(CharsetIndex source, CharsetIndex target) {
  return kRecodeTables.at(static_cast<std::size_t>(source)).at(static_cast<std::size_t>(target));
}

const EncodeTable& EncodeTableOf(CharsetIndex source) {
  return kEncodeTables.at(static_cast<std::size_t>(source));
}

const DecodeTable& DecodeTableOf(CharsetIndex target) {
  return kDecodeTables.at(static_cast<std::size_t>(target));
}

}  // namespace trelvane::detail
