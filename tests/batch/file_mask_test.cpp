/*
 * Tests FileMask in three ways: a table of masks and names with the expected answers, a list of
 * masks that must be refused, and a comparison with a second matcher on random input. In that
 * matcher RefValid decides whether the brackets close, and RefMaskMatches handles the special
 * endings of a mask and hands the rest to RefMatch. RefValid must accept a mask before the other
 * two see it, because they take a closing bracket for granted.
 */
#include "trelvane/file_mask.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <string_view>

#include "trelvane/path_text.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;

// Parses and matches in one step. A mask that does not parse is recorded as a test failure and
// then answers false, so an absent mask is not dereferenced.
bool MaskMatches(std::string_view mask, std::string_view name) {
  const FileMaskParse parse = FileMask::Parse(mask);
  EXPECT_TRUE(parse.ok()) << mask;
  return parse.ok() && parse.mask->Matches(PathFromUtf8(name));
}

struct MatchCase {
  std::string mask;
  std::string name;
  bool matches;
};

class FileMaskMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FileMaskMatchTest, Matches) {
  const MatchCase& c = GetParam();
  // The round trip through a path shows whether the platform can hold the bytes of this name.
  // Where it changes them, the row would test a different name from the one written.
  if (Utf8Name(PathFromUtf8(c.name)) != c.name)
    GTEST_SKIP() << "file names here are UTF-16 and hold no byte that is not UTF-8";
  EXPECT_EQ(MaskMatches(c.mask, c.name), c.matches) << "mask [" << c.mask << "] name [" << c.name << "]";
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileMaskMatchTest,
    ::testing::Values(
        MatchCase{"*.txt", "a.txt", true}, MatchCase{"*.txt", "b.Txt", true},
        MatchCase{"*.txt", "c.TXT", true}, MatchCase{"*.TXT", "d.txt", true},
        MatchCase{"*.txt", "a.b.txt", true}, MatchCase{"*.txt", "a.txt.bak", false},
        MatchCase{"*.txt", "txt", false}, MatchCase{"*.txt", ".txt", true},
        // "*.*": any extension or none.
        MatchCase{"*.*", "README", true}, MatchCase{"*.*", "a.b.c", true}, MatchCase{"*.*", ".profile", true},
        // "X.*" matches X against the name without its (last) extension.
        MatchCase{"a.*", "a", true}, MatchCase{"a.*", "A.txt", true}, MatchCase{"a.*", "a.b.txt", false},
        MatchCase{"a.*", "ab.txt", false},
        // "*.": only names without an extension.
        MatchCase{"*.", "README", true}, MatchCase{"*.", "a.txt", false}, MatchCase{"*.", "a.", false},
        MatchCase{"*.", ".profile", false},
        // Two dots at the end are two literal dots.
        MatchCase{"*..", "a..", true}, MatchCase{"*..", "a", false}, MatchCase{"?.c", "a.c", true},
        MatchCase{"?.c", "ab.c", false}, MatchCase{"?.c", ".c", false}, MatchCase{"[a-c].h", "B.h", true},
        MatchCase{"[a-c].h", "d.h", false}, MatchCase{"[A-C].h", "b.h", true},
        MatchCase{"[!a-c].h", "d.h", true}, MatchCase{"[!a-c].h", "A.h", false},
        MatchCase{"[xa].h", "X.h", true}, MatchCase{"[-x].h", "-.h", true}, MatchCase{"[x-].h", "-.h", true},
        MatchCase{"[z-a].h", "m.h", false}, MatchCase{"[]a", "a", false}, MatchCase{"[!]a", "ba", true},
        MatchCase{"a]", "a]", true}, MatchCase{"*a*b*c", "xaybzc", true}, MatchCase{"*a*b*c", "xaybz", false},
        MatchCase{"*", "", true}, MatchCase{"", "", true}, MatchCase{"", "a", false},
        // Lithuanian letters fold like ASCII ones; '?' takes one letter, not
        // one byte.
        // ąč / ĄČ
        MatchCase{"*.\xC4\x85\xC4\x8D", "x.\xC4\x84\xC4\x8C", true},
        MatchCase{"*.\xC5\xBE", "x.\xC5\xBD", true},       // ž / Ž
        MatchCase{"\xC4\xAF?", "\xC4\xAE\xC5\xB3", true},  // į? / ĮŲ
        MatchCase{"?", "\xC3\xA9", true}, MatchCase{"??", "\xC3\xA9", false},
        MatchCase{"[\xC4\x85-\xC4\x8D]", "\xC4\x8C", true},  // [ą-č] / Č
        // Bytes that are not UTF-8 stay themselves: one character each,
        // equal only to the same byte, never folded.
        MatchCase{"*.\xE9", "a.\xE9", true}, MatchCase{"*.\xE9", "a.\xC9", false},
        MatchCase{"?.txt", "\xFF.txt", true}, MatchCase{"*.\xE9", "a.\xC3\xA9", false}));

