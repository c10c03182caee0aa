// The line-ending rule: the stage against a plain loop over the whole text,
// alone in blocks cut anywhere, and behind the converter on every kernel,
// path and mode.
#include "trelvane/line_ending_stage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/kernel_tests.h"
#include "support/reference.h"
#include "trelvane/code_pages.h"

namespace trelvane {
namespace {

using test::Bytes;
using test::SameBytes;

constexpr std::uint8_t kCr = 0x0D;
constexpr std::uint8_t kLf = 0x0A;
constexpr std::uint8_t kMark = 0x1A;

struct Applied {
  Bytes bytes;
  LineEndingReport report;
};

// The rule, one byte after another over the whole text.
Applied Reference(std::span<const std::uint8_t> text, LineEndings line_endings) {
  if (line_endings == LineEndings::kKeep) return {Bytes(text.begin(), text.end()), {}};
  reference::LineEndingsApplied applied =
      reference::ApplyLineEndings(text, line_endings == LineEndings::kCrLf);
  return {std::move(applied.bytes), {applied.changed, applied.mark_dropped}};
}

Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Feeds the stage the blocks, then finishes it.
Applied Staged(const std::vector<std::span<const std::uint8_t>>& blocks, LineEndings line_endings) {
  VectorSink sink;
  LineEndingStage stage(line_endings, sink);
  for (auto block : blocks) EXPECT_TRUE(stage.Write(block));
  EXPECT_TRUE(stage.Finish());
  return {std::move(sink.bytes()), stage.report()};
}

TEST(LineEndingNames, EveryNameAUserMayType) {
  const struct {
    std::string_view name;
    std::optional<LineEndings> want;
  } cases[] = {
      {"keep", LineEndings::kKeep}, {"lf", LineEndings::kLf},    {"LF", LineEndings::kLf},
      {"unix", LineEndings::kLf},   {"Unix", LineEndings::kLf},  {"crlf", LineEndings::kCrLf},
      {"CRLF", LineEndings::kCrLf}, {"dos", LineEndings::kCrLf}, {"DOS", LineEndings::kCrLf},
      {"", std::nullopt},           {"cr", std::nullopt},        {"cr lf", std::nullopt},
      {"lf ", std::nullopt},        {"windows", std::nullopt},   {"crlff", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLineEndings(c.name), c.want) << c.name;
  for (LineEndings le : {LineEndings::kKeep, LineEndings::kLf, LineEndings::kCrLf})
    EXPECT_EQ(ParseLineEndings(LineEndingsName(le)), le);
}

// The three bytes are themselves in every code page, and no other byte is
// one of them, so the rule means the same characters in and out of every
// path, whole-code-page mode included.
TEST(LineEndingNames, TheirBytesAreTheSameCharactersInEveryCodePage) {
  for (int page = 0; page < kCodePageCount; ++page)
    for (int byte = 0; byte < 256; ++byte) {
      const std::optional<char32_t> code_point =
          CodePointOfByte(static_cast<CodePage>(page), static_cast<std::uint8_t>(byte));
      const bool special = byte == kCr || byte == kLf || byte == kMark;
      const bool to_special =
          code_point && (*code_point == kCr || *code_point == kLf || *code_point == kMark);
      EXPECT_EQ(to_special, special) << "page " << page << " byte " << byte;
      if (special) {
        EXPECT_EQ(code_point, char32_t(byte)) << "page " << page << " byte " << byte;
      }
    }
}

struct StageCase {
  LineEndings line_endings;
  std::string_view in;
  std::string_view out;
  std::int64_t changed;
  bool mark_dropped;
};

const StageCase kStageCases[] = {
    {LineEndings::kLf, "", "", 0, false},
    {LineEndings::kLf, "a\r\nb\r\n", "a\nb\n", 2, false},
    {LineEndings::kLf, "\r\n\r\n", "\n\n", 2, false},
    {LineEndings::kLf, "a\rb\r", "a\rb\r", 0, false},  // a lone CR stays
    {LineEndings::kLf, "a\nb\n", "a\nb\n", 0, false},
    {LineEndings::kLf, "\r\r\n", "\r\n", 1, false},  // one pass, as dos2unix
    {LineEndings::kLf, "\n\r", "\n\r", 0, false},
    {LineEndings::kLf, "a\x1A", "a", 0, true},
    {LineEndings::kLf, "\x1A", "", 0, true},
    {LineEndings::kLf,
     "a\x1A"
     "b",
     "a\x1A"
     "b",
     0, false},
    {LineEndings::kLf, "\x1A\x1A", "\x1A", 0, true},  // only the last one
    {LineEndings::kLf, "a\r\n\x1A", "a\n", 1, true},
    {LineEndings::kLf, "a\r\x1A", "a\r", 0, true},
    {LineEndings::kLf, "\x1A\r\n", "\x1A\n", 1, false},
    {LineEndings::kLf, "\r\x1A\n", "\r\x1A\n", 0, false},
    {LineEndings::kCrLf, "", "", 0, false},
    {LineEndings::kCrLf, "a\nb\n", "a\r\nb\r\n", 2, false},
    {LineEndings::kCrLf, "\n\n", "\r\n\r\n", 2, false},
    {LineEndings::kCrLf, "a\r\nb\r\n", "a\r\nb\r\n", 0, false},
    {LineEndings::kCrLf, "a\rb\r", "a\rb\r", 0, false},  // a lone CR stays
    {LineEndings::kCrLf, "\r\r\n", "\r\r\n", 0, false},
    {LineEndings::kCrLf, "\n\r", "\r\n\r", 1, false},
    {LineEndings::kCrLf, "\r\n\n", "\r\n\r\n", 1, false},
    {LineEndings::kCrLf, "a\x1A", "a", 0, true},
    {LineEndings::kCrLf, "\x1A", "", 0, true},
    {LineEndings::kCrLf, "a\n\x1A", "a\r\n", 1, true},
    {LineEndings::kCrLf, "\x1A\n", "\x1A\r\n", 1, false},
    {LineEndings::kCrLf, "\r\x1A\n", "\r\x1A\r\n", 1, false},
    {LineEndings::kCrLf, "\x1A\x1A", "\x1A", 0, true},
};

// The stage scans 64 bytes at a time with the vector kernels and with
// memchr alone with the portable ones: every test runs on each.
class LineEndingStageTest : public test::KernelTest {};
TRELVANE_ON_EVERY_KERNEL(LineEndingStageTest);

// Each case whole, cut once and twice at every place, and byte by byte.
TEST_P(LineEndingStageTest, CasesCutAnywhere) {
  for (const StageCase& c : kStageCases) {
    SCOPED_TRACE(::testing::Message() << LineEndingsName(c.line_endings) << " " << test::ToHex(Text(c.in)));
    const Bytes in = Text(c.in);
    const std::span<const std::uint8_t> all(in);
    const Applied want{Text(c.out), {c.changed, c.mark_dropped}};
    const Applied reference = Reference(all, c.line_endings);
    EXPECT_TRUE(SameBytes(reference.bytes, want.bytes));
    EXPECT_EQ(reference.report, want.report);
    for (std::size_t i = 0; i <= in.size(); ++i)
      for (std::size_t j = i; j <= in.size(); ++j) {
        const Applied got = Staged({all.first(i), all.subspan(i, j - i), all.subspan(j)}, c.line_endings);
        EXPECT_TRUE(SameBytes(got.bytes, want.bytes)) << "cut at " << i << ", " << j;
        EXPECT_EQ(got.report, want.report) << "cut at " << i << ", " << j;
      }
    std::vector<std::span<const std::uint8_t>> bytes;
    for (std::size_t i = 0; i < in.size(); ++i) bytes.push_back(all.subspan(i, 1));
    EXPECT_TRUE(SameBytes(Staged(bytes, c.line_endings).bytes, want.bytes));
  }
}

// Text made of the three bytes, CR LF pairs and other bytes in runs of any
// length; some runs are long enough to go past the stage's own buffer.
Bytes LineText(test::Rng& rng, std::size_t size) {
  Bytes text;
  while (text.size() < size) {
    switch (rng.Below(8)) {
      case 0:
        text.push_back(kCr);
        break;
      case 1:
        text.push_back(kLf);
        break;
      case 2:
      case 3:
        text.insert(text.end(), {kCr, kLf});
        break;
      case 4:
        text.push_back(kMark);
        break;
      default: {
        const std::size_t run = rng.Below(16) == 0 ? rng.Below(300000) : rng.Below(80);
        for (std::size_t i = 0; i < run; ++i)
          text.push_back(static_cast<std::uint8_t>(0x20 + rng.Below(0xE0)));
        break;
      }
    }
  }
  text.resize(size);
  if (rng.Below(3) == 0 && !text.empty()) text.back() = kMark;
  return text;
}

TEST_P(LineEndingStageTest, RandomTextInRandomBlocks) {
  test::Rng rng(test::Seed(0x11E5));
  for (int round = 0; round < 400; ++round) {
    const std::size_t size = round % 40 == 0 ? 200000 + rng.Below(400000) : test::RandomSize(rng);
    const Bytes text = LineText(rng, size);
    for (LineEndings le : {LineEndings::kLf, LineEndings::kCrLf}) {
      std::vector<std::span<const std::uint8_t>> blocks;
      test::ForEachRandomChunk(text, rng, [&](auto block) { blocks.push_back(block); });
      const Applied want = Reference(text, le);
      const Applied got = Staged(blocks, le);
      ASSERT_TRUE(SameBytes(got.bytes, want.bytes)) << "round " << round;
      ASSERT_EQ(got.report, want.report) << "round " << round;
    }
  }
}

TEST_P(LineEndingStageTest, WritesNothingAfterARefusal) {
  test::Rng rng(test::Seed(0x5E1F));
  const Bytes text = LineText(rng, 600000);
  for (LineEndings le : {LineEndings::kLf, LineEndings::kCrLf})
    for (int accepted : {0, 1, 2}) {
      test::RefusingSink sink(accepted);
      LineEndingStage stage(le, sink);
      // Once a write is refused, every later one is too.
      bool refused = false;
      test::ForEachRandomChunk(text, rng, [&](auto block) {
        const bool ok = stage.Write(block);
        EXPECT_TRUE(!refused || !ok);
        refused = refused || !ok;
      });
      EXPECT_FALSE(stage.Finish());
      EXPECT_FALSE(stage.ok());
      EXPECT_EQ(sink.writes_after_refusal(), 0);
    }
}

// ---------------------------------------------------------------------------
// Behind the converter.

class LineEndingConvertTest : public test::KernelTest {};
TRELVANE_ON_EVERY_KERNEL(LineEndingConvertTest);

struct Converted {
  Bytes bytes;
  ConvertResult result;
  ConversionPath path = ConversionPath::kNone;
};

Converted ConvertInChunks(std::span<const std::uint8_t> in, CharsetIndex s, CharsetIndex t,
                          const ConversionOptions& options, test::Rng& rng) {
  Converted converted;
  converted.path = SelectConversionPath(s, t, options);
  if (converted.path == ConversionPath::kNone) {
    converted.bytes.assign(in.begin(), in.end());
    return converted;
  }
  VectorSink sink;
  StreamConverter converter(s, t, sink, options);
  test::ForEachRandomChunk(in, rng, [&](auto chunk) { EXPECT_TRUE(converter.Feed(chunk)); });
  EXPECT_TRUE(converter.Finish());
  converted.bytes = std::move(sink.bytes());
  converted.result = converter.result();
  return converted;
}

// Random text of every kind the converters treat specially, with CR, LF,
// CR LF and 0x1A anywhere, a NUL sometimes between a CR and its LF.
Bytes MixedText(test::Rng& rng, std::size_t size) {
  Bytes text = test::RandomText(rng, size);
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (rng.Below(24)) {
      case 0:
        text[i] = kCr;
        break;
      case 1:
        text[i] = kLf;
        break;
      case 2:
      case 3:
        text[i] = kCr;
        if (i + 1 < text.size()) text[++i] = kLf;
        break;
      case 4:
        text[i] = kMark;
        break;
      case 5:
        text[i] = kCr;
        if (i + 2 < text.size()) text[++i] = 0, text[++i] = kLf;
        break;
      default:
        break;
    }
  }
  if (rng.Below(3) == 0 && !text.empty()) text.back() = kMark;
  return text;
}

// On every pair of charsets, equal ones included, in both modes: the rule
// applied to what kKeep gives, with kKeep's counts; nothing more is lost.
TEST_P(LineEndingConvertTest, EveryPathGivesTheRuleAppliedToItsKeptOutput) {
  test::Rng rng(test::Seed(0x1F0D));
  for (int round = 0; round < 12; ++round) {
    const Bytes text = MixedText(rng, test::RandomSize(rng));
    for (bool all_characters : {false, true})
      for (CharsetIndex s = 0; s <= 7; ++s)
        for (CharsetIndex t = 0; t <= 7; ++t) {
          ConversionOptions options;
          options.all_characters = all_characters;
          const Converted keep = ConvertInChunks(text, s, t, options, rng);
          for (LineEndings le : {LineEndings::kLf, LineEndings::kCrLf}) {
            SCOPED_TRACE(::testing::Message()
                         << "round " << round << ", " << s << " -> " << t << (all_characters ? " all" : "")
                         << " " << LineEndingsName(le));
            options.line_endings = le;
            const Converted got = ConvertInChunks(text, s, t, options, rng);
            const Applied want = Reference(keep.bytes, le);
            ASSERT_EQ(got.path, s == t ? ConversionPath::kLineEndings : keep.path);
            ASSERT_TRUE(SameBytes(got.bytes, want.bytes));
            EXPECT_EQ(got.result.line_endings, want.report);
            EXPECT_EQ(got.result.losses, keep.result.losses);
            EXPECT_EQ(got.result.replaced_letter_count, keep.result.replaced_letter_count);
          }
        }
  }
}

// What kKeep gives for `text` (equal charsets: the text itself).
Bytes Kept(const Bytes& text, CharsetIndex s, CharsetIndex t, const ConversionOptions& options) {
  if (s == t) return text;
  VectorSink keep;
  EXPECT_TRUE(ConvertBuffer(text, s, t, keep, options).ok);
  return std::move(keep.bytes());
}

// `text` converted with `line_endings` is the rule applied to `kept`, with
// the rule's count.
void ExpectTheRuleOnKept(const Bytes& text, CharsetIndex s, CharsetIndex t, ConversionOptions options,
                         LineEndings line_endings, const Bytes& kept) {
  options.line_endings = line_endings;
  VectorSink sink;
  const ConvertResult result = ConvertBuffer(text, s, t, sink, options);
  const Applied want = Reference(kept, line_endings);
  ASSERT_TRUE(SameBytes(sink.bytes(), want.bytes));
  EXPECT_EQ(result.line_endings, want.report);
}

// The converter hands its output on in blocks of 128 KiB of input: each of
// CR, LF, CR LF and a final 0x1A at every place around the first two
// block edges, on each kind of path.
TEST_P(LineEndingConvertTest, LineEndingsAtTheConvertersBlockEdges) {
  constexpr std::size_t kBlock = 128 * 1024;
  const std::string_view kEvents[] = {"\r\n", "\r", "\n", "\x1A"};
  const struct {
    CharsetIndex s, t;
  } pairs[] = {
      {kCp775, kWindows1257}, {kCp775, kUtf8Bom}, {kUtf8, kCp775}, {kUtf8Bom, kUtf8}, {kCp775, kCp775}};
  for (std::string_view event : kEvents)
    for (std::size_t edge : {kBlock, 2 * kBlock})
      for (std::size_t at = edge - 4; at <= edge + 4; ++at)
        for (bool at_end : {false, true}) {
          Bytes text(at + event.size() + (at_end ? 0 : 300), 'a');
          for (std::size_t i = 70; i < text.size(); i += 71) text[i] = '\n';
          std::copy(event.begin(), event.end(), text.begin() + static_cast<std::ptrdiff_t>(at));
          for (const auto& pair : pairs)
            for (bool all_characters : {false, true}) {
              ConversionOptions options;
              options.all_characters = all_characters;
              const Bytes kept = Kept(text, pair.s, pair.t, options);
              ASSERT_FALSE(HasFailure());
              for (LineEndings le : {LineEndings::kLf, LineEndings::kCrLf}) {
                SCOPED_TRACE(::testing::Message()
                             << test::ToHex(Text(event)) << " at " << at << (at_end ? " end" : "") << ", "
                             << pair.s << " -> " << pair.t << (all_characters ? " all " : " ")
                             << LineEndingsName(le));
                ASSERT_NO_FATAL_FAILURE(ExpectTheRuleOnKept(text, pair.s, pair.t, options, le, kept));
              }
            }
        }
}

// A few MiB of lines, from two bytes (a CR or LF every other byte) to 200,
// so that the output is handed on in many blocks: the rule applied to what
// kKeep gives, on each kind of path.
TEST_P(LineEndingConvertTest, ShortAndLongLinesOverManyBlocks) {
  const struct {
    CharsetIndex s, t;
  } pairs[] = {{kCp775, kUtf8}, {kUtf8, kCp775}, {kCp775, kWindows1257}, {kCp775, kCp775}};
  for (std::size_t line : {2, 3, 40, 200})
    for (bool dos : {false, true}) {
      Bytes text;
      while (text.size() < 3'000'000) {
        text.insert(text.end(), line - 1, 'a');
        if (dos) text.push_back(kCr);
        text.push_back(kLf);
      }
      for (const auto& pair : pairs) {
        const Bytes kept = Kept(text, pair.s, pair.t, {});
        ASSERT_FALSE(HasFailure());
        for (LineEndings le : {LineEndings::kLf, LineEndings::kCrLf}) {
          SCOPED_TRACE(::testing::Message() << "lines of " << line << (dos ? " dos, " : ", ") << pair.s
                                            << " -> " << pair.t << " " << LineEndingsName(le));
          ASSERT_NO_FATAL_FAILURE(ExpectTheRuleOnKept(text, pair.s, pair.t, {}, le, kept));
        }
      }
    }
}

// A DOS file in 775, lines ending in CR LF and a final 0x1A, to UTF-8 with
// LF, and back to 775 with CR LF: the original bytes less the mark.
TEST_P(LineEndingConvertTest, DosFileToUnixAndBack) {
  const std::string_view lines[] = {
      "Ąžuolas augo prie Šiaulių kelio, o už jo tęsėsi laukai ir pievos.",
      "Čia gyveno žmonės, kurie mėgo savo ūkį, knygas ir dainas;",
      "jų vaikai ėjo į mokyklą per laukus - dažnai basi.",
      "",
      "ĄČĘĖĮŠŲŪŽ ąčęėįšųūž",
  };
  std::string unix_text;
  while (unix_text.size() < 400000)
    for (std::string_view line : lines) (unix_text += line) += '\n';
  Bytes dos_utf8;
  for (char c : unix_text) {
    if (c == '\n') dos_utf8.push_back(kCr);
    dos_utf8.push_back(static_cast<std::uint8_t>(c));
  }
  VectorSink dos_sink;
  ASSERT_TRUE(ConvertBuffer(dos_utf8, kUtf8, kCp775, dos_sink).ok);
  Bytes dos = dos_sink.bytes();
  const std::size_t line_count = static_cast<std::size_t>(std::count(dos.begin(), dos.end(), kLf));
  dos.push_back(kMark);

  ConversionOptions to_unix;
  to_unix.line_endings = LineEndings::kLf;
  VectorSink unix_sink;
  const ConvertResult there = ConvertBuffer(dos, kCp775, kUtf8, unix_sink, to_unix);
  EXPECT_TRUE(SameBytes(unix_sink.bytes(), Text(unix_text)));
  EXPECT_EQ(there.line_endings, (LineEndingReport{static_cast<std::int64_t>(line_count), true}));
  EXPECT_FALSE(there.losses.any());

  ConversionOptions to_dos;
  to_dos.line_endings = ParseLineEndings("dos").value();
  VectorSink back_sink;
  const ConvertResult back = ConvertBuffer(unix_sink.bytes(), kUtf8, kCp775, back_sink, to_dos);
  dos.pop_back();
  EXPECT_TRUE(SameBytes(back_sink.bytes(), dos));
  EXPECT_EQ(back.line_endings, (LineEndingReport{static_cast<std::int64_t>(line_count), false}));
  EXPECT_FALSE(back.losses.any());
}

// A UTF-8 byte order mark stays first, whatever follows it.
TEST_P(LineEndingConvertTest, AByteOrderMarkStaysFirst) {
  const struct {
    CharsetIndex s, t;
    LineEndings le;
    std::string in_hex, out_hex;
  } cases[] = {
      {kCp775, kUtf8Bom, LineEndings::kCrLf, "0A 1A", "EF BB BF 0D 0A"},
      {kCp775, kUtf8Bom, LineEndings::kLf, "1A", "EF BB BF"},
      {kUtf8, kUtf8Bom, LineEndings::kCrLf, "0A", "EF BB BF 0D 0A"},
      {kUtf8Bom, kUtf8Bom, LineEndings::kCrLf, "EF BB BF 0A 1A", "EF BB BF 0D 0A"},
      {kUtf8Bom, kUtf8Bom, LineEndings::kLf, "EF BB BF 0D 0A", "EF BB BF 0A"},
      {kUtf8Bom, kCp775, LineEndings::kLf, "EF BB BF 0D 0A", "0A"},
  };
  for (const auto& c : cases) {
    ConversionOptions options;
    options.line_endings = c.le;
    VectorSink sink;
    EXPECT_TRUE(ConvertBuffer(test::Hex(c.in_hex), c.s, c.t, sink, options).ok);
    EXPECT_TRUE(SameBytes(sink.bytes(), test::Hex(c.out_hex))) << c.in_hex;
  }
}

TEST(LineEndingPath, EqualCharsetsConvertOnlyWithAChange) {
  for (CharsetIndex c = 0; c <= 7; ++c)
    for (bool all_characters : {false, true}) {
      ConversionOptions options;
      options.all_characters = all_characters;
      EXPECT_EQ(SelectConversionPath(c, c, options), ConversionPath::kNone);
      for (LineEndings le : {LineEndings::kLf, LineEndings::kCrLf}) {
        options.line_endings = le;
        EXPECT_EQ(SelectConversionPath(c, c, options), ConversionPath::kLineEndings);
        EXPECT_EQ(SelectConversionPath(c, 8, options), ConversionPath::kNone);
        EXPECT_EQ(SelectConversionPath(-1, -1, options), ConversionPath::kNone);
      }
    }
  ConversionOptions pages;
  pages.all_characters = true;
  pages.input_code_page = CodePage::kCp775;
  pages.output_code_page = CodePage::kCp772;
  pages.line_endings = LineEndings::kLf;
  EXPECT_EQ(SelectConversionPath(kCp775, kCp775, pages), ConversionPath::kRecode);
}

}  // namespace
}  // namespace trelvane
