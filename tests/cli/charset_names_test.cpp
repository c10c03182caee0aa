/*
 * Checks how the command line's charset names are read. One call to ParseCharsetName yields both a
 * catalogue entry and, where the name is specific enough, a concrete code page; two small helpers
 * split that result so that each half can be tested against its own table. The tables cover
 * accepted spellings, the code page behind a name, and names that must be refused. Two further
 * functions are tied in: CharsetOfCodePage must lead from a page back to the entry its name gave,
 * and RefusedCharsetReason must tell a deliberately refused charset from an unknown word.
 */
#include <gtest/gtest.h>

#include "charset_names.h"

namespace trelvane::cli {
namespace {

// The two halves of what a name gives.
std::optional<CharsetIndex> ParseCharset(std::string_view text) {
  // An empty result means the name was refused. "auto" is not such a case: it is accepted and
  // gives kAutodetect.
  const std::optional<CharsetName> name = ParseCharsetName(text);
  return name ? std::optional(name->charset) : std::nullopt;
}

// An empty result has two causes here: the name is unknown, or it is known but stands for no
// single code page. "nonsense" and "auto" look the same through this helper, so whether a name is
// accepted has to be asked of ParseCharset.
std::optional<CodePage> CodePageOfName(std::string_view text) {
  const std::optional<CharsetName> name = ParseCharsetName(text);
  return name ? name->code_page : std::nullopt;
}

TEST(ParseCharset, AcceptsIndicesNamesAndShortNamesInAnyCase) {
  // Several names share an entry: 772, 774 and 775 all give kCp775, and 771 and 773 give kKbl. A
  // bare number may be an entry's index, like 0 or 7, or a code page's number, like 770. The
  // combined names with slashes are accepted as well.
  const std::pair<const char*, CharsetIndex> accepted[] = {{"auto", kAutodetect},
                                                           {"AUTO", kAutodetect},
                                                           {"0", kAscii},
                                                           {"7", kUtf8},
                                                           {"ascii", kAscii},
                                                           {"775", kCp775},
                                                           {"772", kCp775},
                                                           {"774", kCp775},
                                                           {"CP775", kCp775},
                                                           {"ibm775", kCp775},
                                                           {"770", kCp770},
                                                           {"KBL", kKbl},
                                                           {"771", kKbl},
                                                           {"773", kKbl},
                                                           {"1257", kWindows1257},
                                                           {"Windows-1257", kWindows1257},
                                                           {"cp1257", kWindows1257},
                                                           {"ISO-8859-13", kWindows1257},
                                                           {"iso-8859-4", kIso8859_4},
                                                           {"Latin-4", kIso8859_4},
                                                           {"utf-8-bom", kUtf8Bom},
                                                           {"UTF-8", kUtf8},
                                                           {"772/774/775", kCp775},
                                                           {"771/773/kbl", kKbl},
                                                           {"UTF-8 BOM", kUtf8Bom}};
  // A refused name gives an empty optional, which equals no charset, so it fails here too and is
  // named in the message.
  for (const auto& [name, charset] : accepted) EXPECT_EQ(ParseCharset(name), charset) << name;
}

// As iconv spells them: case, '-' and '_' do not matter.
TEST(ParseCharset, AcceptsIconvSpellings) {
  const std::pair<const char*, CharsetIndex> accepted[] = {{"utf8", kUtf8},
                                                           {"UTF8", kUtf8},
                                                           {"utf_8", kUtf8},
                                                           {"US-ASCII", kAscii},
                                                           {"CP770", kCp770},
                                                           {"ibm770", kCp770},
                                                           {"cp771", kKbl},
                                                           {"IBM773", kKbl},
                                                           {"CP772", kCp775},
                                                           {"ibm774", kCp775},
                                                           {"windows1257", kWindows1257},
                                                           {"WINDOWS-1257", kWindows1257},
                                                           {"latin7", kWindows1257},
                                                           {"L7", kWindows1257},
                                                           {"iso8859-13", kWindows1257},
                                                           {"ISO_8859-13", kWindows1257},
                                                           {"ISO8859-4", kIso8859_4},
                                                           {"iso_8859-4", kIso8859_4},
                                                           {"LATIN4", kIso8859_4},
                                                           {"l4", kIso8859_4},
                                                           {"utf8bom", kUtf8Bom}};
  for (const auto& [name, charset] : accepted) EXPECT_EQ(ParseCharset(name), charset) << name;
}

// Each name of a concrete code page means it; the entry's index, its short
// name and the UTF-8 names mean none (the entry's default then).
TEST(CodePageOfName, NamesTheCodePageTheNameMeans) {
  // This is finer than the entry: "kbl" and "773" share kKbl but mean the pages 771 and 773, and
  // "1257" and "latin7" share kWindows1257 but mean Windows-1257 and ISO-8859-13.
  const std::pair<const char*, std::optional<CodePage>> names[] = {{"772", CodePage::kCp772},
                                                                   {"CP774", CodePage::kCp774},
                                                                   {"ibm775", CodePage::kCp775},
                                                                   {"kbl", CodePage::kCp771},
                                                                   {"773", CodePage::kCp773},
                                                                   {"cp770", CodePage::kCp770},
                                                                   {"1257", CodePage::kWindows1257},
                                                                   {"latin7", CodePage::kIso8859_13},
                                                                   {"ISO_8859-13", CodePage::kIso8859_13},
                                                                   {"l4", CodePage::kIso8859_4},
                                                                   {"us-ascii", CodePage::kAscii},
                                                                   {"1", std::nullopt},
                                                                   {"772/774/775", std::nullopt},
                                                                   {"auto", std::nullopt},
                                                                   {"utf-8", std::nullopt},
                                                                   {"nonsense", std::nullopt}};
  for (const auto& [name, page] : names) {
    EXPECT_EQ(CodePageOfName(name), page) << name;
    // Where a page is named, both ways to the entry must meet: "CP774" gives the page kCp774,
    // whose charset must be the same kCp775 that ParseCharset gives for the name. Names without a
    // page have nothing to compare.
    if (page) {
      EXPECT_EQ(CharsetOfCodePage(*page), ParseCharset(name)) << name;
    }
  }
}

TEST(ParseCharset, RefusesUnknownNamesAndIso8859_10) {
  // Near misses of accepted names. "-" and "_" have nothing left once separators are ignored and
  // must not match anything, "8" is no index although "7" is, "00" does not pass for "0", and the
  // space after "auto" is not trimmed away.
  for (const char* name : {"", "-", "_", "8", "-1", "00", "utf16", "latin-1", "1252", "iso-8859-10",
                           "ISO8859-10", "iso_8859_10", "Latin-6", "latin6", "L6", "auto "}) {
    EXPECT_EQ(ParseCharset(name), std::nullopt) << name;
  }
  // ISO-8859-10 is refused with an explanation, and under its other spellings too, with case and
  // separators ignored as for accepted names. An unknown word such as "foo" gets an empty reason,
  // so a caller can tell the two kinds of refusal apart.
  for (const char* name : {"ISO-8859-10", "iso8859_10", "LATIN6", "l6"})
    EXPECT_FALSE(RefusedCharsetReason(name).empty()) << name;
  EXPECT_TRUE(RefusedCharsetReason("foo").empty());
}

}  // namespace
}  // namespace trelvane::cli
