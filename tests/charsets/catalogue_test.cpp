// The catalogue, the list positions, the letter table and its
// three lookups. Nothing here runs a kernel.
#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "support/reference.h"
#include "trelvane/charsets.h"

namespace trelvane {
namespace {

namespace ref = reference;

TEST(LetterTable, EqualsTheReferenceTableEntryByEntry) {
  static_assert(LetterTable.size() == 8 * 18);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 18; ++c) {
      EXPECT_EQ(LetterTable[static_cast<std::size_t>(r * 18 + c)], ref::kTable[r][c])
          << "row " << r << " column " << c;
      EXPECT_EQ(LetterCode(r, c), ref::kTable[r][c]) << "row " << r << " column " << c;
    }
}

TEST(LetterTable, HasThePropertiesTheOtherPartsRelyOn) {
  // 1. Row 0: the Latin letter without its diacritic, below 0x80.
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(&LetterTable[0]), 18), "ACEEISUUZaceeisuuz");
  // 2. Rows 1..5: 18 distinct codes, all 0x80 or above.
  for (int r = 1; r <= 5; ++r) {
    std::set<int> codes;
    for (int c = 0; c < 18; ++c) {
      EXPECT_GE(LetterCode(r, c), 0x80) << "row " << r << " column " << c;
      codes.insert(LetterCode(r, c));
    }
    EXPECT_EQ(codes.size(), 18u) << "row " << r;
  }
  // 3. The codes that two single-byte rows share, exactly these.
  auto shared = [](int a, int b) {
    std::set<int> both;
    for (int i = 0; i < 18; ++i)
      for (int j = 0; j < 18; ++j)
        if (LetterCode(a, i) == LetterCode(b, j)) both.insert(LetterCode(a, i));
    return both;
  };
  const std::set<int> none;
  EXPECT_EQ(shared(1, 2), none);
  EXPECT_EQ(shared(1, 3), none);
  EXPECT_EQ(shared(1, 4), (std::set<int>{0xC6, 0xD0, 0xD8}));
  EXPECT_EQ(shared(1, 5), (std::set<int>{0xBE, 0xC7}));
  EXPECT_EQ(shared(2, 3), none);
  EXPECT_EQ(shared(2, 4), none);
  EXPECT_EQ(shared(2, 5), none);
  EXPECT_EQ(shared(3, 4), (std::set<int>{0xDE, 0xF0, 0xF8, 0xFB}));
  EXPECT_EQ(shared(3, 5), (std::set<int>{0xDE, 0xF9}));
  EXPECT_EQ(shared(4, 5), (std::set<int>{0xC8, 0xDE, 0xE8, 0xFE}));
  // 4. Rows 6 and 7: lead C4 or C5, trail 84..BE, the 18 pairs distinct and
  //    the UTF-8 encoding of the code point.
  std::set<std::pair<int, int>> pairs;
  for (int c = 0; c < 18; ++c) {
    const int lead = LetterCode(6, c), trail = LetterCode(7, c);
    EXPECT_TRUE(lead == 0xC4 || lead == 0xC5) << "column " << c;
    EXPECT_TRUE(trail >= 0x84 && trail <= 0xBE) << "column " << c;
    EXPECT_EQ(static_cast<char32_t>(((lead & 0x1F) << 6) | (trail & 0x3F)), ref::kCodePoints[c])
        << "column " << c;
    pairs.insert({lead, trail});
  }
  EXPECT_EQ(pairs.size(), 18u);
}

struct CatalogueRow {
  CharsetIndex index;
  std::string_view short_name;
  std::string_view item_text;
};

// The catalogue, typed a second time so that a typo in either copy fails.
constexpr CatalogueRow kCatalogue[] = {
    {-1, "autodetect", "Autodetect Lithuanian charset"},
    {0, "ASCII", "ASCII"},
    {1, "772/774/775",
     "772 / Lithuanian Standard LST 1284:1993 (Lithuanian and Russian characters) ; 774 / "
     "Lithuanian Standard LST 1283:1993 (Lithuanian and English characters) ; 775 (Microsoft)"},
    {2, "770", "770 / IBM Baltic / Lithuanian Standard RST 1095-89"},
    {3, "771/773/KBL",
     "771 / KBL / Baltic Amadeus (Lithuanian and Russian characters) ; 773 Lithuanian (mix of 771 "
     "and 775)"},
    {4, "Windows-1257", "Windows-1257 / IBM Baltic RIM ; Latin-7 / ISO-8859-13"},
    {5, "ISO-8859-4", "Latin-4 / ISO-8859-4 ; Latin-6 / ISO-8859-10"},
    {6, "UTF-8 BOM", "UTF-8 BOM (byte order mark)"},
    {7, "UTF-8", "UTF-8"},
};

