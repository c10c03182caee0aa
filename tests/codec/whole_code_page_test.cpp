// Whole-code-page conversion against the system's iconv(3). The expected
// output is built from iconv's own answer for each character, with the
// documented rules on top: the letters and dashes as on the letter paths,
// '?' for a character without a place, U+FFFD or nothing for input that is
// no character, a leading byte order mark dropped, NUL kept.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/kernel_tests.h"
#include "support/reference.h"
#include "trelvane/code_pages.h"
#include "trelvane/convert.h"
#include "trelvane/kernels.h"

namespace trelvane {
namespace {

using test::Bytes;
using test::Hex;
using test::SameBytes;

struct Page {
  CodePage page;
  CharsetIndex charset;
  const char* iconv_name;
};

// Typed here a second time, so that a wrong name or order in the engine fails.
constexpr Page kPages[] = {
    {CodePage::kAscii, kAscii, "ANSI_X3.4-1968"},
    {CodePage::kCp770, kCp770, "CP770"},
    {CodePage::kCp771, kKbl, "CP771"},
    {CodePage::kCp772, kCp775, "CP772"},
    {CodePage::kCp773, kKbl, "CP773"},
    {CodePage::kCp774, kCp775, "CP774"},
    {CodePage::kCp775, kCp775, "CP775"},
    {CodePage::kWindows1257, kWindows1257, "CP1257"},
    {CodePage::kIso8859_13, kWindows1257, "ISO-8859-13"},
    {CodePage::kIso8859_4, kIso8859_4, "ISO-8859-4"},
};

// One character at a time through iconv(3), both ways, remembered.
class Codec {
 public:
  explicit Codec(const char* name) : name_(name) {
    to_ = iconv_open(name, "UTF-32LE");
    from_ = iconv_open("UTF-32LE", name);
  }
  ~Codec() {
    if (available()) {
      iconv_close(to_);
      iconv_close(from_);
    }
  }
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;

  bool available() const {
    return to_ != reinterpret_cast<iconv_t>(-1) && from_ != reinterpret_cast<iconv_t>(-1);
  }

  std::optional<char32_t> Decode(std::uint8_t byte) {
    Bytes out = Run(from_, Bytes{byte});
    if (out.size() != 4) return std::nullopt;
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  }

  std::optional<std::uint8_t> Encode(char32_t code_point) {
    if (auto known = encoded_.find(code_point); known != encoded_.end()) return known->second;
    const Bytes in = {static_cast<std::uint8_t>(code_point), static_cast<std::uint8_t>(code_point >> 8),
                      static_cast<std::uint8_t>(code_point >> 16), 0};
    const Bytes out = Run(to_, in);
    std::optional<std::uint8_t> byte;
    if (out.size() == 1) byte = out[0];
    encoded_[code_point] = byte;
    return byte;
  }

 private:
  static Bytes Run(iconv_t cd, Bytes in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    Bytes out(16);
    char* in_ptr = reinterpret_cast<char*>(in.data());
    char* out_ptr = reinterpret_cast<char*>(out.data());
    std::size_t in_left = in.size(), out_left = out.size();
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) != 0 || in_left != 0) return {};
    out.resize(out.size() - out_left);
    return out;
  }

  const char* name_;
  iconv_t to_;
  iconv_t from_;
  std::map<char32_t, std::optional<std::uint8_t>> encoded_;
};

Codec& CodecOf(const Page& page) {
  static std::map<CodePage, std::unique_ptr<Codec>> codecs;
  auto& codec = codecs[page.page];
  if (!codec) codec = std::make_unique<Codec>(page.iconv_name);
  return *codec;
}

#define SKIP_WITHOUT(page) \
  if (!CodecOf(page).available()) GTEST_SKIP() << "this iconv has no " << (page).iconv_name

void AppendUtf8(Bytes& out, char32_t cp) {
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
    out.insert(
        out.end(),
        {static_cast<std::uint8_t>(0xF0 | cp >> 18), static_cast<std::uint8_t>(0x80 | (cp >> 12 & 0x3F)),
         static_cast<std::uint8_t>(0x80 | (cp >> 6 & 0x3F)), static_cast<std::uint8_t>(0x80 | (cp & 0x3F))});
  }
}

