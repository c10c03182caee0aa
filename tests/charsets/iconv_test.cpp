// The letter rows against the system's iconv(3): where a charset of glibc
// names the same letters, each of the 18 code points must encode to the
// table entry, and the entry must decode back to the code point. A typo in
// LetterTable therefore fails here even if it were copied into the test's
// own table too.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "support/reference.h"
#include "trelvane/charsets.h"

namespace trelvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One conversion through iconv; nullopt when iconv refuses the input.
std::optional<Bytes> Iconv(const char* to, const char* from, const Bytes& input) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "iconv_open(" << to << ", " << from << ") failed, errno " << errno
                  << " (are glibc's gconv modules installed?)";
    return std::nullopt;
  }
  Bytes in = input, out(4 * input.size() + 16);
  char* in_ptr = reinterpret_cast<char*>(in.data());
  char* out_ptr = reinterpret_cast<char*>(out.data());
  std::size_t in_left = in.size(), out_left = out.size();
  const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (rc != 0 || in_left != 0) return std::nullopt;  // -1: refused; above 0: lossy
  out.resize(out.size() - out_left);
  return out;
}

Bytes Utf32le(char32_t code_point) {
  return {static_cast<std::uint8_t>(code_point), static_cast<std::uint8_t>(code_point >> 8),
          static_cast<std::uint8_t>(code_point >> 16), static_cast<std::uint8_t>(code_point >> 24)};
}

struct RowCharset {
  int row;
  const char* iconv_name;
};

// Rows 1, 4 and 5 are the letter codes of code page 775,
// Windows-1257 and ISO-8859-4; glibc also knows the other charsets the
// catalogue names for rows 1 to 4, and they agree too.
constexpr RowCharset kRowCharsets[] = {
    {1, "CP775"}, {1, "CP772"},        {1, "CP774"},       {2, "CP770"},      {3, "CP771"},
    {3, "CP773"}, {4, "WINDOWS-1257"}, {4, "ISO-8859-13"}, {5, "ISO-8859-4"},
};

TEST(LetterTableVsIconv, SingleByteRows) {
  for (const RowCharset& rc : kRowCharsets)
    for (int c = 0; c < 18; ++c) {
      SCOPED_TRACE(::testing::Message() << rc.iconv_name << " row " << rc.row << " column " << c);
      const char32_t cp = reference::kCodePoints[c];
      EXPECT_EQ(Iconv(rc.iconv_name, "UTF-32LE", Utf32le(cp)), Bytes{LetterCode(rc.row, c)});
      EXPECT_EQ(Iconv("UTF-32LE", rc.iconv_name, Bytes{LetterCode(rc.row, c)}), Utf32le(cp));
    }
}

TEST(LetterTableVsIconv, Utf8Rows) {
  for (int c = 0; c < 18; ++c) {
    SCOPED_TRACE(::testing::Message() << "column " << c);
    const char32_t cp = reference::kCodePoints[c];
    const Bytes pair = {LetterCode(kUtf8LeadRow, c), LetterCode(kUtf8TrailRow, c)};
    EXPECT_EQ(Iconv("UTF-8", "UTF-32LE", Utf32le(cp)), pair);
    EXPECT_EQ(Iconv("UTF-32LE", "UTF-8", pair), Utf32le(cp));
  }
}

// The test's own copy of the code points must be what the letters are.
TEST(LetterTableVsIconv, CodePointsAreTheLithuanianLetters) {
  const std::string letters = "ĄČĘĖĮŠŲŪŽąčęėįšųūž";
  Bytes want;
  for (char32_t cp : reference::kCodePoints) {
    const Bytes b = Utf32le(cp);
    want.insert(want.end(), b.begin(), b.end());
  }
  EXPECT_EQ(Iconv("UTF-32LE", "UTF-8", Bytes(letters.begin(), letters.end())), want);
}

}  // namespace
}  // namespace trelvane
