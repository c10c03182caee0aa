#include <gtest/gtest.h>

#include "charset_names.h"

namespace trelvane::cli {
namespace {

TEST(ParseCharset, AcceptsIndicesNamesAndShortNamesInAnyCase) {
  const std::pair<const char*, CharsetIndex> accepted[] = {
      {"auto", kAutodetect}, {"AUTO", kAutodetect},  {"0", kAscii},
      {"7", kUtf8},          {"ascii", kAscii},      {"775", kCp775},
      {"772", kCp775},       {"774", kCp775},        {"CP775", kCp775},
      {"ibm775", kCp775},    {"770", kCp770},        {"KBL", kKbl},
      {"771", kKbl},         {"773", kKbl},          {"1257", kWindows1257},
      {"Windows-1257", kWindows1257}, {"cp1257", kWindows1257},
      {"ISO-8859-13", kWindows1257},  {"iso-8859-4", kIso8859_4},
      {"Latin-4", kIso8859_4},        {"utf-8-bom", kUtf8Bom},
      {"UTF-8", kUtf8},      {"772/774/775", kCp775}, {"771/773/kbl", kKbl},
      {"UTF-8 BOM", kUtf8Bom}};
  for (const auto& [name, charset] : accepted) EXPECT_EQ(ParseCharset(name), charset) << name;
}

// As iconv spells them: case, '-' and '_' do not matter.
TEST(ParseCharset, AcceptsIconvSpellings) {
  const std::pair<const char*, CharsetIndex> accepted[] = {
      {"utf8", kUtf8},           {"UTF8", kUtf8},          {"utf_8", kUtf8},
      {"US-ASCII", kAscii},      {"CP770", kCp770},        {"ibm770", kCp770},
      {"cp771", kKbl},           {"IBM773", kKbl},         {"CP772", kCp775},
      {"ibm774", kCp775},        {"windows1257", kWindows1257}, {"WINDOWS-1257", kWindows1257},
      {"latin7", kWindows1257},  {"L7", kWindows1257},     {"iso8859-13", kWindows1257},
      {"ISO_8859-13", kWindows1257}, {"ISO8859-4", kIso8859_4}, {"iso_8859-4", kIso8859_4},
      {"LATIN4", kIso8859_4},    {"l4", kIso8859_4},       {"utf8bom", kUtf8Bom}};
  for (const auto& [name, charset] : accepted) EXPECT_EQ(ParseCharset(name), charset) << name;
}

TEST(ParseCharset, RefusesUnknownNamesAndIso8859_10) {
  for (const char* name : {"", "-", "_", "8", "-1", "00", "utf16", "latin-1", "1252", "iso-8859-10",
                           "ISO8859-10", "iso_8859_10", "Latin-6", "latin6", "L6", "auto "}) {
    EXPECT_EQ(ParseCharset(name), std::nullopt) << name;
  }
  for (const char* name : {"ISO-8859-10", "iso8859_10", "LATIN6", "l6"})
    EXPECT_FALSE(RefusedCharsetReason(name).empty()) << name;
  EXPECT_TRUE(RefusedCharsetReason("foo").empty());
}

}  // namespace
}  // namespace trelvane::cli