int LetterColumn(char32_t cp) {
  for (int c = 0; c < reference::kColumns; ++c)
    if (reference::kCodePoints[c] == cp) return c;
  return -1;
}

bool IsDash(char32_t cp) {
  return (cp >= 0x2010 && cp <= 0x2015) || cp == 0xFE58 || cp == 0xFE63 || cp == 0xFF0D;
}

// One character of the input: its code point (none: no character) and offset.
struct Char {
  std::optional<char32_t> cp;
  std::size_t offset;
};

struct Expected {
  Bytes bytes;
  std::int64_t letters = 0;
  LossReport losses;
};

// Output side of the model. `page` is null for UTF-8 output.
Expected Model(const std::vector<Char>& text, CharsetIndex input, const Page* page, CharsetIndex output) {
  Expected want;
  if (output == kUtf8Bom) want.bytes = {0xEF, 0xBB, 0xBF};
  const int weight = !IsUtf8(input) && page == nullptr ? (input == kWindows1257 ? 1 : 2) : 1;
  for (const Char& ch : text) {
    if (!ch.cp) {
      if (page == nullptr) AppendUtf8(want.bytes, 0xFFFD);
      want.losses.NoteLeftOut(static_cast<std::int64_t>(ch.offset));
      continue;
    }
    const char32_t cp = *ch.cp;
    const int column = LetterColumn(cp);
    const bool letter = column >= 0 && !(IsUtf8(input) && IsUtf8(output));
    if (letter) want.letters += weight;
    if (page == nullptr) {
      AppendUtf8(want.bytes, cp);
    } else if (cp < 0x80) {
      want.bytes.push_back(static_cast<std::uint8_t>(cp));
    } else if (column >= 0) {
      want.bytes.push_back(reference::kTable[page->charset][column]);
    } else if (const auto byte = CodecOf(*page).Encode(cp)) {
      want.bytes.push_back(*byte);
    } else if (IsDash(cp)) {
      want.bytes.push_back('-');
    } else {
      want.bytes.push_back('?');
      want.losses.NoteLeftOut(static_cast<std::int64_t>(ch.offset));
    }
  }
  return want;
}

std::vector<Char> DecodeBytes(const Page& page, const Bytes& in) {
  std::vector<Char> text;
  for (std::size_t i = 0; i < in.size(); ++i) text.push_back({CodecOf(page).Decode(in[i]), i});
  return text;
}

// Valid UTF-8 from code points; a byte order mark at the very start is dropped.
std::vector<Char> CharsOfCodePoints(const std::vector<char32_t>& cps, Bytes& utf8) {
  std::vector<Char> text;
  for (std::size_t k = 0; k < cps.size(); ++k) {
    const std::size_t offset = utf8.size();
    AppendUtf8(utf8, cps[k]);
    if (!(k == 0 && cps[k] == 0xFEFF)) text.push_back({cps[k], offset});
  }
  return text;
}

struct Got {
  Bytes bytes;
  ConvertResult result;
};

Got Whole(std::span<const std::uint8_t> in, CharsetIndex s, std::optional<CodePage> sp, CharsetIndex t,
          std::optional<CodePage> tp) {
  ConversionOptions options;
  options.all_characters = true;
  options.input_code_page = sp;
  options.output_code_page = tp;
  VectorSink sink;
  const ConvertResult result = ConvertBuffer(in, s, t, sink, options);
  return {std::move(sink.bytes()), result};
}

void ExpectSame(const Got& got, const Expected& want) {
  EXPECT_TRUE(got.result.ok);
  EXPECT_TRUE(SameBytes(got.bytes, want.bytes));
  EXPECT_EQ(got.result.replaced_letter_count, want.letters);
  EXPECT_EQ(got.result.losses, want.losses)
      << "left out " << got.result.losses.left_out << " first " << got.result.losses.first_offset << "; want "
      << want.losses.left_out << " first " << want.losses.first_offset;
}

Bytes AllBytes() {
  Bytes all(256);
  for (int b = 0; b < 256; ++b) all[b] = static_cast<std::uint8_t>(b);
  return all;
}

