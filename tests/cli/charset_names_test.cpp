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

TEST(ParseCharset, RefusesUnknownNamesAndIso8859_10) {
  for (const char* name : {"", "8", "-1", "00", "utf8", "latin-7", "1252", "iso-8859-10",
                           "Latin-6", "auto "}) {
    EXPECT_EQ(ParseCharset(name), std::nullopt) << name;
  }
  EXPECT_FALSE(RefusedCharsetReason("ISO-8859-10").empty());
  EXPECT_TRUE(RefusedCharsetReason("foo").empty());
}

}  // namespace
}  // namespace trelvane::cli
