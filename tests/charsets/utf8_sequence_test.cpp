// The UTF-8 sequence rules that code outside the conversion loops shares:
// the code point of a sequence, and where a piece of text may be cut.
#include "trelvane/utf8_sequence.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace trelvane {
namespace {

struct Encoded {
  std::array<std::uint8_t, 4> bytes;
  std::size_t length;
};

// The plain encoding of a scalar value.
Encoded Encode(char32_t cp) {
  auto byte = [](char32_t value) { return static_cast<std::uint8_t>(value); };
  if (cp < 0x80) return {{byte(cp)}, 1};
  if (cp < 0x800) return {{byte(0xC0 | cp >> 6), byte(0x80 | (cp & 0x3F))}, 2};
  if (cp < 0x10000)
    return {{byte(0xE0 | cp >> 12), byte(0x80 | (cp >> 6 & 0x3F)), byte(0x80 | (cp & 0x3F))}, 3};
  return {{byte(0xF0 | cp >> 18), byte(0x80 | (cp >> 12 & 0x3F)), byte(0x80 | (cp >> 6 & 0x3F)),
           byte(0x80 | (cp & 0x3F))},
          4};
}

TEST(Utf8SequenceTest, EveryScalarValueIsOneSequenceThatDecodesToIt) {
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const Encoded e = Encode(cp);
    ASSERT_EQ(Utf8SequenceLength(e.bytes.data(), e.length), e.length) << std::hex << std::uint32_t{cp};
    ASSERT_EQ(std::uint32_t{Utf8CodePoint(e.bytes.data(), e.length)}, std::uint32_t{cp})
        << std::hex << std::uint32_t{cp};
  }
}

TEST(Utf8SequenceTest, CutFallsOnlyBeforeALeadThatTheEndCutsShort) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::size_t cut;
  };
  const Case kCases[] = {
      {{}, 0},
      {{'a'}, 1},
      {{'a', 0xC4}, 1},               // the lead of "ą" alone
      {{'a', 0xC4, 0x85}, 3},         // "ą" whole
      {{'a', 0xE2, 0x80}, 1},         // two of a dash's three bytes
      {{'a', 0xE2, 0x80, 0x93}, 4},   // the whole dash
      {{0xF0, 0x9F, 0x98}, 0},        // three of four
      {{0xF0, 0x9F, 0x98, 0x80}, 4},  // four of four
      {{0xC0}, 0},                    // a lead of two by its bits, though never well-formed
      {{'a', 0xF8}, 2},               // begins no sequence: nothing to wait for
      {{0xFF}, 1},
      {{0xF0, 'a', 'b'}, 3},                // broken already, whatever follows
      {{0xC4, 0x85, 0x80, 0x80, 0x80}, 5},  // trail bytes whose lead lies further back
  };
  for (std::size_t k = 0; k < std::size(kCases); ++k) {
    const Case& c = kCases[k];
    EXPECT_EQ(Utf8CutBefore(c.bytes.data(), c.bytes.size()), c.cut) << "case " << k;
  }
}

}  // namespace
}  // namespace trelvane