// Random text in a code page: mostly ASCII, then any byte.
Bytes RandomBytes(test::Rng& rng, std::size_t size) {
  Bytes out(size);
  for (auto& b : out) b = static_cast<std::uint8_t>(rng.Below(3) ? rng.Below(0x80) : rng.Below(256));
  return out;
}

// Random code points, rich in what matters: ASCII, the letters, the dashes,
// the characters of every code page, other BMP and supplementary ones, NUL,
// a byte order mark at the start or elsewhere.
std::vector<char32_t> RandomCodePoints(test::Rng& rng, std::size_t count) {
  std::vector<char32_t> cps;
  if (rng.Below(4) == 0) cps.push_back(0xFEFF);
  static constexpr char32_t kDashes[] = {0x2010, 0x2011, 0x2012, 0x2013, 0x2014,
                                         0x2015, 0xFE58, 0xFE63, 0xFF0D};
  while (cps.size() < count) {
    switch (rng.Below(8)) {
      case 0:
      case 1:
        cps.push_back(static_cast<char32_t>(rng.Below(0x80)));
        break;
      case 2:
        cps.push_back(reference::kCodePoints[rng.Below(18)]);
        break;
      case 3:
        cps.push_back(kDashes[rng.Below(9)]);
        break;
      case 4:
      case 5: {
        const Page& page = kPages[rng.Below(std::size(kPages))];
        if (auto cp = CodecOf(page).Decode(static_cast<std::uint8_t>(rng.Below(256)))) cps.push_back(*cp);
        break;
      }
      case 6: {
        char32_t cp = static_cast<char32_t>(0x80 + rng.Below(0xFFFF - 0x80));
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFEFF;
        cps.push_back(cp);
        break;
      }
      default:
        cps.push_back(static_cast<char32_t>(0x10000 + rng.Below(0x100000)));
        break;
    }
  }
  return cps;
}

// ---------------------------------------------------------------------------

// Every test of one code page is skipped, visibly, where this iconv lacks it;
// tests that also use other code pages leave those out (each is skipped by
// its own tests here).
class EveryPage : public ::testing::TestWithParam<Page> {};
INSTANTIATE_TEST_SUITE_P(WholeCodePage, EveryPage, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<Page>& info) {
                           std::string name = info.param.iconv_name;
                           std::replace_if(
                               name.begin(), name.end(),
                               [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
                           return name;
                         });

TEST_P(EveryPage, TableIsWhatIconvDecodes) {
  const Page& page = GetParam();
  SKIP_WITHOUT(page);
  EXPECT_EQ(CodePageName(page.page).empty(), false);
  EXPECT_EQ(CharsetOfCodePage(page.page), page.charset);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(CodePointOfByte(page.page, static_cast<std::uint8_t>(b)),
              CodecOf(page).Decode(static_cast<std::uint8_t>(b)))
        << "byte " << b;
}

TEST_P(EveryPage, AllBytesToUtf8AndToEveryOtherPage) {
  const Page& in = GetParam();
  SKIP_WITHOUT(in);
  const Bytes all = AllBytes();
  const std::vector<Char> text = DecodeBytes(in, all);
  for (CharsetIndex t : {kUtf8, kUtf8Bom}) {
    SCOPED_TRACE(::testing::Message() << "to " << t);
    ExpectSame(Whole(all, in.charset, in.page, t, std::nullopt), Model(text, in.charset, nullptr, t));
  }
  for (const Page& out : kPages) {
    if (out.page == in.page || !CodecOf(out).available()) continue;
    SCOPED_TRACE(::testing::Message() << "to " << out.iconv_name);
    ExpectSame(Whole(all, in.charset, in.page, out.charset, out.page),
               Model(text, in.charset, &out, out.charset));
  }
}

TEST_P(EveryPage, RandomTextEveryDirection) {
  const Page& page = GetParam();
  SKIP_WITHOUT(page);
  test::Rng rng(test::Seed(0x5EED12B));
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(::testing::Message() << "round " << round);
    const Bytes bytes = RandomBytes(rng, test::RandomSize(rng));
    const CharsetIndex t = rng.Below(2) ? kUtf8 : kUtf8Bom;
    ExpectSame(Whole(bytes, page.charset, page.page, t, std::nullopt),
               Model(DecodeBytes(page, bytes), page.charset, nullptr, t));

    Bytes utf8;
    const std::vector<Char> text = CharsOfCodePoints(RandomCodePoints(rng, test::RandomSize(rng)), utf8);
    const CharsetIndex s = rng.Below(2) ? kUtf8 : kUtf8Bom;
    ExpectSame(Whole(utf8, s, std::nullopt, page.charset, page.page), Model(text, s, &page, page.charset));
  }
}