TEST(FileMask, UnclosedBracketIsAnErrorValue) {
  struct Bad {
    std::string mask;
    std::size_t offset;
  };
  // Offsets count bytes and point at the opening bracket: in the sixth mask a two-byte letter puts
  // it at 4. The last mask ends in ".*", yet its bracket is still reported.
  for (const Bad& bad : {Bad{"[", 0}, Bad{"*.[a", 2}, Bad{"*.[!", 2}, Bad{"*.[a-", 2}, Bad{"[a].[", 4},
                         Bad{"*.\xC5\xBE[", 4}, Bad{"*.[.*", 2}}) {
    const FileMaskParse parse = FileMask::Parse(bad.mask);
    EXPECT_FALSE(parse.ok()) << bad.mask;
    EXPECT_EQ(parse.error, MaskError::kUnclosedBracket) << bad.mask;
    EXPECT_EQ(parse.error_offset, bad.offset) << bad.mask;
  }
}

// An independent matcher straight from the rules, ASCII only: plain
// recursion, no tokens, no backtracking bookkeeping.
bool RefValid(std::string_view mask) {
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != '[') continue;
    std::size_t j = i + 1;
    if (j < mask.size() && mask[j] == '!') ++j;
    // The search starts right after "[" or "[!", so a "]" found there closes an empty set and is
    // not a member of it.
    const std::size_t close = mask.find(']', j);
    if (close == std::string_view::npos) return false;
    i = close;
  }
  return true;
}

// Tries the character as it is, in lower case and in upper case, while the bounds stay as written.
// For the range B-a, 'A' (65) lies below 'B' (66), but its lower case 97 equals the upper bound,
// so it is in.
bool InRange(char c, char low, char high) {
  const auto in = [&](int x) { return x >= low && x <= high; };
  return in(c) || in(std::tolower(c)) || in(std::toupper(c));
}

bool RefMatch(std::string_view mask, std::string_view name) {
  if (mask.empty()) return name.empty();
  if (mask[0] == '*') {
    // The star takes nothing, or takes one character and stays to take more. Each call shortens
    // the mask or the name, so the recursion ends.
    return RefMatch(mask.substr(1), name) || (!name.empty() && RefMatch(mask, name.substr(1)));
  }
  if (name.empty()) return false;
  if (mask[0] == '?') return RefMatch(mask.substr(1), name.substr(1));
  if (mask[0] == '[') {
    std::size_t j = 1;
    const bool negated = j < mask.size() && mask[j] == '!';
    if (negated) ++j;
    const std::size_t close = mask.find(']', j);
    const std::string_view set = mask.substr(j, close - j);
    bool member = false;
    for (std::size_t k = 0; k < set.size();) {
      // A dash makes a range only with a character on both sides of it in the set. For "x-" k + 2
      // is 2, not below the size 2, so both characters are single members.
      if (k + 2 < set.size() && set[k + 1] == '-') {
        member = member || InRange(name[0], set[k], set[k + 2]);
        k += 3;
      } else {
        member = member || InRange(name[0], set[k], set[k]);
        ++k;
      }
    }
    // An empty set has no member, so "[]" refuses every character and "[!]" accepts any one.
    return member != negated && RefMatch(mask.substr(close + 1), name.substr(1));
  }
  return std::tolower(mask[0]) == std::tolower(name[0]) && RefMatch(mask.substr(1), name.substr(1));
}

bool RefMaskMatches(std::string_view mask, std::string_view name) {
  const std::size_t size = mask.size();
  if (size >= 2 && mask.substr(size - 2) == ".*") {
    const std::size_t dot = name.rfind('.');
    // Without a dot rfind gives npos and substr keeps the whole name, so "a.*" matches "a". For
    // a.b.txt the last dot leaves a.b, which "a" does not match.
    return RefMatch(mask.substr(0, size - 2), name.substr(0, dot));
  }
  if (size >= 1 && mask[size - 1] == '.' && (size == 1 || mask[size - 2] != '.')) {
    return name.find('.') == std::string_view::npos && RefMatch(mask.substr(0, size - 1), name);
  }
  return RefMatch(mask, name);
}

TEST(FileMask, AgreesWithPlainMatcherOnRandomMasks) {
  // The fixed seed and the plain modulo, with no library distribution, give the same sequence on
  // every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  const std::string mask_alphabet = "aAbB.*?[]!-";
  const std::string name_alphabet = "aAbB.-!]";
  const auto random_text = [&](const std::string& alphabet, int max_length) {
    std::string text(random() % (max_length + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  for (int m = 0; m < 4000; ++m) {
    const std::string mask = random_text(mask_alphabet, 8);
    const FileMaskParse parse = FileMask::Parse(mask);
    ASSERT_EQ(parse.ok(), RefValid(mask)) << mask;
    if (!parse.ok()) continue;
    for (int n = 0; n < 40; ++n) {
      const std::string name = random_text(name_alphabet, 7);
      ASSERT_EQ(parse.mask->Matches(fs::path(name)), RefMaskMatches(mask, name))
          << "mask [" << mask << "] name [" << name << "]";
    }
  }
}

}  // namespace
}  // namespace trelvane
