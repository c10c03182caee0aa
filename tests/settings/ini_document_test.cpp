#include "trelvane/ini_document.h"

#include <gtest/gtest.h>

#include <random>

namespace trelvane {
namespace {

constexpr char kSection[] = "Trelvane";

IniDocument WithValue(const std::string& value) { return IniDocument("[Trelvane]\nkey=" + value + "\n"); }

TEST(IniDocument, IntegerReading) {
  struct Row {
    const char* stored;
    int expected;
  };
  const Row rows[] = {
      {"7", 7},           {"  -1  ", -1},
      {"+3", 3},          {"007", 7},
      {"\"5\"", 5},       {"abc", 42},
      {"", 42},           {"7x", 42},
      {"0x10", 42},       {"+-1", 42},
      {"-", 42},          {"2147483647", 2147483647},
      {"2147483648", 42}, {"-2147483648", -2147483647 - 1},
      {"1 2", 42},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ReadIniInteger(WithValue(row.stored), kSection, "key", 42), row.expected)
        << '"' << row.stored << '"';
  EXPECT_EQ(ReadIniInteger(WithValue("1"), kSection, "absent", 42), 42);
}

TEST(IniDocument, BooleanReading) {
  struct Row {
    const char* stored;
    bool fallback;
    bool expected;
  };
  const Row rows[] = {
      {"1", false, true}, {"10", false, true}, {"0", true, false},   {"true", true, false},
      {"", true, true},   {"", false, false},  {"'1'", false, true}, {" 1", false, true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ReadIniBoolean(WithValue(row.stored), kSection, "key", row.fallback), row.expected)
        << '"' << row.stored << '"';
  EXPECT_TRUE(ReadIniBoolean(WithValue("0"), kSection, "absent", true));
}

TEST(IniDocument, TextReading) {
  struct Row {
    const char* stored;
    const char* expected;
  };
  const Row rows[] = {
      {"txt;xml", "txt;xml"},
      {"\"txt\"", "txt"},
      {"'txt'", "txt"},
      {"\"txt'", "\"txt'"},
      {"\"", "\""},
      {"\"\"", ""},
      {"\"\"x\"\"", "\"x\""},
      {"  spaced  out ", "spaced  out"},
      {"", ""},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ReadIniText(WithValue(row.stored), kSection, "key", "default"), row.expected) << row.stored;
  EXPECT_EQ(ReadIniText(WithValue("x"), kSection, "absent", "default"), "default");
}

TEST(IniDocument, NamesMatchWithoutCaseAndTheFirstKeyWins) {
  const IniDocument ini(
      "top=0\n"
      "[other]\nkey=1\n"
      "[TRELVANE]\n; key=2\nKEY = 3\nkey=4\n"
      "[trelvane]\nkey=5\nlate=6\n");
  EXPECT_EQ(ini.Value(kSection, "key"), "3");
  EXPECT_EQ(ini.Value(kSection, "late"), "6");
  EXPECT_EQ(ini.Value(kSection, "top"), std::nullopt);
  EXPECT_EQ(ini.Value("Other", "Key"), "1");
}

TEST(IniDocument, WritingChangesOnlyTheValueOrAddsOneLine) {
  struct Row {
    const char* name;
    const char* before;
    const char* key;
    const char* after;
  };
  const Row rows[] = {
      {"value replaced in place", "[Trelvane]\r\n  a = 1 ; x  \r\n", "a", "[Trelvane]\r\n  a = v  \r\n"},
      {"empty value filled", "[Trelvane]\na=\n", "a", "[Trelvane]\na=v\n"},
      {"new key after the last key", "[Trelvane]\na=1\n\n; next\n[B]\n", "b",
       "[Trelvane]\na=1\nb=v\n\n; next\n[B]\n"},
      {"new key in an empty section", "[Trelvane]\n[B]\nb=1\n", "b", "[Trelvane]\nb=v\n[B]\nb=1\n"},
      {"section without final line break", "[Trelvane]\na=1", "b", "[Trelvane]\na=1\nb=v\n"},
      {"new section at the end", "[B]\r\nb=1\r\n; tail", "b",
       "[B]\r\nb=1\r\n; tail\r\n\r\n[Trelvane]\r\nb=v\r\n"},
      {"empty file", "", "b", "[Trelvane]\nb=v\n"},
      {"byte order mark kept", "\xEF\xBB\xBF[Trelvane]\na=1\n", "a", "\xEF\xBB\xBF[Trelvane]\na=v\n"},
  };
  for (const Row& row : rows) {
    IniDocument ini(row.before);
    ini.SetValue(kSection, row.key, "v");
#ifndef _WIN32
    EXPECT_EQ(ini.Text(), row.after) << row.name;
#endif
    EXPECT_EQ(ini.Value(kSection, row.key), "v") << row.name;
  }
}

TEST(IniDocument, WrittenTextReadsBackUnchanged) {
  for (const char* text :
       {"txt;xml", " lead", "trail\t", "\"quoted\"", "'single'", "\"", "", "a=b;c", "\"a'"}) {
    IniDocument ini;
    ini.SetValue(kSection, "key", IniTextForWriting(text));
    EXPECT_EQ(ReadIniText(IniDocument(ini.Text()), kSection, "key", "default"), text) << text;
  }
  // A line break cannot be stored; it must not break the file either.
  IniDocument ini("[Trelvane]\nnext=1\n");
  ini.SetValue(kSection, "key", IniTextForWriting("a\r\nb\n[Evil]"));
  const IniDocument reread(ini.Text());
  EXPECT_EQ(reread.Value(kSection, "key"), "ab[Evil]");
  EXPECT_EQ(reread.Value(kSection, "next"), "1");
}

TEST(IniDocument, RandomTextKeepsItsOtherValuesWhenAKeyIsWritten) {
  std::mt19937 random(4242);
  const char alphabet[] = "[]=;# \t\r\nTrelvanKEYkey01";
  for (int round = 0; round < 500; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i)
      text +=
          random() % 5 == 0 ? static_cast<char>(random() % 256) : alphabet[random() % (sizeof(alphabet) - 1)];
    IniDocument ini(text);
    EXPECT_EQ(ini.Text(), text) << "parsing alone changes nothing";
    const auto other_before = ini.Value("Other", "k");
    const auto neighbour_before = ini.Value(kSection, "n");
    ini.SetValue(kSection, "key", "v");
    const IniDocument reread(ini.Text());
    EXPECT_EQ(reread.Value(kSection, "key"), "v") << text;
    EXPECT_EQ(reread.Value("Other", "k"), other_before) << text;
    EXPECT_EQ(reread.Value(kSection, "n"), neighbour_before) << text;
  }
}

}  // namespace
}  // namespace trelvane