TEST_P(EveryPage, EveryCharacterOfEveryPageIntoThisOne) {
  const Page& page = GetParam();
  SKIP_WITHOUT(page);
  for (const Page& source : kPages) {
    if (!CodecOf(source).available()) continue;
    std::vector<char32_t> cps;
    for (int b = 0; b < 256; ++b)
      if (auto cp = CodecOf(source).Decode(static_cast<std::uint8_t>(b))) cps.push_back(*cp);
    Bytes utf8;
    const std::vector<Char> text = CharsOfCodePoints(cps, utf8);
    SCOPED_TRACE(source.iconv_name);
    ExpectSame(Whole(utf8, kUtf8, std::nullopt, page.charset, page.page),
               Model(text, kUtf8, &page, page.charset));
  }
}

TEST_P(EveryPage, RoundTripThroughUtf8GivesBackEveryDefinedByte) {
  const Page& page = GetParam();
  SKIP_WITHOUT(page);
  test::Rng rng(test::Seed(0x0B0B));
  Bytes defined;
  for (int b = 0; b < 256; ++b)
    if (CodePointOfByte(page.page, static_cast<std::uint8_t>(b)))
      defined.push_back(static_cast<std::uint8_t>(b));
  Bytes shuffled = defined;
  for (int i = 0; i < 20; ++i) shuffled.insert(shuffled.end(), defined.begin(), defined.end());
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  for (const Bytes& in : {defined, shuffled})
    for (CharsetIndex middle : {kUtf8, kUtf8Bom}) {
      const Got there = Whole(in, page.charset, page.page, middle, std::nullopt);
      const Got back = Whole(there.bytes, middle, std::nullopt, page.charset, page.page);
      EXPECT_TRUE(SameBytes(back.bytes, in)) << "through " << middle;
      EXPECT_FALSE(there.result.losses.any());
      EXPECT_FALSE(back.result.losses.any());
    }
}

// Text as it comes: words of ASCII, then characters of two bytes (mostly
// U+0080..U+017F, where the letters are) and of three (the quotes, dashes
// and signs of the code pages), now and then one whose second byte has a
// narrower range, one of four bytes, or a byte that is no character. The
// vector kernels take long runs of it in whole blocks.
std::vector<Char> RandomCommonText(test::Rng& rng, std::size_t size, Bytes& utf8) {
  static constexpr char32_t kThreeBytes[] = {0x201E, 0x201C, 0x2013, 0x2014, 0x20AC,
                                             0x2116, 0x2500, 0x2591, 0x25A0, 0xFB01};
  std::vector<Char> text;
  while (utf8.size() < size) {
    const std::size_t offset = utf8.size();
    char32_t cp = 0;
    const std::size_t kind = rng.Below(100);
    if (kind < 55) {
      cp = static_cast<char32_t>(kind < 10 ? ' ' : 'a' + rng.Below(26));
    } else if (kind < 80) {
      cp = reference::kCodePoints[rng.Below(18)];
    } else if (kind < 88) {
      cp = static_cast<char32_t>(0x80 + rng.Below(0x100));
    } else if (kind < 91) {
      cp = static_cast<char32_t>(0x180 + rng.Below(0x800 - 0x180));  // Greek, Cyrillic, more
    } else if (kind < 98) {
      cp = kThreeBytes[rng.Below(std::size(kThreeBytes))];
    } else if (kind < 99) {
      static constexpr char32_t kRare[] = {0x800, 0xFFF, 0xD000, 0xD7FF, 0x1F600};
      cp = kRare[rng.Below(std::size(kRare))];
    } else {
      utf8.push_back(static_cast<std::uint8_t>(rng.Below(2) ? 0x80 + rng.Below(0x40) : 0xF8));
      text.push_back({std::nullopt, offset});
      continue;
    }
    AppendUtf8(utf8, cp);
    text.push_back({cp, offset});
  }
  return text;
}

