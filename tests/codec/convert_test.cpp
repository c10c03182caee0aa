// Path selection, ConvertBuffer and StreamConverter, on every kernel.
#include "trelvane/convert.h"

#include <gtest/gtest.h>

#include <string>

#include "support/kernel_tests.h"
#include "support/reference.h"

namespace trelvane {
namespace {

using test::Bytes;
using test::Hex;
using test::SameBytes;

class ConvertTest : public test::KernelTest {};
TRELVANE_ON_EVERY_KERNEL(ConvertTest);

struct Output {
  Bytes bytes;
  ConvertResult result;
};

Output Convert(std::span<const std::uint8_t> in, CharsetIndex s, CharsetIndex t) {
  VectorSink sink;
  const ConvertResult result = ConvertBuffer(in, s, t, sink);
  return {std::move(sink.bytes()), result};
}

// Feeds the chunks in order and finishes, which must give what Convert gives for the joined
// chunks. The checks are EXPECT because ASSERT can only be used in a function that returns void.
Output ConvertStreaming(const std::vector<std::span<const std::uint8_t>>& chunks, CharsetIndex s,
                        CharsetIndex t) {
  VectorSink sink;
  StreamConverter converter(s, t, sink);
  EXPECT_EQ(converter.path(), SelectConversionPath(s, t));
  for (auto chunk : chunks) EXPECT_TRUE(converter.Feed(chunk));
  // Only Finish tells the converter that no more bytes come. A lead byte still waiting for its
  // second byte, like the C4 of 61 C4, can be settled only then, so the result is read afterwards.
  EXPECT_TRUE(converter.Finish());
  return {std::move(sink.bytes()), converter.result()};
}

// Choosing a path takes only the two charset numbers and no kernel, so this is a plain TEST that
// runs once.
TEST(PathSelection, EveryPairOfCharsets) {
  using P = ConversionPath;
  // Valid charsets are 0 to 7. The values -2, -1 and 8 lie outside on either side and have to give
  // kNone, as does a pair of equal numbers.
  for (CharsetIndex s = -2; s <= 8; ++s)
    for (CharsetIndex t = -2; t <= 8; ++t) {
      P want = P::kNone;
      if (s >= 0 && s <= 7 && t >= 0 && t <= 7 && s != t) {
        // 0 to 5 are the single-byte charsets, 6 is UTF-8 with a byte order mark and 7 is UTF-8
        // without one. So 7 -> 4 decodes, 1 -> 4 recodes, and 4 -> 7 encodes, the one combination
        // left for the last branch.
        if (s >= 6 && t <= 5)
          want = P::kDecode;
        else if (s <= 5 && t <= 5)
          want = P::kRecode;
        else if (s == 6 && t == 7)
          want = P::kBomStrip;
        else if (s == 7 && t == 6)
          want = P::kBomAdd;
        else
          want = P::kEncode;
      }
      EXPECT_EQ(SelectConversionPath(s, t), want) << s << " -> " << t;
    }
}

struct ConvertCase {
  const char* what;
  CharsetIndex in;
  CharsetIndex out;
  std::string in_hex;
  std::string out_hex;
  // Counts letters replaced, not bytes. A path of two passes counts a letter in each, so the two
  // letters of 775 -> UTF-8 give 4. A dash turned into a hyphen adds nothing.
  std::int64_t replaced;
};

// Every worked example of the conversion paths, plus the letter table's
// examples that are about conversion, and the dash table.
const ConvertCase kConvertCases[] = {
    {"1257 -> UTF-8", 4, 7, "D0 69 61 75 6C 69 F8", "C5 A0 69 61 75 6C 69 C5 B3", 2},
    {"1257 -> UTF-8 BOM", 4, 6, "D0 69 61 75 6C 69 F8", "EF BB BF C5 A0 69 61 75 6C 69 C5 B3", 2},
    {"775 -> UTF-8 (two passes)", 1, 7, "BE 69 61 75 6C 69 D6", "C5 A0 69 61 75 6C 69 C5 B3", 4},
    {"775 -> ASCII", 1, 0, "BE 69 61 75 6C 69 D6", "53 69 61 75 6C 69 75", 2},
    {"UTF-8 -> 1257, en dash not counted", 7, 4, "C5 A0 69 61 75 6C 69 C5 B3 20 E2 80 93 20 C5 BE",
     "D0 69 61 75 6C 69 F8 20 2D 20 FE", 3},
    {"UTF-8 -> 1257, other character and NUL left out", 7, 4, "C3 A9 00 78", "78", 0},
    {"UTF-8 -> 1257, lead byte at the very end", 7, 4, "61 C4", "61", 0},
    {"UTF-8 (7) -> 1257 with a BOM in the file", 7, 4, "EF BB BF C4 84 C5 BE 75 6F 6C 61 73",
     "C0 FE 75 6F 6C 61 73", 2},
    // A byte order mark that opens UTF-8 input is skipped; other first bytes are text.
    {"UTF-8 BOM declared, no mark -> ASCII", 6, 0, "C4 84 C5 BE 75 6F 6C 61 73", "41 7A 75 6F 6C 61 73", 2},
    {"UTF-8 BOM declared, no mark -> 1257", 6, 4, "C4 84 C5 BE 75 6F 6C 61 73", "C0 FE 75 6F 6C 61 73", 2},
    {"UTF-8 BOM -> 1257", 6, 4, "EF BB BF C4 84 61", "C0 61", 1},
    {"UTF-8 BOM -> UTF-8", 6, 7, "EF BB BF 61 62", "61 62", 0},
    {"UTF-8 BOM declared, no mark -> UTF-8", 6, 7, "61 62", "61 62", 0},
    {"UTF-8 BOM declared, two bytes of a mark", 6, 7, "EF BB", "EF BB", 0},
    {"UTF-8 BOM declared, one byte of a mark", 6, 7, "EF", "EF", 0},
    {"UTF-8 BOM declared, a mark cut short", 6, 7, "EF BB 61", "EF BB 61", 0},
    {"UTF-8 BOM -> UTF-8, only the first mark is skipped", 6, 7, "EF BB BF EF BB BF 61", "EF BB BF 61", 0},
    {"UTF-8 -> UTF-8 BOM, mark already there", 7, 6, "EF BB BF 61 62", "EF BB BF 61 62", 0},
    {"UTF-8 -> UTF-8 BOM, mark alone", 7, 6, "EF BB BF", "EF BB BF", 0},
    {"UTF-8 -> UTF-8 BOM, two bytes of a mark", 7, 6, "EF BB", "EF BB BF EF BB", 0},
    {"1257 -> UTF-8 BOM, EF BB BF are three characters", 4, 6, "EF BB BF E0", "EF BB BF C4 85", 1},
    {"1257 -> 775, NUL kept, C4 no letter", 4, 1, "61 00 C4", "61 00 C4", 0},
    {"1257 -> UTF-8, NUL and C4 dropped", 4, 7, "61 00 C4", "61", 0},
    {"1257 -> 775, BOM passes", 4, 1, "EF BB BF E0", "EF BB BF D0", 1},
    {"1257 -> UTF-8, BOM left out", 4, 7, "EF BB BF E0", "C4 85", 1},
    {"770 -> UTF-8, C0 is no 770 letter but a 1257 one", 2, 7, "C0", "C4 84", 1},
    {"ASCII -> UTF-8", 0, 7, "61 E0 E9", "61 C4 85", 1},
    // 0xDE is three different letters; a plain A is never looked up.
    {"KBL DE -> ASCII", 3, 0, "DE", "43", 1},
    {"1257 DE -> ASCII", 4, 0, "DE", "5A", 1},
    {"8859-4 DE -> ASCII", 5, 0, "DE", "55", 1},
    {"ASCII 41 -> 1257", 0, 4, "41 C0", "41 C0", 0},
    {"ASCII 41 -> 775", 0, 1, "41 DE", "41 DE", 0},
    // The nine dashes (one each) and near misses, UTF-8 -> 770 and from UTF-8 BOM.
    {"dashes", 7, 2,
     "E2 80 90 E2 80 91 E2 80 92 E2 80 93 E2 80 94 E2 80 95 EF B9 98 EF B9 A3 EF BC 8D "
     "E2 80 8F E2 80 96 E2 81 90 EF B9 97 EF BC 8E EF BB BF",
     "2D 2D 2D 2D 2D 2D 2D 2D 2D", 0},
    {"dash cut short at the end", 6, 4, "EF BB BF 61 E2 80", "61", 0},
    {"EF BC at the end reads 00", 7, 5, "61 EF BC", "61", 0},
    {"letter of every kind to KBL", 7, 3, "C4 84 C4 8C C5 BE C5 A0", "DC DE FD F6", 4},
};

TEST_P(ConvertTest, EdgeCases) {
  for (const ConvertCase& k : kConvertCases) {
    SCOPED_TRACE(::testing::Message() << k.what << " (" << k.in << " -> " << k.out << ")");
    const Bytes in = Hex(k.in_hex), want = Hex(k.out_hex);
    const Output got = Convert(in, k.in, k.out);
    EXPECT_TRUE(got.result.ok);
    EXPECT_TRUE(SameBytes(got.bytes, want));
    EXPECT_EQ(got.result.replaced_letter_count, k.replaced);

    // The reference is held to the same hand-written answers, because the random tests further
    // down take its word for what is right.
    const reference::Conversion ref = reference::Convert(in, k.in, k.out);
    EXPECT_TRUE(SameBytes(ref.bytes, want)) << "the reference";
    EXPECT_EQ(ref.replaced_letter_count, k.replaced) << "the reference";

    // One span per byte cuts every multi-byte sequence at each possible place, so the converter
    // has to carry unfinished ones from one Feed to the next. The spans only point into the input,
    // which has to outlive them.
    std::vector<std::span<const std::uint8_t>> bytes;
    for (std::size_t i = 0; i < in.size(); ++i) bytes.push_back(std::span(in).subspan(i, 1));
    const Output streamed = ConvertStreaming(bytes, k.in, k.out);
    EXPECT_TRUE(SameBytes(streamed.bytes, want)) << "byte by byte";
    EXPECT_EQ(streamed.result.replaced_letter_count, k.replaced) << "byte by byte";
  }
}

TEST_P(ConvertTest, EmptyInputOnEveryPath) {
  for (CharsetIndex s = 0; s < 8; ++s)
    for (CharsetIndex t = 0; t < 8; ++t) {
      if (s == t) continue;
      // Into charset 6 a mark is written even when there is no input. Equal charsets were skipped
      // above, so this covers every source but 6 itself; the other paths give no bytes at all.
      const bool bom = (s <= 5 && t == 6) || (s == 7 && t == 6);
      const Output got = Convert({}, s, t);
      EXPECT_TRUE(got.result.ok);
      EXPECT_EQ(got.bytes, bom ? Hex("EF BB BF") : Bytes{}) << s << " -> " << t;
      EXPECT_EQ(got.result.replaced_letter_count, 0);
      const Output streamed = ConvertStreaming({}, s, t);  // Finish without any Feed
      EXPECT_EQ(streamed.bytes, got.bytes) << s << " -> " << t;
    }
}

// Bytes from 80 up have to pass unchanged too, with no letter counted. The loss report may still
// call such a byte changed, as for 41 C0 from 0 to 4 below; it is not looked at here.
TEST_P(ConvertTest, AsciiSourceChangesNothingOnTheRecodePath) {
  Bytes every_byte(256);
  for (int b = 0; b < 256; ++b) every_byte[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  for (CharsetIndex t = 1; t <= 5; ++t) {
    const Output got = Convert(every_byte, 0, t);
    EXPECT_TRUE(SameBytes(got.bytes, every_byte)) << "0 -> " << t;
    EXPECT_EQ(got.result.replaced_letter_count, 0);
  }
}

LossReport Losses(const reference::Conversion& conversion) {
  return {conversion.left_out, conversion.changed, conversion.first_offset};
}

struct LossCase {
  const char* what;
  CharsetIndex in;
  CharsetIndex out;
  std::string in_hex;
  // In order: characters left out, characters whose meaning changed, and the offset of the first
  // of either. Offsets count input bytes from 0 and include an opening mark, so a second mark
  // right after the first gives {1, 0, 3}. Empty braces mean no loss.
  LossReport losses;
};

const LossCase kLossCases[] = {
    {"ASCII, letters and dashes lose nothing", 7, 4, "C5 A0 69 E2 80 93 20 C5 BE EF BC 8D", {}},
    {"a character and a NUL left out", 7, 4, "C3 A9 00 78", {2, 0, 0}},
    {"a lead at the very end", 7, 4, "61 C4", {1, 0, 1}},
    {"a stray continuation byte after a letter", 7, 4, "C4 85 85 61", {1, 0, 2}},
    {"a four-byte character is one", 7, 4, "61 F0 9F 98 80 62", {1, 0, 1}},
    {"a dash cut short", 7, 4, "61 E2 80 61", {1, 0, 1}},
    {"Windows-1257 bytes read as UTF-8", 7, 4, "61 E0 62 B0", {2, 0, 1}},
    {"a byte order mark that opens UTF-8 is no text", 7, 4, "EF BB BF 61", {}},
    {"a byte order mark further on is left out", 7, 4, "61 EF BB BF", {1, 0, 1}},
    {"UTF-8 BOM declared, no mark: Ą and ž are letters", 6, 0, "C4 84 C5 BE 75", {}},
    {"UTF-8 BOM declared, no mark: nothing skipped", 6, 7, "61 62", {}},
    {"UTF-8 BOM declared, two bytes of a mark are one character", 6, 4, "EF BB", {1, 0, 0}},
    {"UTF-8 BOM declared, a NUL first", 6, 7, "00 61 62", {1, 0, 0}},
    {"a mark that opens UTF-8 into UTF-8 BOM is not lost", 7, 6, "EF BB BF 61", {}},
    {"a second mark is text", 6, 4, "EF BB BF EF BB BF 61", {1, 0, 3}},
    {"BOM strip drops a NUL", 6, 7, "EF BB BF 61 00 62", {1, 0, 4}},
    {"BOM add drops a NUL", 7, 6, "00 61", {1, 0, 0}},
    {"encode leaves out NUL and a non-letter", 4, 7, "61 00 C4 E0", {2, 0, 1}},
    {"775 degree sign becomes a 1257 letter", 1, 7, "31 30 F8 43", {0, 1, 2}},
    {"775 letters lose nothing", 1, 6, "BE 69 D6", {}},
    {"a byte order mark in a single-byte file", 4, 7, "EF BB BF E0", {3, 0, 0}},
    {"recode keeps a non-letter that means something else", 1, 4, "C4 BE", {0, 1, 0}},
    {"recode from ASCII", 0, 4, "41 C0", {0, 1, 1}},
    {"recode keeps NUL", 4, 1, "61 00 E0", {}},
};

// A loss is a character, not a byte: in 61 F0 9F 98 80 62 the four-byte character is one loss at
// offset 1. In 61 E0 62 B0 the 62 is kept, so E0 and B0 make two.
TEST_P(ConvertTest, LossesOfSmallCases) {
  for (const LossCase& k : kLossCases) {
    SCOPED_TRACE(::testing::Message() << k.what << " (" << k.in << " -> " << k.out << ")");
    const Bytes in = Hex(k.in_hex);
    EXPECT_EQ(Convert(in, k.in, k.out).result.losses, k.losses);
    EXPECT_EQ(Losses(reference::Convert(in, k.in, k.out)), k.losses) << "the reference";
    std::vector<std::span<const std::uint8_t>> bytes;
    for (std::size_t i = 0; i < in.size(); ++i) bytes.push_back(std::span(in).subspan(i, 1));
    // The offset has to agree as well, so the stream must count from the start of the input, not
    // of the current chunk.
    EXPECT_EQ(ConvertStreaming(bytes, k.in, k.out).result.losses, k.losses) << "byte by byte";
  }
}

// The start of UTF-8 input, cut at every two places (so into chunks of
// every size from 0 up, the mark split over the first ones), on every path
// out of UTF-8 in both modes: each cutting gives what the whole buffer
// gives, and on the letter paths what the reference gives.
TEST_P(ConvertTest, ByteOrderMarkSplitAnywhere) {
  const char* const kInputs[] = {
      "",
      "EF",
      "EF BB",
      "EF BB BF",
      "EF BB 61",
      "EF 61",
      "61 62",
      "EF BB BF 61",
      "EF BB BF C4 84 E2 80 93",
      "C4 84 C5 BE 75 6F 6C 61 73",
      "EF BB BF EF BB BF 61",
      "EF BB BF 00 C4",
  };
  for (const bool all_characters : {false, true}) {
    ConversionOptions options;
    options.all_characters = all_characters;
    for (CharsetIndex s : {kUtf8Bom, kUtf8})
      for (CharsetIndex t = 0; t < kCharsetCount; ++t) {
        if (s == t) continue;
        for (const char* hex : kInputs) {
          SCOPED_TRACE(::testing::Message()
                       << s << " -> " << t << (all_characters ? " all" : "") << ": " << hex);
          const Bytes in = Hex(hex);
          VectorSink whole_sink;
          const ConvertResult whole = ConvertBuffer(in, s, t, whole_sink, options);
          // reference::Convert takes no options and knows only the letter mode. With
          // all_characters the whole-buffer result is the sole yardstick for the cuttings.
          if (!all_characters) {
            const reference::Conversion want = reference::Convert(in, s, t);
            ASSERT_TRUE(SameBytes(whole_sink.bytes(), want.bytes));
            ASSERT_EQ(whole.replaced_letter_count, want.replaced_letter_count);
            ASSERT_EQ(whole.losses, (LossReport{want.left_out, want.changed, want.first_offset}));
          }
          // The two cuts make three chunks, any of which may be empty. EF BB BF gives ten
          // cuttings, and i = 1 with j = 2 puts each byte of the mark into a chunk of its own.
          for (std::size_t i = 0; i <= in.size(); ++i)
            for (std::size_t j = i; j <= in.size(); ++j) {
              SCOPED_TRACE(::testing::Message() << "cut at " << i << " and " << j);
              VectorSink sink;
              StreamConverter converter(s, t, sink, options);
              const std::span<const std::uint8_t> all(in);
              converter.Feed(all.first(i));
              converter.Feed(all.subspan(i, j - i));
              converter.Feed(all.subspan(j));
              ASSERT_TRUE(converter.Finish());
              ASSERT_TRUE(SameBytes(sink.bytes(), whole_sink.bytes()));
              ASSERT_EQ(converter.replaced_letter_count(), whole.replaced_letter_count);
              ASSERT_EQ(converter.losses(), whole.losses);
            }
        }
      }
  }
}

// One buffer through ConvertBuffer (placed between poison bytes) and through
// a StreamConverter in a random chunking, both against the reference.
void CheckAgainstReference(std::span<const std::uint8_t> in, CharsetIndex s, CharsetIndex t, test::Rng& rng) {
  const reference::Conversion want = reference::Convert(Bytes(in.begin(), in.end()), s, t);
  // The spans taken from this object point into its memory, so it has to live until both
  // converters are done. An engine that reads past an end and uses what it finds there differs
  // from the reference.
  const test::Placed placed(in, rng);

  const Output whole = Convert(placed.span(), s, t);
  ASSERT_TRUE(whole.result.ok);
  ASSERT_TRUE(SameBytes(whole.bytes, want.bytes)) << "ConvertBuffer";
  ASSERT_EQ(whole.result.replaced_letter_count, want.replaced_letter_count) << "ConvertBuffer";
  ASSERT_EQ(whole.result.losses, Losses(want)) << "ConvertBuffer";

  VectorSink sink;
  StreamConverter converter(s, t, sink);
  bool fed = true;
  // The answers of Feed are gathered and checked afterwards, because an ASSERT inside the lambda
  // would leave only the lambda. With &= each chunk is fed even after a failure.
  test::ForEachRandomChunk(placed.span(), rng, [&](auto chunk) { fed &= converter.Feed(chunk); });
  ASSERT_TRUE(fed);
  ASSERT_TRUE(converter.Finish());
  ASSERT_TRUE(SameBytes(sink.bytes(), want.bytes)) << "StreamConverter";
  ASSERT_EQ(converter.replaced_letter_count(), want.replaced_letter_count) << "StreamConverter";
  ASSERT_EQ(converter.losses(), Losses(want)) << "StreamConverter";
}

TEST_P(ConvertTest, RandomTextOnEveryPairMatchesTheReference) {
  // One generator runs through all pairs, so a case depends on everything drawn before it. To
  // repeat a failure, the loops have to run in the same order from the start with the seed in the
  // trace.
  const std::uint64_t seed = test::Seed(0x5EED'0302);
  test::Rng rng(seed);
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  for (CharsetIndex s = 0; s < 8; ++s)
    for (CharsetIndex t = 0; t < 8; ++t) {
      if (s == t) continue;
      SCOPED_TRACE(::testing::Message() << s << " -> " << t);
      for (int n = 0; n < 150; ++n) {
        SCOPED_TRACE(::testing::Message() << "case " << n);
        // An ASSERT in the helper returns only from the helper. This wrapper ends the test as
        // well, so one failure does not repeat through 56 pairs of 150 cases.
        ASSERT_NO_FATAL_FAILURE(
            CheckAgainstReference(test::RandomText(rng, test::RandomSize(rng)), s, t, rng));
      }
    }
}

// Decoding counts whole blocks of letter-dense text at once and carries what
// a block ends in over to the next: each sequence below, put at every
// offset around the first block edges of such text, counts as the reference does.
TEST_P(ConvertTest, SequencesAcrossBlockEdgesInLetterTextMatchTheReference) {
  test::Rng rng(test::Seed(0x5EED'0306));
  const char* const kSequences[] = {
      "C0 C4 68",     // a two-byte lead, then a lead that makes no letter
      "C4 85 85",     // a letter, then a stray continuation byte
      "C4 C4 85",     // a lead cut short by a letter
      "C3 A9",        // a two-byte character that is no letter
      "E2 80 93 BF",  // a dash, then a stray continuation byte
      "F0 9F 98 80",  // a four-byte character
      "00 C5 BE",     // a NUL before a letter
  };
  // The loop below stops at 201 bytes, 67 times C5 A1 61.
  Bytes text;
  while (text.size() < 200) text.insert(text.end(), {0xC5, 0xA1, 0x61});  // "ša" over and over
  for (const char* sequence : kSequences) {
    const Bytes bytes = Hex(sequence);
    // A sequence ends at byte 140 at the latest, so at least 61 bytes of letter text follow it. It
    // overwrites what stood there and so breaks letters too: put at offset 1, it takes the A1 from
    // the first C5, which becomes a lead cut short.
    for (std::size_t at = 0; at + bytes.size() <= 140; ++at) {
      SCOPED_TRACE(::testing::Message() << sequence << " at " << at);
      Bytes in = text;
      std::copy(bytes.begin(), bytes.end(), in.begin() + static_cast<std::ptrdiff_t>(at));
      ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(in, kUtf8, kWindows1257, rng));
    }
  }
}

// Past the engine's pieces and output blocks (and any SIMD block), on every pair.
TEST_P(ConvertTest, LargeRandomTextOnEveryPairMatchesTheReference) {
  const std::uint64_t seed = test::Seed(0x5EED'0303);
  test::Rng rng(seed);
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  for (CharsetIndex s = 0; s < 8; ++s)
    for (CharsetIndex t = 0; t < 8; ++t) {
      if (s == t) continue;
      SCOPED_TRACE(::testing::Message() << s << " -> " << t);
      // The length varies by up to 999 bytes, so the inputs end at different places in a block.
      const Bytes in = test::RandomText(rng, 270'000 + rng() % 1000);
      ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(in, s, t, rng));
    }
}

TEST_P(ConvertTest, EveryByteValueOnEveryPair) {
  test::Rng rng(test::Seed(0x5EED'0304));
  // In this order 80 to BF come before every lead byte, so read as UTF-8 no multi-byte sequence is
  // complete, and each lead is cut short by the next byte or by the end.
  Bytes ascending(256);
  for (int b = 0; b < 256; ++b) ascending[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
  for (CharsetIndex s = 0; s < 8; ++s)
    for (CharsetIndex t = 0; t < 8; ++t) {
      if (s == t) continue;
      SCOPED_TRACE(::testing::Message() << s << " -> " << t);
      ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(ascending, s, t, rng));
      // A value on its own is both the first and the last byte of its input, which the row of 256
      // cannot show.
      for (int b = 0; b < 256; ++b)
        ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(Bytes{static_cast<std::uint8_t>(b)}, s, t, rng)) << b;
    }
}

// Decode looks at three bytes; every (b0, b1, b2) with b0 one of the bytes
// that start something (C4, C5, E2, EF), each triple after a '|' so that
// what a triple gives lands between two bars of the output.
TEST_P(ConvertTest, EveryDecodeWindow) {
  test::Rng rng(test::Seed(0x5EED'0305));
  Bytes in;
  // Four first bytes times 65,536 pairs times 4 bytes with the bar make 1,048,576 bytes, reserved
  // at once so that the inserts do not reallocate.
  in.reserve(4 * 65536 * 4);
  // A dash such as E2 80 93 uses up the whole triple, while C4 85 leaves b2 to be read by itself.
  // When b2 is a lead byte, the next bar cuts it short.
  for (std::uint8_t b0 : {0xC4, 0xC5, 0xE2, 0xEF})
    for (int b1 = 0; b1 < 256; ++b1)
      for (int b2 = 0; b2 < 256; ++b2)
        in.insert(in.end(), {'|', b0, static_cast<std::uint8_t>(b1), static_cast<std::uint8_t>(b2)});
  // These six targets all take the decode path but write different bytes for one window: C4 84
  // becomes 41 for 0, DC for 3 and C0 for 4.
  for (CharsetIndex t = 0; t <= 5; ++t) {
    SCOPED_TRACE(::testing::Message() << "7 -> " << t);
    ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(in, 7, t, rng));
  }
}

}  // namespace
}  // namespace trelvane
