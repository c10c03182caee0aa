/*
 * Checks SourceCharset, the choice between reading input in a given charset and detecting it, and
 * its link to the window's list positions. A position becomes a source through
 * SourceOfInputListPosition and goes back through InputListPosition, and the two have to stay
 * inverse over the list. Position 0 votes, position 9 is the careful detection, and the positions
 * between them are given charsets.
 */
#include "trelvane/source_charset.h"

#include <gtest/gtest.h>

#include <string_view>

namespace trelvane {
namespace {

// The window's input list, position by position, and what each stands for.
TEST(SourceCharset, InputListPositionsTextsAndNames) {
  struct Row {
    int position;
    SourceCharset source;
    std::string_view short_name;
    std::string_view item_text;
  };
  const Row rows[] = {
      {0, SourceCharset::Vote(), "autodetect", "Autodetect Lithuanian charset"},
      {1, kAscii, "ASCII", "ASCII"},
      {5, kWindows1257, "Windows-1257", "Windows-1257 / IBM Baltic RIM ; Latin-7 / ISO-8859-13"},
      {8, kUtf8, "UTF-8", "UTF-8"},
      {9, SourceCharset::Careful(), "careful autodetect", "Autodetect Lithuanian charset (careful)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    EXPECT_EQ(SourceOfInputListPosition(row.position), row.source);
    EXPECT_EQ(InputListPosition(row.source), row.position);
    EXPECT_EQ(SourceShortName(row.source), row.short_name);
    EXPECT_EQ(SourceItemText(row.source), row.item_text);
  }
  // Charsets are numbered from 0 while position 0 is taken by the detection, so position 5 is
  // charset 4. Walking the range also covers the positions that the table above leaves out.
  for (int position = 1; position <= kCharsetCount; ++position) {
    const SourceCharset given = SourceOfInputListPosition(position);
    EXPECT_EQ(given.detection(), Detection::kGiven) << position;
    EXPECT_EQ(given.charset(), position - 1);
    EXPECT_EQ(SourceItemText(given), CharsetItemText(position - 1));
  }
  // The stored setting is the position less one: careful autodetect is 8.
  EXPECT_EQ(SourceOfInputListPosition(8 + 1), SourceCharset::Careful());
  EXPECT_EQ(InputListPosition(SourceCharset::Careful()) - 1, 8);
}

TEST(SourceCharset, DetectionAndValidity) {
  EXPECT_EQ(SourceCharset(kAutodetect), SourceCharset::Vote());
  EXPECT_NE(SourceCharset::Vote(), SourceCharset::Careful());
  // The careful kind carries the same index that makes a vote above, so charset() cannot tell the
  // two apart; careful() can.
  EXPECT_EQ(SourceCharset::Careful().charset(), kAutodetect);
  EXPECT_TRUE(SourceCharset::Vote().detected() && !SourceCharset::Vote().careful());
  EXPECT_TRUE(SourceCharset::Careful().detected() && SourceCharset::Careful().careful());
  for (CharsetIndex charset = 0; charset < kCharsetCount; ++charset) {
    EXPECT_FALSE(SourceCharset(charset).detected()) << charset;
    EXPECT_TRUE(SourceCharset(charset).valid()) << charset;
  }
  // Nothing selected, or a position past the list: a given charset that is none.
  for (const int position : {-1, 10, 42}) {
    EXPECT_FALSE(SourceOfInputListPosition(position).valid()) << position;
    EXPECT_FALSE(SourceOfInputListPosition(position).detected()) << position;
    EXPECT_EQ(SourceShortName(SourceOfInputListPosition(position)), "") << position;
  }
}

}  // namespace
}  // namespace trelvane