TEST(WholeCodePage, CommonTextBothWaysOnEveryKernel) {
  test::Rng rng(test::Seed(0xB10C));
  for (const std::string& kernel : test::KernelNames()) {
    ASSERT_TRUE(UseKernel(kernel));
    SCOPED_TRACE(kernel);
    for (const Page& page : kPages) {
      if (!CodecOf(page).available()) continue;
      SCOPED_TRACE(page.iconv_name);
      for (int round = 0; round < 12; ++round) {
        Bytes utf8;
        const std::vector<Char> text = RandomCommonText(rng, 64 + rng.Below(6000), utf8);
        ExpectSame(Whole(utf8, kUtf8, std::nullopt, page.charset, page.page),
                   Model(text, kUtf8, &page, page.charset));
        // And text of the code page, into UTF-8 and into another page.
        const Bytes bytes = RandomBytes(rng, 64 + rng.Below(6000));
        const std::vector<Char> chars = DecodeBytes(page, bytes);
        ExpectSame(Whole(bytes, page.charset, page.page, kUtf8, std::nullopt),
                   Model(chars, page.charset, nullptr, kUtf8));
        const Page& other = kPages[rng.Below(std::size(kPages))];
        if (other.page != page.page && CodecOf(other).available())
          ExpectSame(Whole(bytes, page.charset, page.page, other.charset, other.page),
                     Model(chars, page.charset, &other, other.charset));
        if (HasFailure()) return;
      }
    }
  }
  ASSERT_TRUE(UseKernel(test::KernelNames().front()));
}

// Where a 64-byte block is cut short for a character it would split, the
// characters just before the cut are still checked: a lead followed by a
// lead, or by ASCII, is ill-formed on every kernel as on the portable one.
TEST(WholeCodePage, IllFormedLeadsBeforeTheCutOfABlock) {
  const Bytes tails[] = {{0xD8, 0xD8},       {0xD8, 0xD8, 0xD8}, {0xC4, 0xE4, 0xB8, 0x80},
                         {0xE4, 0xB8, 0xD8}, {0xE4, 0xD8, 0xC4}, {0xC4, 'a'},
                         {0xE4, 0xB8, 'a'},  {0xC4, 0x85, 0xE4}};
  for (const Bytes& tail : tails)
    for (std::size_t at = 56; at <= 66; ++at) {
      Bytes utf8(at, 'a');
      utf8.insert(utf8.end(), tail.begin(), tail.end());
      utf8.resize(200, 'b');
      ASSERT_TRUE(UseKernel("portable"));
      const Got want = Whole(utf8, kUtf8, std::nullopt, kWindows1257, CodePage::kWindows1257);
      for (const std::string& kernel : test::KernelNames()) {
        SCOPED_TRACE(::testing::Message() << kernel << ", " << test::ToHex(tail) << " at " << at);
        ASSERT_TRUE(UseKernel(kernel));
        const Got got = Whole(utf8, kUtf8, std::nullopt, kWindows1257, CodePage::kWindows1257);
        EXPECT_TRUE(SameBytes(got.bytes, want.bytes));
        EXPECT_EQ(got.result.losses, want.result.losses);
        EXPECT_EQ(got.result.replaced_letter_count, want.result.replaced_letter_count);
      }
    }
  ASSERT_TRUE(UseKernel(test::KernelNames().front()));
}