TEST(Catalogue, NamesAndItemTexts) {
  for (const CatalogueRow& row : kCatalogue) {
    EXPECT_EQ(CharsetShortName(row.index), row.short_name) << row.index;
    EXPECT_EQ(CharsetItemText(row.index), row.item_text) << row.index;
  }
  for (CharsetIndex outside : {-2, 8, 1000, -1000}) {
    EXPECT_EQ(CharsetShortName(outside), "") << outside;
    EXPECT_EQ(CharsetItemText(outside), "") << outside;
  }
  EXPECT_EQ(kAutodetect, -1);
  EXPECT_EQ(kAscii, 0);
  EXPECT_EQ(kCp775, 1);
  EXPECT_EQ(kCp770, 2);
  EXPECT_EQ(kKbl, 3);
  EXPECT_EQ(kWindows1257, 4);
  EXPECT_EQ(kIso8859_4, 5);
  EXPECT_EQ(kUtf8Bom, 6);
  EXPECT_EQ(kUtf8, 7);
  for (CharsetIndex c = -2; c <= 8; ++c) {
    EXPECT_EQ(IsCharset(c), c >= 0 && c <= 7) << c;
    EXPECT_EQ(IsSingleByte(c), c >= 0 && c <= 5) << c;
    EXPECT_EQ(IsUtf8(c), c == 6 || c == 7) << c;
  }
}

TEST(Catalogue, ListPositions) {
  // The catalogue's edge cases.
  EXPECT_EQ(OutputCharsetFromListPosition(5), 5);
  // Output list: eight items (the input list: source_charset_test.cpp).
  for (int position = 0; position <= 7; ++position) {
    EXPECT_EQ(OutputCharsetFromListPosition(position), position);
    EXPECT_EQ(OutputListPosition(position), position);
    EXPECT_EQ(CharsetItemText(OutputCharsetFromListPosition(position)), kCatalogue[position + 1].item_text);
  }
}

TEST(Lookups, EdgeCases) {
  struct ByteCase {
    int row;
    std::uint8_t byte;
    int column;
  };
  const ByteCase byte_cases[] = {
      {3, 0xDE, 1},   // Č in 771/773/KBL
      {4, 0xDE, 8},   // Ž in Windows-1257
      {5, 0xDE, 7},   // Ū in ISO-8859-4
      {1, 0xDE, -1},  // no letter of 772/774/775
      {2, 0xDE, -1},  // no letter of 770
      {0, 0x41, 0},   // the lookup would find A; conversions never ask (convert_test.cpp)
      {0, 0xC0, -1},  // row 0 has no code of 0x80 or above
  };
  for (const ByteCase& k : byte_cases)
    EXPECT_EQ(LetterColumnOfByte(k.row, k.byte), k.column) << "row " << k.row << " byte " << int{k.byte};

  struct PairCase {
    std::uint8_t lead, trail;
    int column;
  };
  const PairCase pair_cases[] = {
      {0xC4, 0x85, 9},   // ą
      {0xC5, 0xA0, 5},   // Š
      {0xC4, 0xC4, -1},  // no letter
      {0xC5, 0x84, -1},  // no letter
  };
  for (const PairCase& k : pair_cases)
    EXPECT_EQ(LetterColumnOfUtf8Pair(k.lead, k.trail), k.column) << int{k.lead} << " " << int{k.trail};
}

TEST(Lookups, AgreeWithTheLinearScansOfTheReferenceForEveryByte) {
  for (int row = 0; row <= 5; ++row)
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(LetterColumnOfByte(row, static_cast<std::uint8_t>(b)),
                ref::ColumnOfByte(row, static_cast<std::uint8_t>(b)))
          << "row " << row << " byte " << b;
  for (int lead = 0; lead < 256; ++lead)
    for (int trail = 0; trail < 256; ++trail)
      ASSERT_EQ(LetterColumnOfUtf8Pair(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)),
                ref::ColumnOfPair(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail)))
          << lead << " " << trail;
}

}  // namespace
}  // namespace trelvane
