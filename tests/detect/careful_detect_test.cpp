// Careful detection: its choices where the vote goes wrong, what decides in
// each case, and the fast scan against a plain reference written from the
// rules, on random and real text in every chunking.
#include "trelvane/careful_detect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "lithuanian_model.h"
#include "support/kernel_tests.h"
#include "trelvane/convert.h"

namespace trelvane {
namespace {

using test::Bytes;
using test::Hex;

// ---------------------------------------------------------------------------
// The plain reference: every position in turn, a UTF-8 decoder that computes
// code points, and the scores summed pair by pair.

struct Utf8Check {
  bool valid = true;  // no invalid sequence, except one cut off by the end
  bool cut_at_end = false;
  std::int64_t characters = 0;  // complete ones beyond ASCII
};

Utf8Check CheckUtf8(const Bytes& in) {
  Utf8Check check;
  for (std::size_t i = 0; i < in.size();) {
    const std::uint8_t b = in[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (length == 0 || b > 0xF4) return {false, false, check.characters};
    char32_t code = b & (0x7F >> length);
    std::size_t j = 1;
    for (; j < length && i + j < in.size(); ++j) {
      if ((in[i + j] & 0xC0) != 0x80) return {false, false, check.characters};
      code = code << 6 | (in[i + j] & 0x3F);
    }
    if (j < length) {
      // Cut off by the end: valid if what is there can still begin a character.
      const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
      const char32_t highest = length == 4 ? 0x10FFFF : (char32_t{1} << (5 * length + 1)) - 1;
      const int missing = static_cast<int>(length - j);
      const char32_t low = code << (6 * missing), high = low | ((char32_t{1} << (6 * missing)) - 1);
      const bool surrogates_only = low >= 0xD800 && high <= 0xDFFF;
      check.cut_at_end = high >= lowest && low <= highest && !surrogates_only;
      check.valid = check.cut_at_end;
      return check;
    }
    const char32_t lowest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return {false, false, check.characters};
    ++check.characters;
    i += length;
  }
  return check;
}

CarefulDetection ReferenceDetect(const Bytes& in) {
  CarefulDetection result;
  if (in.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF) {
    result.charset = kUtf8Bom;
    result.reason = CarefulReason::kByteOrderMark;
    return result;
  }
  bool high = false;
  for (std::uint8_t b : in) high = high || b >= 0x80;
  if (!high) {
    result.charset = kAscii;
    result.reason = CarefulReason::kNoHighByte;
    return result;
  }
  const Utf8Check utf8 = CheckUtf8(in);
  if (utf8.valid && utf8.characters > 0) {
    result.charset = kUtf8;
    result.reason = CarefulReason::kUtf8;
    return result;
  }
  bool letter = false;
  for (CharsetIndex charset = kCp775; charset <= kIso8859_4; ++charset) {
    for (std::size_t i = 0; i < in.size(); ++i) {
      const std::uint8_t previous = i > 0 ? in[i - 1] : '\n';
      if (previous < 0x80 && in[i] < 0x80) continue;
      result.scores[charset] +=
          detail::kModelPairScore[detail::ByteSymbol(charset, previous)][detail::ByteSymbol(charset, in[i])];
      if (in[i] >= 0x80 && LetterColumnOfByte(charset, in[i]) >= 0) {
        result.scores[charset] += 80;
        letter = true;
      }
    }
  }
  if (!letter) {
    result.charset = kAscii;
    result.reason = CarefulReason::kNoLetter;
    return result;
  }
  result.charset = kCp775;
  result.reason = CarefulReason::kLetterPairs;
  for (CharsetIndex charset = kCp775 + 1; charset <= kIso8859_4; ++charset)
    if (result.scores[charset] > result.scores[result.charset]) result.charset = charset;
  return result;
}

void ExpectSame(const CarefulDetection& got, const CarefulDetection& want) {
  EXPECT_EQ(got.charset, want.charset);
  EXPECT_EQ(got.reason, want.reason);
  EXPECT_EQ(got.scores, want.scores);
}

// Whole, and in a random chunking through one detector that was used before.
void CheckAgainstReference(const Bytes& in, test::Rng& rng, CarefulDetector& reused) {
  SCOPED_TRACE(test::ToHex(std::span(in).first(std::min<std::size_t>(in.size(), 48))));
  const CarefulDetection want = ReferenceDetect(in);
  ExpectSame(DetectCharsetCarefully(in), want);
  reused.Reset();
  test::ForEachRandomChunk(in, rng, [&](std::span<const std::uint8_t> chunk) { reused.Feed(chunk); });
  ExpectSame(reused.Finish(), want);
}

CharsetIndex Vote(const Bytes& in) {
  ByteHistogram histogram;
  CharsetScores scores;
  return DetectCharset(in, histogram, scores);
}

// ---------------------------------------------------------------------------

class CarefulDetect : public test::KernelTest {};
TRELVANE_ON_EVERY_KERNEL(CarefulDetect);

struct ChoiceCase {
  const char* text;
  std::string hex;
  CharsetIndex careful;
  CharsetIndex vote;  // what the default detection chooses instead
};

// Short Lithuanian texts that the vote gets wrong.
const ChoiceCase kVoteGoesWrong[] = {
    {"Ką tu sakai? (UTF-8)", "4B C4 85 20 74 75 20 73 61 6B 61 69 3F", kUtf8, kCp770},
    {"Kaunas – Vilnius – Klaipėda (UTF-8)",
     "4B 61 75 6E 61 73 20 E2 80 93 20 56 69 6C 6E 69 75 73 20 E2 80 93 20 4B 6C 61 69 70 C4 97 "
     "64 61",
     kUtf8, kCp770},
    {"Kaunas – Vilnius – Klaipėda (Windows-1257)",
     "4B 61 75 6E 61 73 20 96 20 56 69 6C 6E 69 75 73 20 96 20 4B 6C 61 69 70 EB 64 61", kWindows1257,
     kCp770},
    {"Mūsų namai (Windows-1257)", "4D FB 73 F8 20 6E 61 6D 61 69", kWindows1257, kKbl},
    {"Žiema, šaltis. (Windows-1257)", "DE 69 65 6D 61 2C 20 F0 61 6C 74 69 73 2E", kWindows1257, kKbl},
    {"„Labas“, - tarė jis. (775)", "F7 4C 61 62 61 73 F2 2C 20 2D 20 74 61 72 D3 20 6A 69 73 2E", kCp775,
     kKbl},
    {"Rūta sūpuoja (ISO-8859-4)", "52 FE 74 61 20 73 FE 70 75 6F 6A 61", kIso8859_4, kWindows1257},
};

TEST_P(CarefulDetect, ChoosesRightWhereTheVoteGoesWrong) {
  for (const ChoiceCase& k : kVoteGoesWrong) {
    SCOPED_TRACE(k.text);
    const Bytes in = Hex(k.hex);
    EXPECT_EQ(DetectCharsetCarefully(in).charset, k.careful);
    EXPECT_EQ(Vote(in), k.vote);
  }
}

struct ReasonCase {
  const char* what;
  std::string hex;
  CarefulReason reason;
  std::optional<CharsetIndex> charset;  // where a rule decides it
};

const ReasonCase kReasons[] = {
    {"byte order mark, whatever follows", "EF BB BF D0 69 61", CarefulReason::kByteOrderMark, kUtf8Bom},
    {"empty", "", CarefulReason::kNoHighByte, kAscii},
    {"plain ASCII", "4C 69 65 74 75 76 61 0D 0A", CarefulReason::kNoHighByte, kAscii},
    {"two bytes of a byte order mark are none", "EF BB", CarefulReason::kNoLetter, kAscii},
    {"UTF-8 letters", "C5 A0 69 61 75 6C 69 C5 B3", CarefulReason::kUtf8, kUtf8},
    {"UTF-8 cut off by the end", "C5 A0 69 61 E2 80", CarefulReason::kUtf8, kUtf8},
    {"only a cut-off character is no UTF-8", "61 62 D0", CarefulReason::kLetterPairs, {}},
    {"a character cut off by ASCII is no UTF-8", "C5 A0 69 D0 61", CarefulReason::kLetterPairs, {}},
    {"an overlong form is no UTF-8", "C5 A0 C0 A0 61", CarefulReason::kLetterPairs, {}},
    {"a surrogate is no UTF-8", "C5 A0 ED A0 80", CarefulReason::kLetterPairs, {}},
    {"no letter in any charset", "61 81 62 83", CarefulReason::kNoLetter, kAscii},
};

TEST_P(CarefulDetect, WhatDecides) {
  for (const ReasonCase& k : kReasons) {
    SCOPED_TRACE(k.what);
    const Bytes in = Hex(k.hex);
    const CarefulDetection got = DetectCharsetCarefully(in);
    EXPECT_EQ(got.reason, k.reason);
    if (k.charset) {
      EXPECT_EQ(got.charset, *k.charset);
    }
    ExpectSame(got, ReferenceDetect(in));
  }
}

TEST(CarefulModel, ReadsEveryLetterCodeAsItsLetter) {
  for (CharsetIndex charset = kCp775; charset <= kIso8859_4; ++charset)
    for (int column = 0; column < kLetterCount; ++column)
      EXPECT_EQ(detail::ByteSymbol(charset, LetterCode(charset, column)), detail::LetterSymbol(column))
          << "charset " << charset << ", column " << column;
}

TEST_P(CarefulDetect, RandomBytesMatchTheReference) {
  test::Rng rng(test::Seed(14));
  CarefulDetector reused;
  for (int round = 0; round < 400; ++round) {
    Bytes in = test::RandomText(rng, test::RandomSize(rng));
    ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(in, rng, reused));
  }
}

// The sample text (UTF-8) in `charset`.
Bytes Sample(CharsetIndex charset) {
  std::ifstream file(TRELVANE_SAMPLE_TEXT, std::ios::binary);
  EXPECT_TRUE(file) << TRELVANE_SAMPLE_TEXT;
  const Bytes sample{std::istreambuf_iterator<char>(file), {}};
  if (charset == kUtf8) return sample;
  VectorSink sink;
  (void)ConvertBuffer(sample, kUtf8, charset, sink);
  return sink.bytes();
}

TEST_P(CarefulDetect, RealTextInEveryCharsetMatchesTheReference) {
  test::Rng rng(test::Seed(15));
  CarefulDetector reused;
  for (CharsetIndex charset = kAscii; charset <= kUtf8; ++charset) {
    SCOPED_TRACE(charset);
    const Bytes text = Sample(charset);
    ASSERT_FALSE(text.empty());
    // The whole sample is detected right, and so is each piece with a letter.
    EXPECT_EQ(DetectCharsetCarefully(text).charset, charset);
    for (int round = 0; round < 60; ++round) {
      const std::size_t start = rng.Below(text.size());
      const std::size_t size = std::min(text.size() - start, 1 + rng.Below(2000));
      const Bytes piece(text.begin() + static_cast<std::ptrdiff_t>(start),
                        text.begin() + static_cast<std::ptrdiff_t>(start + size));
      ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(piece, rng, reused));
    }
  }
}

// Inputs longer than the pieces the scan gathers pairs in (16 KiB), so that
// pairs across their edges count: prose in a single-byte charset, random
// bytes, and UTF-8 cut off inside its last character or not.
TEST_P(CarefulDetect, LongInputsMatchTheReference) {
  test::Rng rng(test::Seed(16));
  CarefulDetector reused;
  auto repeated = [](const Bytes& text, std::size_t size) {
    Bytes out;
    while (out.size() < size) out.insert(out.end(), text.begin(), text.end());
    out.resize(size);
    return out;
  };
  const Bytes prose = Sample(kWindows1257);
  const Bytes utf8 = Sample(kUtf8);
  ASSERT_FALSE(prose.empty());
  ASSERT_FALSE(utf8.empty());
  for (int round = 0; round < 6; ++round) {
    const std::size_t size = 40000 + rng.Below(20000);
    ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(repeated(prose, size), rng, reused));
    ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(test::RandomText(rng, size), rng, reused));
    Bytes cut = repeated(utf8, size);
    ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(cut, rng, reused));
    while (cut.back() < 0xC0) cut.pop_back();  // ends with the lead of a character
    ASSERT_NO_FATAL_FAILURE(CheckAgainstReference(cut, rng, reused));
  }
}

}  // namespace
}  // namespace trelvane
