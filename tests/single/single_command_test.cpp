// How much of a UTF-8 result "Convert" previews.
#include "trelvane/single_command.h"

#include <gtest/gtest.h>

#include <vector>

namespace trelvane {
namespace {

TEST(PreviewExtentTest, CutDropsOnlyAnUnfinishedSequence) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    bool more_follows;
    std::size_t length;
  };
  const Case cases[] = {
      {{}, false, 0},
      {{'a', 'b'}, true, 2},
      {{'a', 0xC4}, true, 1},                    // lead of "ą" alone
      {{'a', 0xC4, 0x85}, true, 3},              // "ą" whole
      {{'a', 0xE2, 0x80}, true, 1},              // two of a dash's three bytes
      {{'a', 0xE2, 0x80, 0x93}, true, 4},        // the whole dash
      {{'a', 0xF0, 0x9F, 0x98}, true, 1},        // three of four
      {{'a', 0xF0, 0x9F, 0x98, 0x80}, true, 5},  // four of four
      {{'a', 0x85}, true, 2},                    // a stray trail byte is shown as it is
      {{'a', 0xC4}, false, 2},                   // the whole file: nothing to drop
  };
  for (const Case& c : cases) {
    const PreviewExtent extent = PreviewExtentOf(c.bytes, c.more_follows);
    EXPECT_EQ(extent.length, c.length) << c.bytes.size();
    EXPECT_EQ(extent.cut, c.more_follows) << c.bytes.size();
  }
}

TEST(PreviewExtentTest, StopsAtTheFirstOverlongLine) {
  const std::size_t limit = kPreviewLineLimit;
  const auto line = [](std::size_t length, std::uint8_t byte = 'x') {
    return std::vector<std::uint8_t>(length, byte);
  };
  const auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // "ą" repeated after one 'a': the limit falls between lead and trail.
  std::vector<std::uint8_t> letters{'a'};
  for (std::size_t i = 0; i < limit; ++i) letters.insert(letters.end(), {0xC4, 0x85});

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    PreviewExtent expected;
  };
  const Case cases[] = {
      {"at the limit", join({line(limit), {'\r'}, line(limit), {'\n'}, line(limit)}), {3 * limit + 2, false}},
      {"one past", join({{'a', 'b', '\n'}, line(limit + 1)}), {3 + limit, true}},
      {"inside a letter", letters, {limit - 1, true}},
  };
  for (const Case& c : cases) {
    const PreviewExtent extent = PreviewExtentOf(c.bytes, false);
    EXPECT_EQ(extent.length, c.expected.length) << c.what;
    EXPECT_EQ(extent.cut, c.expected.cut) << c.what;
  }
}

}  // namespace
}  // namespace trelvane
