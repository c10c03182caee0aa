// The streaming UTF-8 check against a plain decoder, one code point at a
// time, on edge cases and random text, whole and in every kind of chunking.
#include "trelvane/utf8_check.h"

#include <gtest/gtest.h>

#include "support/kernel_tests.h"

namespace trelvane {
namespace {

using test::Bytes;

struct Verdict {
  bool valid;
  bool non_ascii;  // compared only for valid input
};

// Well-formed: every sequence decodes to a code point in its shortest form,
// no surrogate, at most U+10FFFF, and none is cut short by the end.
Verdict PlainCheck(std::span<const std::uint8_t> in) {
  static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  bool non_ascii = false;
  for (std::size_t i = 0; i < in.size();) {
    const std::uint8_t b = in[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    non_ascii = true;
    std::size_t length = 0;
    std::uint32_t code_point = 0;
    if (b >= 0xC0 && b < 0xE0) {
      length = 2;
      code_point = b & 0x1F;
    } else if (b >= 0xE0 && b < 0xF0) {
      length = 3;
      code_point = b & 0x0F;
    } else if (b >= 0xF0 && b < 0xF8) {
      length = 4;
      code_point = b & 0x07;
    } else {
      return {false, non_ascii};
    }
    if (i + length > in.size()) return {false, non_ascii};
    for (std::size_t k = 1; k < length; ++k) {
      if ((in[i + k] & 0xC0) != 0x80) return {false, non_ascii};
      code_point = code_point << 6 | (in[i + k] & 0x3F);
    }
    if (code_point < kSmallest[length] || code_point > 0x10FFFF ||
        (code_point >= 0xD800 && code_point <= 0xDFFF))
      return {false, non_ascii};
    i += length;
  }
  return {true, non_ascii};
}

void ExpectSameVerdict(const Utf8Check& check, const Verdict& want, const std::string& what) {
  EXPECT_EQ(check.valid(), want.valid) << what;
  if (want.valid) {
    EXPECT_EQ(check.non_ascii(), want.non_ascii) << what;
  }
}

// Runs on every kernel: each checks whole characters its own way.
class Utf8CheckTest : public test::KernelTest {};
TRELVANE_ON_EVERY_KERNEL(Utf8CheckTest);

TEST_P(Utf8CheckTest, EdgeCasesWholeAndSplitAnywhere) {
  // clang-format off
  const char* const kCases[] = {
      "",            "61 62 63",       "C4 85",       "E2 80 93",    "E0 A0 80",   "E0 9F BF",
      "ED 9F BF",    "ED A0 80",       "EE 80 80",    "F0 90 80 80", "F0 8F BF BF", "F4 8F BF BF",
      "F4 90 80 80", "F5 80 80 80",    "C0 80",       "C1 BF",       "C2 80",      "C2",
      "E2 80",       "F0 90 80",       "80",          "C4 85 85",    "FF",         "61 C5 BD 62",
      "61 62 63 64 65 66 67 68 C4 85", "61 62 63 64 65 66 67 C4 85 68", "61 62 63 64 65 66 67 E2 80 93",
  };
  // clang-format on
  for (const char* hex : kCases) {
    const Bytes in = test::Hex(hex);
    const Verdict want = PlainCheck(in);
    for (std::size_t split = 0; split <= in.size(); ++split) {
      Utf8Check check;
      check.Feed(std::span(in).first(split));
      check.Feed(std::span(in).subspan(split));
      ExpectSameVerdict(check, want, std::string(hex) + " split at " + std::to_string(split));
    }
  }
}

// Text of random code points from every length class, with plain ASCII runs
// between them; some of it with one byte changed.
Bytes RandomUtf8(test::Rng& rng) {
  Bytes out;
  const std::size_t characters = rng.Below(400);
  for (std::size_t c = 0; c < characters; ++c) {
    std::uint32_t cp = 0;
    switch (rng.Below(6)) {
      case 0:
        for (std::size_t k = 1 + rng.Below(20); k > 0; --k) out.push_back(0x20 + rng.Below(0x5F));
        continue;
      case 1:
        cp = 0x80 + rng.Below(0x780);
        break;
      case 2:
        cp = 0x104 + rng.Below(0x80);  // where the Lithuanian letters are
        break;
      case 3:
        cp = 0x800 + rng.Below(0xF800);
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x2013;
        break;
      case 4:
        cp = 0x10000 + rng.Below(0x100000);
        break;
      default:
        cp = rng.Below(0x80);
        break;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<std::uint8_t>(cp));
    } else if (cp < 0x800) {
      out.insert(out.end(),
                 {static_cast<std::uint8_t>(0xC0 | cp >> 6), static_cast<std::uint8_t>(0x80 | (cp & 0x3F))});
    } else if (cp < 0x10000) {
      out.insert(out.end(), {static_cast<std::uint8_t>(0xE0 | cp >> 12),
                             static_cast<std::uint8_t>(0x80 | (cp >> 6 & 0x3F)),
                             static_cast<std::uint8_t>(0x80 | (cp & 0x3F))});
    } else {
      out.insert(out.end(), {static_cast<std::uint8_t>(0xF0 | cp >> 18),
                             static_cast<std::uint8_t>(0x80 | (cp >> 12 & 0x3F)),
                             static_cast<std::uint8_t>(0x80 | (cp >> 6 & 0x3F)),
                             static_cast<std::uint8_t>(0x80 | (cp & 0x3F))});
    }
  }
  if (!out.empty() && rng.Below(2) == 0) out[rng.Below(out.size())] = static_cast<std::uint8_t>(rng());
  return out;
}

TEST_P(Utf8CheckTest, RandomTextWholeAndInChunksMatchesThePlainCheck) {
  const std::uint64_t seed = test::Seed(0x5EED'0801);
  test::Rng rng(seed);
  SCOPED_TRACE(::testing::Message() << "seed " << seed);
  int valid = 0;
  for (int n = 0; n < 3000; ++n) {
    const Bytes in = n % 2 == 0 ? RandomUtf8(rng) : test::RandomText(rng, test::RandomSize(rng));
    const Verdict want = PlainCheck(in);
    valid += want.valid;
    Utf8Check whole;
    whole.Feed(in);
    ExpectSameVerdict(whole, want, "whole " + test::ToHex(in));
    Utf8Check chunked;
    test::ForEachRandomChunk(in, rng, [&](auto chunk) { chunked.Feed(chunk); });
    ExpectSameVerdict(chunked, want, "in chunks " + test::ToHex(in));
    if (HasFailure()) return;
  }
  EXPECT_GT(valid, 300) << "too few well-formed cases to test the fast steps";
}

// Every pair of a high byte and any byte, followed by a continuation byte or
// not, in ASCII text across the edges of the vector blocks, whole and cut.
TEST_P(Utf8CheckTest, EveryLeadAndContinuationAtBlockEdgesMatchesThePlainCheck) {
  static constexpr std::uint8_t kFollowers[] = {0x41, 0x80, 0xBF, 0xC2};
  static constexpr std::size_t kPlaces[] = {29, 30, 31, 61, 62, 63};
  Bytes text(130, 'a');
  for (int b0 = 0x80; b0 < 0x100; ++b0)
    for (int b1 = 0; b1 < 0x100; ++b1)
      for (std::uint8_t b2 : kFollowers)
        for (std::uint8_t b3 : {std::uint8_t{0x41}, std::uint8_t{0x80}}) {
          if (b0 < 0xF0 && b3 != 0x41) continue;  // the fourth byte matters only after F0 up
          const std::uint8_t sequence[] = {static_cast<std::uint8_t>(b0), static_cast<std::uint8_t>(b1), b2,
                                           b3};
          for (std::size_t place : kPlaces) {
            std::copy(std::begin(sequence), std::end(sequence), text.begin() + place);
            for (std::size_t end : {place + 2, place + 3, text.size()}) {
              const auto in = std::span(text).first(end);
              const Verdict want = PlainCheck(in);
              Utf8Check check;
              check.Feed(in);
              if (check.valid() != want.valid || (want.valid && check.non_ascii() != want.non_ascii)) {
                ExpectSameVerdict(
                    check, want,
                    test::ToHex(sequence) + " at " + std::to_string(place) + " of " + std::to_string(end));
                return;
              }
            }
            std::fill_n(text.begin() + place, 4, 'a');
          }
        }
}

}  // namespace
}  // namespace trelvane
