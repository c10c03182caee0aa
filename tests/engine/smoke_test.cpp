#include <gtest/gtest.h>

#include <vector>

#include "trelvane/convert.h"
#include "trelvane/detect.h"

namespace trelvane {
namespace {

TEST(Smoke, Windows1257ToUtf8) {
  const std::vector<std::uint8_t> in = {0xD0, 0x69, 0x61, 0x75, 0x6C, 0x69, 0xF8};
  VectorSink sink;
  const ConvertResult r = ConvertBuffer(in, kWindows1257, kUtf8, sink);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.replaced_letter_count, 2);
  EXPECT_EQ(sink.bytes(), (std::vector<std::uint8_t>{0xC5, 0xA0, 0x69, 0x61, 0x75, 0x6C, 0x69, 0xC5, 0xB3}));
}

TEST(Smoke, DetectUtf8) {
  const std::vector<std::uint8_t> in = {0xC4, 0x85, 0xC4, 0x8D, 0xC4, 0x99, 0xC4, 0x97, 0xC4,
                                        0xAF, 0xC5, 0xA1, 0xC5, 0xB3, 0xC5, 0xAB, 0xC5, 0xBE};
  ByteHistogram h;
  CharsetScores s;
  EXPECT_EQ(DetectCharset(in, h, s), kUtf8);
  EXPECT_EQ(s, (CharsetScores{0, 1, 3, 0, 0, 2, 0, 9}));
}

}  // namespace
}  // namespace trelvane
