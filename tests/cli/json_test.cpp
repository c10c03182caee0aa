// trelvane-cli's JSON: the string rule on every kind of byte, and one line
// per file with --in-place, a refusal with --strict and a copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_report.h"
#include "support/files.h"
#include "support/processes.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

ProgramResult Cli(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), TRELVANE_CLI_PATH);
  return testing::RunProgram(arguments);
}

std::string Json(std::string_view text) {
  std::string out;
  cli::AppendJsonString(out, text);
  return out;
}

TEST(Json, StringsEscapeWhatJsonRequiresAndReplaceIllFormedUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  const Case cases[] = {
      {"plain name.txt", "\"plain name.txt\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      {std::string("\x00\x01\t\n\r\x1F", 6), "\"\\u0000\\u0001\\u0009\\u000a\\u000d\\u001f\""},
      {"\x7F", "\"\x7F\""},
      // Well-formed sequences of two, three and four bytes pass unchanged.
      {"\xC4\x85\xE2\x80\x93\xF0\x9F\x98\x80", "\"\xC4\x85\xE2\x80\x93\xF0\x9F\x98\x80\""},
      // One U+FFFD per byte that begins no well-formed sequence.
      {"a\xFF", "\"a\\ufffd\""},
      {"\x85z", "\"\\ufffdz\""},
      {"a\xC4", "\"a\\ufffd\""},                                 // cut short at the end
      {"\xC4z", "\"\\ufffdz\""},                                 // cut short by ASCII
      {"\xC0\x80", "\"\\ufffd\\ufffd\""},                        // overlong NUL
      {"\xE0\x80\xAF", "\"\\ufffd\\ufffd\\ufffd\""},             // overlong '/'
      {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},             // a surrogate
      {"\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},  // past U+10FFFF
      {"\xE2\x80\"", "\"\\ufffd\\ufffd\\\"\""},                  // a quote inside a broken sequence
  };
  for (const Case& c : cases) EXPECT_EQ(Json(c.text), c.json) << c.json;
}

// The fields after "status" of a file read as UTF-8 and written (or not)
// as Windows-1257.
const std::string kUtf8To1257 =
    "\"charset\":\"UTF-8\",\"detected\":false,\"output_charset\":\"Windows-1257\"";

TEST(Json, OneLinePerFileAndNoOtherReport) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string bytes;
    int exit_code;
    std::string fields;   // after "status", up to the closing brace
    std::string written;  // the file's bytes afterwards
  };
  const Case cases[] = {
      {"in place",
       {"--in-place", "--from", "utf-8", "--to", "1257"},
       "\xC5\xA0iauliai",
       0,
       "\"converted\"," + kUtf8To1257 +
           ",\"replaced_letters\":1,\"left_out\":0,\"changed\":0,\"first_offset\":null,\"likely_charset\":"
           "null",
       "\xD0iauliai"},
      {"in place, refused",
       {"--in-place", "--strict", "--from", "utf-8", "--to", "1257"},
       "\xC5\xA0iauliai, caf\xC3\xA9",
       1,
       "\"refused\"," + kUtf8To1257 +
           ",\"replaced_letters\":1,\"left_out\":1,\"changed\":0,\"first_offset\":14,\"likely_charset\":null",
       "\xC5\xA0iauliai, caf\xC3\xA9"},
      {"in place, equal charsets",
       {"--in-place", "--from", "1257", "--to", "1257"},
       "\xD0iauliai",
       0,
       "\"copied\",\"charset\":\"Windows-1257\",\"detected\":false,\"output_charset\":\"Windows-1257\","
       "\"replaced_letters\":0,\"left_out\":0,\"changed\":0,\"first_offset\":null,\"likely_charset\":null",
       "\xD0iauliai"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Every kind of byte JSON must escape or replace, in the file's name.
    const fs::path file = dir / "q\"b\\s\x01n\xFF.txt";
    WriteBytes(file, c.bytes);
    std::vector<std::string> arguments = {"convert", "--json"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(file.string());
    const ProgramResult run = Cli(arguments);
    const std::string name = Json(file.string());
    EXPECT_EQ(name, '"' + dir.path().string() + "/q\\\"b\\\\s\\u0001n\\ufffd.txt\"");
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, "{\"input\":" + name + ",\"output\":" + name + ",\"status\":" + c.fields + "}\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(file), c.written);
  }
}

TEST(Json, ARefusalWritesNothingAndACopyIsSaid) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int exit_code;
    std::string fields;
    bool written;
  };
  const Case cases[] = {
      {"refused",
       {"--strict", "--from", "utf-8", "--to", "1257"},
       1,
       "\"refused\"," + kUtf8To1257 +
           ",\"replaced_letters\":0,\"left_out\":1,\"changed\":0,\"first_offset\":3,\"likely_charset\":null",
       false},
      {"copied",
       {"--from", "utf-8", "--to", "utf-8"},
       0,
       "\"copied\",\"charset\":\"UTF-8\",\"detected\":false,\"output_charset\":\"UTF-8\","
       "\"replaced_letters\":0,\"left_out\":0,\"changed\":0,\"first_offset\":null,\"likely_charset\":null",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir / "in", "caf\xC3\xA9");
    std::vector<std::string> arguments = {"convert", "--json"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back((dir / "in").string());
    arguments.push_back((dir / "out").string());
    const ProgramResult run = Cli(arguments);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, "{\"input\":" + Json((dir / "in").string()) +
                           ",\"output\":" + Json((dir / "out").string()) + ",\"status\":" + c.fields + "}\n");
    if (c.written)
      EXPECT_EQ(ReadBytes(dir / "out"), "caf\xC3\xA9");
    else
      EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

}  // namespace
}  // namespace trelvane