// Any chunking, down to single bytes, gives what the whole buffer gives;
// the inputs include ill-formed UTF-8 and sequences cut by the end.
TEST(WholeCodePage, StreamingInAnyChunkingEqualsWholeBuffer) {
  test::Rng rng(test::Seed(0xC4C4));
  ConversionOptions options;
  options.all_characters = true;
  for (int round = 0; round < 400; ++round) {
    const Bytes in = test::RandomText(rng, test::RandomSize(rng));
    const CharsetIndex s = static_cast<CharsetIndex>(rng.Below(kCharsetCount));
    const CharsetIndex t = static_cast<CharsetIndex>(rng.Below(kCharsetCount));
    options.input_code_page = kPages[rng.Below(std::size(kPages))].page;
    options.output_code_page = kPages[rng.Below(std::size(kPages))].page;
    if (SelectConversionPath(s, t, options) == ConversionPath::kNone) continue;
    SCOPED_TRACE(::testing::Message() << "round " << round << ": " << s << " to " << t);
    VectorSink whole;
    const ConvertResult want = ConvertBuffer(in, s, t, whole, options);
    VectorSink sink;
    StreamConverter converter(s, t, sink, options);
    test::ForEachRandomChunk(in, rng, [&](std::span<const std::uint8_t> chunk) {
      const test::Placed placed(chunk, rng);
      converter.Feed(placed.span());
    });
    ASSERT_TRUE(converter.Finish());
    EXPECT_TRUE(SameBytes(sink.bytes(), whole.bytes()));
    EXPECT_EQ(converter.replaced_letter_count(), want.replaced_letter_count);
    EXPECT_EQ(converter.losses(), want.losses);
  }
}

struct Case {
  const char* name;
  CharsetIndex from;
  std::optional<CodePage> from_page;
  CharsetIndex to;
  std::optional<CodePage> to_page;
  const char* in;
  const char* out;
  std::int64_t letters;
  std::int64_t left_out;
  std::int64_t first;
};

// The rules that iconv does not decide, case by case.
constexpr Case kCases[] = {
    {"NulKept", kUtf8, {}, kWindows1257, {}, "61 C3 A9 00 78", "61 E9 00 78", 0, 0, -1},
    {"LeadingBomDropped", kUtf8, {}, kWindows1257, {}, "EF BB BF 61", "61", 0, 0, -1},
    {"LaterBomHasNoPlace", kUtf8, {}, kWindows1257, {}, "EF BB BF EF BB BF 61", "3F 61", 0, 1, 3},
    {"OnlyAMarkIsSkipped", kUtf8Bom, {}, kWindows1257, {}, "C4 84 62", "C0 62", 1, 0, -1},
    {"ShortOfAMarkIsText", kUtf8Bom, {}, kUtf8, {}, "EF BB 61", "EF BF BD 61", 0, 1, 0},
    {"OneBomOut", kUtf8, {}, kUtf8Bom, {}, "EF BB BF 61", "EF BB BF 61", 0, 0, -1},
    {"SecondBomIsText", kUtf8, {}, kUtf8Bom, {}, "EF BB BF EF BB BF 61", "EF BB BF EF BB BF 61", 0, 0, -1},
    {"SingleByteBomIsText",
     kWindows1257,
     {},
     kUtf8Bom,
     {},
     "EF BB BF",
     "EF BB BF C4 BC C2 BB C3 A6",
     0,
     0,
     -1},
    {"BomStrippedNulKept", kUtf8Bom, {}, kUtf8, {}, "EF BB BF 61 00 62", "61 00 62", 0, 0, -1},
    {"EmptyToBom", kWindows1257, {}, kUtf8Bom, {}, "", "EF BB BF", 0, 0, -1},
    {"EmptyToUtf8", kWindows1257, {}, kUtf8, {}, "", "", 0, 0, -1},
    {"CutAtTheEndLeftOut", kUtf8, {}, kWindows1257, {}, "61 C4", "61", 0, 1, 1},
    {"CutAtTheEndReplaced", kUtf8, {}, kUtf8Bom, {}, "61 C4", "EF BB BF 61 EF BF BD", 0, 1, 1},
    {"OverlongEachByte", kUtf8Bom, {}, kUtf8, {}, "E0 80 80", "EF BF BD EF BF BD EF BF BD", 0, 3, 0},
    {"SurrogateEachByte", kUtf8, {}, kWindows1257, {}, "41 ED A0 80 42", "41 42", 0, 3, 1},
    {"MaximalPartOnce", kUtf8Bom, {}, kUtf8, {}, "E2 80 41", "EF BF BD 41", 0, 1, 0},
    {"SupplementaryNoPlace", kUtf8, {}, kWindows1257, {}, "F0 9F 98 80", "3F", 0, 1, 0},
    {"SupplementaryKept", kUtf8Bom, {}, kUtf8, {}, "F0 9F 98 80", "F0 9F 98 80", 0, 0, -1},
    {"EnDashKeptWherePlaced", kUtf8, {}, kWindows1257, {}, "E2 80 93", "96", 0, 0, -1},
    {"EnDashAsHyphenElsewhere", kUtf8, {}, kCp775, {}, "E2 80 93 EF BC 8D", "2D 2D", 0, 0, -1},
    {"LettersIntoAscii", kUtf8, {}, kAscii, {}, "C4 84 C5 BE", "41 7A", 2, 0, -1},
    {"EuroNoPlace", kUtf8, {}, kCp775, {}, "61 E2 82 AC", "61 3F", 0, 1, 1},
    {"AsciiHighByte", kAscii, {}, kUtf8, {}, "61 E0", "61 EF BF BD", 0, 1, 1},
    {"UndefinedByteLeftOut", kWindows1257, {}, kCp775, {}, "61 81 62", "61 62", 0, 1, 1},
    {"DegreeSign", kCp775, {}, kWindows1257, {}, "31 30 F8 43", "31 30 B0 43", 0, 0, -1},
    {"LettersCountedTwiceAsOnTheLetterPath", kCp775, {}, kUtf8, {}, "BE 69 D6", "C5 A0 69 C5 B3", 4, 0, -1},
    {"Windows1257LettersOnce", kWindows1257, {}, kUtf8, {}, "D0 F8", "C5 A0 C5 B3", 2, 0, -1},
    {"Cp772Cyrillic", kCp775, CodePage::kCp772, kUtf8, {}, "80", "D0 90", 0, 0, -1},
    {"Cp772ToCp775NoPlace", kCp775, CodePage::kCp772, kCp775, CodePage::kCp775, "80 B5", "3F B5", 1, 1, 0},
};

