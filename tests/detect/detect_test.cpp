// DetectCharset and the streaming CharsetDetector, on every kernel.
#include "trelvane/detect.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

#include "support/kernel_tests.h"
#include "support/reference.h"
#include "trelvane/convert.h"

namespace trelvane {
namespace {

using test::Bytes;
using test::Hex;
using test::SameBytes;

class DetectTest : public test::KernelTest {};
TRELVANE_ON_EVERY_KERNEL(DetectTest);

CharsetScores Scores(std::array<std::int64_t, 8> s) { return s; }

// Streams `chunks` through a fresh detector.
CharsetIndex DetectStreaming(const std::vector<std::span<const std::uint8_t>>& chunks,
                             CharsetScores& scores) {
  CharsetDetector detector;
  for (auto chunk : chunks) detector.Feed(chunk);
  const CharsetIndex result = detector.Finish();
  scores = detector.scores();
  return result;
}

struct DetectCase {
  const char* what;
  std::string hex;
  CharsetIndex charset;
  CharsetScores scores;  // all zero where a byte order mark decides
};

// Every worked example of detection.
const DetectCase kDetectCases[] = {
    {"BOM alone", "EF BB BF", 6, {}},
    {"BOM then UTF-8 letters", "EF BB BF C4 85 C4 8D", 6, {}},
    {"BOM then Windows-1257", "EF BB BF C0 FE 75 6F 6C 61 73", 6, {}},
    {"BOM then 775 letters", "EF BB BF BE BE BE BE D6", 6, {}},
    {"empty", "", 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"plain ASCII", "4C 69 65 74 75 76 61 20 2D 20 61 62 63 0D 0A", 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"1 byte of a BOM", "EF", 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"2 bytes of a BOM", "EF BB", 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {"C4 85 (a-ogonek in UTF-8): tie goes to 770", "C4 85", 2, {0, 0, 1, 0, 0, 0, 0, 1}},
    {"UTF-8 letters, no BOM",
     "C4 85 C4 8D C4 99 C4 97 C4 AF C5 A1 C5 B3 C5 AB C5 BE",
     7,
     {0, 1, 3, 0, 0, 2, 0, 9}},
    {"Windows-1257", "C0 FE 75 6F 6C 61 73", 4, {0, 0, 0, 0, 2, 1, 0, 0}},
    {"775", "BE 69 61 75 6C 69 D6", 1, {0, 2, 0, 0, 0, 1, 0, 0}},
    {"ISO-8859-4", "A9 69 61 75 6C 69 F9", 5, {0, 0, 0, 1, 0, 2, 0, 0}},
};

TEST_P(DetectTest, EdgeCases) {
  for (const DetectCase& k : kDetectCases) {
    SCOPED_TRACE(k.what);
    const Bytes in = Hex(k.hex);
    ByteHistogram histogram;
    CharsetScores scores;
    scores.fill(0);
    EXPECT_EQ(DetectCharset(in, histogram, scores), k.charset);
    EXPECT_EQ(scores, k.scores);

    // The reference agrees with the worked numbers too.
    const reference::Detection ref = reference::Detect(in);
    EXPECT_EQ(ref.charset, k.charset);
    if (ref.scores_set) {
      EXPECT_EQ(Scores(ref.scores), k.scores);
    }

    // So does the streaming detector, whole and byte by byte.
    CharsetScores streamed;
    EXPECT_EQ(DetectStreaming({in}, streamed), k.charset);
    EXPECT_EQ(streamed, k.scores);
    std::vector<std::span<const std::uint8_t>> bytes;
    for (std::size_t i = 0; i < in.size(); ++i) bytes.push_back(std::span(in).subspan(i, 1));
    EXPECT_EQ(DetectStreaming(bytes, streamed), k.charset);
    EXPECT_EQ(streamed, k.scores);
  }
}

TEST_P(DetectTest, ByteOrderMarkLeavesTheCountersUntouched) {
  ByteHistogram histogram;
  CharsetScores scores;
  histogram.fill(-7);
  scores.fill(-9);
  EXPECT_EQ(DetectCharset(Hex("EF BB BF C4 85 C0"), histogram, scores), 6);
  for (std::int64_t h : histogram) ASSERT_EQ(h, -7);
  for (std::int64_t s : scores) ASSERT_EQ(s, -9);
}

TEST_P(DetectTest, TwoDetectionsInARowAreIndependent) {
  // Same working storage for every detection, starting from garbage; each
  // result must equal a detection with fresh storage.
  const char* inputs[] = {"C4 85 C4 8D C4 99 C4 97 C4 AF C5 A1 C5 B3 C5 AB C5 BE",
                          "C4 85",
                          "BE 69 61 75 6C 69 D6",
                          "EF BB BF C4 85",
                          "",
                          "A9 69 61 75 6C 69 F9",
                          "C0 FE 75 6F 6C 61 73",
                          "61 62 63"};
  ByteHistogram histogram;
  CharsetScores scores;
  histogram.fill(1'000'000);
  scores.fill(1'000'000);
  CharsetDetector reused;
  for (const char* hex : inputs) {
    SCOPED_TRACE(hex);
    const Bytes in = Hex(hex);
    const reference::Detection want = reference::Detect(in);
    EXPECT_EQ(DetectCharset(in, histogram, scores), want.charset);
    if (want.scores_set) {
      EXPECT_EQ(scores, Scores(want.scores));
    }

    reused.Reset();
    reused.Feed(in);
    EXPECT_EQ(reused.Finish(), want.charset);
    EXPECT_EQ(reused.scores(), Scores(want.scores));  // all zero when a BOM decides
    EXPECT_EQ(reused.size(), in.size());
  }
}

// DetectCharset and CharsetDetector in random chunkings against the
// reference, on random text of many sizes.
void CheckAgainstReference(std::span<const std::uint8_t> in, test::Rng& rng) {
  const reference::Detection want = reference::Detect(in);
  const test::Placed placed(in, rng);
  ByteHistogram histogram;
  CharsetScores scores;
  scores.fill(-1);
  ASSERT_EQ(DetectCharset(placed.span(), histogram, scores), want.charset);
  // Untouched when a byte order mark decides.
  ASSERT_EQ(scores, want.scores_set ? Scores(want.scores) : Scores({-1, -1, -1, -1, -1, -1, -1, -1}));

  CharsetDetector detector;
  test::ForEachRandomChunk(placed.span(), rng, [&](auto chunk) { detector.Feed(chunk); });
  ASSERT_EQ(detector.Finish(), want.charset);
  ASSERT_EQ(detector.scores(), Scores(want.scores));
  ASSERT_EQ(detector.size(), in.size());
}

TEST_P(DetectTest, RandomTextMatchesTheReference) {
  const std::uint64_t seed = test::Seed(0x5EED'0102);
  test::Rng rng(seed);
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  int results[8] = {};
  for (int n = 0; n < 4000; ++n) {
    SCOPED_TRACE(::testing::Message() << "case " << n);
    const Bytes in = test::RandomText(rng, test::RandomSize(rng));
    ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(in, rng));
    ++results[reference::Detect(in).charset];
  }
  // Large buffers, past any block size of the engine.
  for (std::size_t size : {300'000u, 1'000'003u}) {
    SCOPED_TRACE(::testing::Message() << "size " << size);
    ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(test::RandomText(rng, size), rng));
  }
  // The random text must reach every answer, or the test is weaker than it looks.
  for (int c = 0; c < 8; ++c) EXPECT_GT(results[c], 0) << "no random case detected as " << c;
}

// Text made of one charset's letters with plenty of ASCII: every answer from
// 1 to 7 through a vote, each compared with the reference.
TEST_P(DetectTest, LetterRichTextOfEachCharset) {
  test::Rng rng(test::Seed(0x5EED'0103));
  for (int row = 1; row <= 7; ++row) {
    for (int n = 0; n < 50; ++n) {
      Bytes in;
      if (row == 6) in = {0xEF, 0xBB, 0xBF};
      const std::size_t letters = 1 + rng() % 40;
      for (std::size_t i = 0; i < letters; ++i) {
        const int c = static_cast<int>(rng() % 18);
        if (row >= 6) {
          in.push_back(reference::kTable[6][c]);
          in.push_back(reference::kTable[7][c]);
        } else {
          in.push_back(reference::kTable[row][c]);
        }
        for (std::size_t k = rng() % 6; k > 0; --k) in.push_back(static_cast<std::uint8_t>('a' + rng() % 26));
      }
      ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(in, rng)) << "row " << row;
    }
  }
}

TEST_P(DetectTest, ByteOrderMarkSplitAcrossChunks) {
  for (const char* hex : {"EF BB BF", "EF BB BF 61", "EF BB BF C0 C0 C0"}) {
    const Bytes in = Hex(hex);
    for (std::size_t cut1 = 0; cut1 <= in.size(); ++cut1)
      for (std::size_t cut2 = cut1; cut2 <= in.size(); ++cut2) {
        const std::span<const std::uint8_t> all(in);
        CharsetScores scores;
        EXPECT_EQ(
            DetectStreaming({all.first(cut1), all.subspan(cut1, cut2 - cut1), all.subspan(cut2)}, scores), 6)
            << hex << " cut at " << cut1 << ", " << cut2;
      }
  }
  // "EF BB" then "BF" later in the file: no byte order mark at the start.
  CharsetDetector detector;
  detector.Feed(Hex("61 EF BB"));
  detector.Feed(Hex("BF"));
  EXPECT_EQ(detector.Finish(), 0);
}

// A file that autodetection finds to be ASCII holds no
// Windows-1257 letter code, so to UTF-8 it keeps 0x01..0x7F and drops every
// NUL and high byte.
TEST_P(DetectTest, AutodetectedAsciiFileToUtf8KeepsOnlyPlainBytes) {
  test::Rng rng(test::Seed(0x5EED'0301));
  Bytes no_letter;  // high bytes that are no letter code of any row
  for (int b = 0x80; b < 256; ++b) {
    bool letter = false;
    for (int r = 0; r < 8; ++r) letter |= reference::ColumnOfByte(r, static_cast<std::uint8_t>(b)) >= 0;
    if (!letter) no_letter.push_back(static_cast<std::uint8_t>(b));
  }
  ASSERT_FALSE(no_letter.empty());
  for (int n = 0; n < 300; ++n) {
    Bytes in(rng() % 500);
    for (auto& b : in) {
      const auto pick = rng() % 4;
      b = pick == 0   ? no_letter[rng() % no_letter.size()]
          : pick == 1 ? 0
                      : static_cast<std::uint8_t>(rng() % 0x80);
    }
    if (in.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) in[0] = 0x61;
    ByteHistogram histogram;
    CharsetScores scores;
    ASSERT_EQ(DetectCharset(in, histogram, scores), 0) << test::ToHex(in);
    Bytes want;
    for (std::uint8_t b : in)
      if (b >= 0x01 && b <= 0x7F) want.push_back(b);
    VectorSink to_utf8;
    ASSERT_EQ(ConvertBuffer(in, 0, 7, to_utf8).replaced_letter_count, 0);
    ASSERT_TRUE(SameBytes(to_utf8.bytes(), want)) << test::ToHex(in);
    want.insert(want.begin(), {0xEF, 0xBB, 0xBF});
    VectorSink to_utf8_bom;
    ASSERT_EQ(ConvertBuffer(in, 0, 6, to_utf8_bom).replaced_letter_count, 0);
    ASSERT_TRUE(SameBytes(to_utf8_bom.bytes(), want)) << test::ToHex(in);
  }
}

// A stream of more than 4 GiB is too slow for a test; the types that carry
// counts and sizes must at least be 64 bits wide.
TEST(Widths, CountsAndSizesAre64Bit) {
  static_assert(std::is_same_v<ByteHistogram::value_type, std::int64_t>);
  static_assert(std::is_same_v<CharsetScores::value_type, std::int64_t>);
  static_assert(std::is_same_v<decltype(std::declval<CharsetDetector&>().size()), std::uint64_t>);
  SUCCEED();
}

}  // namespace
}  // namespace trelvane