class WholeCases : public ::testing::TestWithParam<Case> {};
INSTANTIATE_TEST_SUITE_P(WholeCodePage, WholeCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

TEST_P(WholeCases, GiveTheDocumentedBytesAndCounts) {
  const Case& c = GetParam();
  const Got got = Whole(Hex(c.in), c.from, c.from_page, c.to, c.to_page);
  EXPECT_TRUE(SameBytes(got.bytes, Hex(c.out)));
  EXPECT_EQ(got.result.replaced_letter_count, c.letters);
  EXPECT_EQ(got.result.losses.left_out, c.left_out);
  EXPECT_EQ(got.result.losses.changed, 0);
  EXPECT_EQ(got.result.losses.first_offset, c.first);
}

TEST(WholeCodePage, PathsOfEqualCharsetsDependOnTheCodePages) {
  ConversionOptions options;
  options.all_characters = true;
  options.input_code_page = CodePage::kCp772;
  EXPECT_EQ(SelectConversionPath(kCp775, kCp775, options), ConversionPath::kRecode);
  // The pages the conversion then reads and writes.
  Conversion chosen = ChooseConversion(kCp775, kCp775, options);
  EXPECT_EQ(chosen.path, ConversionPath::kRecode);
  EXPECT_EQ(chosen.input_page, CodePage::kCp772);
  EXPECT_EQ(chosen.output_page, CodePage::kCp775);
  options.output_code_page = CodePage::kCp772;
  EXPECT_EQ(SelectConversionPath(kCp775, kCp775, options), ConversionPath::kNone);
  // A code page of another charset means that charset's default.
  options.input_code_page = CodePage::kIso8859_13;
  options.output_code_page = std::nullopt;
  EXPECT_EQ(SelectConversionPath(kCp775, kCp775, options), ConversionPath::kNone);
  chosen = ChooseConversion(kCp775, kWindows1257, options);
  EXPECT_EQ(chosen.input_page, CodePage::kCp775);
  EXPECT_EQ(chosen.output_page, CodePage::kWindows1257);
  EXPECT_EQ(SelectConversionPath(kUtf8, kUtf8, options), ConversionPath::kNone);
  EXPECT_EQ(SelectConversionPath(kUtf8, kUtf8Bom, options), ConversionPath::kBomAdd);
  // Without the mode the code pages change nothing.
  options.all_characters = false;
  options.input_code_page = CodePage::kCp772;
  EXPECT_EQ(SelectConversionPath(kCp775, kCp775, options), ConversionPath::kNone);
}

}  // namespace
}  // namespace trelvane
