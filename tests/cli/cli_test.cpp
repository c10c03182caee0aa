// trelvane-cli run as a program: messages, JSON, exit codes, files left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <sstream>

#include "json_report.h"
#include "support/cli.h"
#include "support/conversions.h"
#include "support/files.h"
#include "support/processes.h"
#include "trelvane/convert.h"
#include "trelvane/kernels.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::ChildOptions;
using testing::DirectoryEntries;
using testing::InMemory;
using testing::ProgramResult;
using testing::ReadBytes;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

// The line a run without --from prints ahead of its other messages when the input is taken for
// Windows-1257. It ends in a newline, so expectations append the rest of the report directly.
const std::string kAutodetected1257 =
    "Autodetected charset: Windows-1257 / IBM Baltic RIM ; Latin-7 / ISO-8859-13\n";
// A second sentence follows this line and tells two outcomes apart: "The input was copied
// unchanged." when there is a separate output, "The file was left unchanged." when input and
// output are one path.
const std::string kSame = "Input and output charsets are the same. Conversion skipped.\n";

// One conversion that the test runs twice, by file and by pipe, with the same expectations for
// both. The report must therefore hold nothing that depends on a path.
struct ReportCase {
  // Becomes part of the test's name through the lambda at the end of the instantiation, so it must
  // be unique and made of characters googletest accepts there: letters, digits and underscores.
  const char* name;
  // Placed between "convert" and the two paths, because the test later replaces the last two
  // arguments by position.
  std::vector<std::string> options;
  // Raw bytes. Some literals are broken after a \x escape because such an escape takes in any hex
  // digits that follow it: "10\xF8" and "C" in one literal would be read as the single escape
  // \xF8C.
  std::string input;
  std::string output;
  // The whole of standard error, compared for equality, so one extra or missing line fails the
  // case. It is empty where --quiet has nothing to say.
  std::string report;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReportCase. Failure messages then show the case's name and not a dump of its bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class ConvertReports : public ::testing::TestWithParam<ReportCase> {};

// Runs the conversion from file to file, then with both paths turned into "-", and expects the
// same bytes and the same report. The report belongs on standard error, which leaves standard
// output to the converted text alone.
TEST_P(ConvertReports, OneReportLineEachAsInTheWindow) {
  const ReportCase& c = GetParam();
  TempDir dir;
  WriteBytes(dir / "in", c.input);
  std::vector<std::string> arguments = {"convert"};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  arguments.push_back((dir / "in").string());
  arguments.push_back((dir / "out").string());
  const ProgramResult run = RunCli(arguments);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, c.report);
  // With a named output nothing may reach standard output; in the piped run below the same stream
  // carries the converted bytes.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadBytes(dir / "out"), c.output);

  // The same through a pipe, which is read only once.
  arguments.back() = "-";
  // The vector ends in input path, output path, so back() is the output and end()[-2] the input.
  // The options in front stay as they were.
  arguments.end()[-2] = "-";
  const ProgramResult piped = RunCli(arguments, c.input);
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.err, c.report);
  EXPECT_EQ(piped.out, c.output);
}

// A loss is a character that is dropped or altered, but not each altered byte counts: in
// LossesCounted the two quotation marks, the euro sign and the é make 4, while the dash written as
// "-" is not among them. In LikelyCharsetByItsLetterPairs the bytes 84, 93, 96, 80, E9, D0 and F8
// are ill-formed as UTF-8 and make 7. The target "7" in Detected is the index of UTF-8, as the
// detect command prints it.
INSTANTIATE_TEST_SUITE_P(
    Cli, ConvertReports,
    ::testing::Values(
        ReportCase{"Given",
                   {"--from", "1257", "--to", "utf-8"},
                   "\xD0iauli\xF8",
                   "\xC5\xA0iauli\xC5\xB3",
                   "Conversion completed.\nNumber of replaced letters: 2\n"},
        ReportCase{"Detected",
                   {"--to", "7"},
                   "\xD0iauli\xF8",
                   "\xC5\xA0iauli\xC5\xB3",
                   kAutodetected1257 + "Conversion completed.\nNumber of replaced letters: 2\n"},
        ReportCase{"CountedTwiceShowsHalf",
                   {"-f", "cp775", "-t", "UTF-8"},
                   "\xBEiauli\xD6",
                   "\xC5\xA0iauli\xC5\xB3",
                   "Conversion completed.\nNumber of replaced letters: 2\n"},
        ReportCase{"NoLetters",
                   {"--from", "ascii", "--to", "kbl"},
                   "abc",
                   "abc",
                   "Conversion completed.\nNumber of replaced letters: 0\n"},
        ReportCase{"DetectedSameCopies",
                   {"--to", "windows-1257"},
                   "\xC0\xFEuolas",
                   "\xC0\xFEuolas",
                   kSame + "The input was copied unchanged.\n"},
        ReportCase{"Quiet", {"--quiet", "--from", "1257", "--to", "utf-8"}, "\xD0", "\xC5\xA0", ""},
        ReportCase{"EmptyFile",
                   {"--to", "utf-8-bom"},
                   "",
                   "\xEF\xBB\xBF",
                   "Autodetected charset: ASCII\nConversion completed.\n"
                   "Number of replaced letters: 0\n"},
        ReportCase{"LossesCounted",
                   {"--from", "utf-8", "--to", "1257"},
                   "\xE2\x80\x9ELabas\xE2\x80\x9C \xE2\x80\x93 \xE2\x82\xAC"
                   "5, caf\xC3\xA9",
                   "Labas - 5, caf",
                   "Conversion completed.\nNumber of replaced letters: 0\n"
                   "4 characters left out or changed (first at byte 0)\n"},
        ReportCase{"QuietStillNamesLosses",
                   {"-q", "--from", "775", "--to", "utf-8"},
                   "10\xF8"
                   "C",
                   "10\xC5\xB3"
                   "C",
                   "1 character left out or changed (first at byte 2)\n"},
        ReportCase{"LikelyCharsetNamed",
                   {"--from", "1257", "--to", "utf-8"},
                   "\xC5\xA0iauli\xC5\xB3",
                   "iauli",
                   "Conversion completed.\nNumber of replaced letters: 0\n"
                   "The input looks like UTF-8, not Windows-1257.\n"
                   "4 characters left out or changed (first at byte 0)\n"},
        // „Labas“ – €5, café, Šiaulių in Windows-1257: more of its bytes are
        // 770 letters, yet its letter pairs read as Windows-1257.
        ReportCase{"LikelyCharsetByItsLetterPairs",
                   {"--from", "utf-8", "--to", "1257"},
                   "\x84Labas\x93 \x96 \x80"
                   "5, caf\xE9, \xD0iauli\xF8",
                   "Labas  5, caf, iauli",
                   "Conversion completed.\nNumber of replaced letters: 0\n"
                   "The input looks like Windows-1257, not UTF-8.\n"
                   "7 characters left out or changed (first at byte 0)\n"},
        // Only a byte order mark is skipped, and UTF-8 BOM output has one.
        ReportCase{"DeclaredUtf8BomWithoutMark",
                   {"--from", "utf-8-bom", "--to", "1257"},
                   "\xC4\x84\xC5\xBEuolas",
                   "\xC0\xFEuolas",
                   "Conversion completed.\nNumber of replaced letters: 2\n"},
        ReportCase{"MarkKeptOnce",
                   {"--from", "utf-8", "--to", "utf-8-bom"},
                   "\xEF\xBB\xBF"
                   "ab",
                   "\xEF\xBB\xBF"
                   "ab",
                   "Conversion completed.\nNumber of replaced letters: 0\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// --strict counts first: a conversion that would lose a character, or whose
// charset is plainly wrong, writes nothing anywhere, whatever the output.
TEST(Cli, StrictNeverWritesALossyConversion) {
  TempDir dir;
  // The é is the one character that gets lost. Š takes bytes 0 and 1, "iauliai" 2 to 8, the comma
  // and space 9 and 10, "caf" 11 to 13, so the é starts at byte 14, the offset named in the
  // refusal.
  const std::string lossy = "\xC5\xA0iauliai, caf\xC3\xA9";
  WriteBytes(dir / "in", lossy);
  // An output that exists already: a refusal has to leave its bytes alone, not only avoid creating
  // a new file.
  WriteBytes(dir / "old", "old bytes");
  // The singular form belongs to a count of 1. The text is reused below with a "trelvane-cli:
  // path: " prefix, which in-place runs put before their messages because one command may name
  // several files.
  const std::string refusal =
      "Refused, nothing was written: 1 character would be left out or changed (first at byte 14).\n";
  ProgramResult run = RunCli({"convert", "--strict", "--from", "utf-8", "--to", "1257", (dir / "in").string(),
                              (dir / "new").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, refusal);
  run = RunCli({"convert", "--strict", "--from", "utf-8", "--to", "1257", (dir / "in").string(),
                (dir / "old").string()});
  EXPECT_EQ(run.exit_code, 1);
  // Bytes sent to standard output cannot be taken back, so an empty run.out shows that the losses
  // were counted before the first byte was written. The input comes through a pipe here and cannot
  // simply be read again.
  run = RunCli({"convert", "-s", "--from", "utf-8", "--to", "1257", "-", "-"}, lossy);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, refusal);
  run =
      RunCli({"convert", "--strict", "--in-place", "--from", "utf-8", "--to", "1257", (dir / "in").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "trelvane-cli: " + (dir / "in").string() + ": " + refusal);
  // A charset that is plainly wrong: UTF-8 read as code page 775.
  run = RunCli({"convert", "--strict", "--from", "775", "--to", "utf-8", (dir / "in").string(),
                (dir / "new").string()});
  EXPECT_EQ(run.exit_code, 1);
  // Looks for this one sentence and leaves the count of losses open. The message says 772/774/775
  // although --from was 775, since the three code pages share one charset entry.
  EXPECT_NE(run.err.find("The input looks like UTF-8, not 772/774/775."), std::string::npos) << run.err;

  // Checked after all the refusals above, so one look covers them together. Listing the directory
  // also catches a temporary file left under any name, which testing for "new" alone would miss.
  EXPECT_EQ(ReadBytes(dir / "in"), lossy);
  EXPECT_EQ(ReadBytes(dir / "old"), "old bytes");
  EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"in", "old"}));

  // A clean conversion goes through.
  WriteBytes(dir / "clean", "\xC5\xA0iauliai \xE2\x80\x93");
  run = RunCli({"convert", "--strict", "--from", "utf-8", "--to", "1257", (dir / "clean").string(),
                (dir / "new").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Without --all-characters the dash U+2013 becomes a plain hyphen, and --strict does not take
  // that for a loss.
  EXPECT_EQ(ReadBytes(dir / "new"), "\xD0iauliai -");
}

// With --all-characters a '?' for a character the output has no place for,
// and a U+FFFD or nothing for ill-formed or undefined input, are losses too:
// --strict refuses them and leaves no file behind.
TEST(Cli, StrictRefusesWhatAllCharactersCannotKeep) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    std::string input;
    // The middle part of the refusal; the loop adds the opening words and the final full stop. It
    // holds "character" or "characters" to match the count.
    std::string losses;
  };
  // The offsets count input bytes from 0. In the first case Š takes 0 and 1, "iauliai" 2 to 8,
  // then come a space, the 5 and a space, which puts the euro sign at 12. In "Labas \xFF\xC3 x"
  // the bytes FF at 6 and C3 at 7 are each ill-formed on their own, which gives 2 losses, the
  // first at byte 6.
  const Case cases[] = {
      {"euro into 775", "utf-8", "775", "\xC5\xA0iauliai 5 \xE2\x82\xAC",
       "1 character would be left out or changed (first at byte 12)"},
      {"ill-formed UTF-8 into Windows-1257", "utf-8", "1257", "Labas \xFF\xC3 x",
       "2 characters would be left out or changed (first at byte 6)"},
      {"ill-formed UTF-8 into UTF-8 BOM", "utf-8", "utf-8-bom", "Labas \xFF\xC3 x",
       "2 characters would be left out or changed (first at byte 6)"},
      {"undefined Windows-1257 byte", "1257", "utf-8", "\xC0\x81x",
       "1 character would be left out or changed (first at byte 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so the final listing shows what this case's four runs left
    // and nothing from an earlier one.
    TempDir dir;
    WriteBytes(dir / "in", c.input);
    WriteBytes(dir / "old", "old bytes");
    const std::string refusal = "Refused, nothing was written: " + c.losses + ".\n";
    const std::vector<std::string> convert = {"convert", "--strict", "--all-characters", "--from", c.from,
                                              "--to",    c.to};
    // Puts the shared options in front of the arguments given, so with({"-", "-"}) yields convert
    // --strict --all-characters --from ... --to ... - -. The parameter is taken by value and
    // changed, which leaves the captured vector as it was for the next run.
    auto with = [&convert](std::vector<std::string> more) {
      more.insert(more.begin(), convert.begin(), convert.end());
      return more;
    };
    ProgramResult run = RunCli(with({(dir / "in").string(), (dir / "new").string()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, refusal);
    run = RunCli(with({(dir / "in").string(), (dir / "old").string()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, refusal);
    run = RunCli(with({"--in-place", (dir / "in").string()}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "trelvane-cli: " + (dir / "in").string() + ": " + refusal);
    run = RunCli(with({"-", "-"}), c.input);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");

    EXPECT_EQ(ReadBytes(dir / "in"), c.input);
    EXPECT_EQ(ReadBytes(dir / "old"), "old bytes");
    EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"in", "old"}));
  }

  // Every character has its place: the conversion goes through.
  TempDir dir;
  WriteBytes(dir / "clean",
             "\xC4\x84\xC5\xBEuolas \xE2\x80\x93 10 \xC2\xB0"
             "C");
  const ProgramResult run = RunCli({"convert", "--strict", "--all-characters", "--from", "utf-8", "--to",
                                    "1257", (dir / "clean").string(), (dir / "new").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The dash is kept as byte 96 and the degree sign as B0. The default conversion would have
  // written the dash as a hyphen, as the strict test above shows, so this result also proves that
  // --all-characters took effect.
  EXPECT_EQ(ReadBytes(dir / "new"),
            "\xC0\xFEuolas \x96 10 \xB0"
            "C");
}

TEST(Cli, JsonReportsEachConversion) {
  TempDir dir;
  WriteBytes(dir / "in", "\xC5\xA0iauliai, caf\xC3\xA9");
  ProgramResult run = RunCli({"convert", "--json", "--from", "utf-8", "--to", "1257", (dir / "in").string(),
                              (dir / "out").string()});
  EXPECT_EQ(run.exit_code, 0);
  // The paths go into the expected line unescaped, which holds as long as the temporary
  // directory's path has no quote, backslash or control character. Of the two letters beyond
  // ASCII, Š is counted as replaced and é as left out at byte 14.
  EXPECT_EQ(run.err, "{\"input\":\"" + (dir / "in").string() + "\",\"output\":\"" + (dir / "out").string() +
                         "\",\"status\":\"converted\",\"charset\":\"UTF-8\",\"detected\":false,"
                         "\"output_charset\":\"Windows-1257\",\"replaced_letters\":1,\"left_out\":1,"
                         "\"changed\":0,\"first_offset\":14,\"likely_charset\":null}\n");
  // A failed input gives a shorter object, with a reason in place of the charsets and counts. The
  // command names no output, so the line shows the default, "(standard output)".
  run = RunCli({"convert", "--json", "--to", "1257", (dir / "missing").string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "{\"input\":\"" + (dir / "missing").string() +
                         "\",\"output\":\"(standard output)\",\"status\":\"input failed\",\"reason\":"
                         "\"No such file or directory\"}\n");
}

// Every name of the choice, with what it writes and reports, the JSON count,
// and a DOS file that goes to Unix and back with only its mark less.
TEST(Cli, LineEndingsByEveryName) {
  TempDir dir;
  // Two CR LF pairs and a final 1A, the Ctrl+Z mark. Choosing LF therefore changes 2 line endings
  // and choosing CR LF changes none, while both remove the mark.
  const std::string dos =
      "\xBE"
      "iauliai\r\nlaukai\r\n\x1A";  // 775: Š...
  WriteBytes(dir / "dos", dos);
  const std::string in = (dir / "dos").string();
  const std::string out = (dir / "out").string();
  // The target charset varies along with the name. From 775 to 775, "keep" ends in a plain copy,
  // but "UNIX" still counts as a conversion, with 0 replaced letters, because the line endings
  // have to change. "UNIX" also shows that capitals are accepted.
  const struct {
    std::string name;
    std::string to;
    std::string output;
    std::string report;
  } cases[] = {
      {"keep", "775", dos, kSame + "The input was copied unchanged.\n"},
      {"lf", "utf-8", "\xC5\xA0iauliai\nlaukai\n",
       "Conversion completed.\nNumber of replaced letters: 1\nLine endings changed: 2\n"
       "End-of-file mark (Ctrl+Z) removed.\n"},
      {"UNIX", "775", "\xBEiauliai\nlaukai\n",
       "Conversion completed.\nNumber of replaced letters: 0\nLine endings changed: 2\n"
       "End-of-file mark (Ctrl+Z) removed.\n"},
      {"crlf", "utf-8", "\xC5\xA0iauliai\r\nlaukai\r\n",
       "Conversion completed.\nNumber of replaced letters: 1\nEnd-of-file mark (Ctrl+Z) removed.\n"},
      {"dos", "1257", "\xD0iauliai\r\nlaukai\r\n",
       "Conversion completed.\nNumber of replaced letters: 1\nEnd-of-file mark (Ctrl+Z) removed.\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult run =
        RunCli({"convert", "--from", "775", "--to", c.to, "--line-endings", c.name, in, out});
    EXPECT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, c.report) << c.name;
    EXPECT_EQ(ReadBytes(dir / "out"), c.output) << c.name;
  }

  // To Unix and back to DOS: the original less the mark; --strict does not
  // refuse either way, and -q says nothing of line endings.
  EXPECT_EQ(RunCli({"convert", "-q", "--strict", "--from", "775", "--to", "utf-8", "--line-endings", "lf", in,
                    (dir / "unix").string()})
                .err,
            "");
  // Reads the file "unix" that the run before has just written, so the two must stay in this
  // order.
  EXPECT_EQ(RunCli({"convert", "-q", "--strict", "--from", "utf-8", "--to", "775", "--line-endings", "crlf",
                    (dir / "unix").string(), (dir / "back").string()})
                .exit_code,
            0);
  // The last byte of the original is the 1A mark, which is dropped on the way to Unix and not put
  // back on the way to DOS.
  EXPECT_EQ(ReadBytes(dir / "back"), dos.substr(0, dos.size() - 1));

  // JSON has the counts only when a change is asked for.
  const std::string head = "{\"input\":\"" + in + "\",\"output\":\"" + out +
                           "\",\"status\":\"converted\",\"charset\":\"772/774/775\",\"detected\":false,"
                           "\"output_charset\":\"UTF-8\",\"replaced_letters\":1,\"left_out\":0,"
                           "\"changed\":0,\"first_offset\":null,\"likely_charset\":null";
  // The shared beginning, head, stops before the closing brace, so each expectation can either
  // close the object or add the two line-ending fields first.
  EXPECT_EQ(RunCli({"convert", "--json", "--from", "775", "--to", "utf-8", in, out}).err, head + "}\n");
  EXPECT_EQ(
      RunCli({"convert", "--json", "--from", "775", "--to", "utf-8", "--line-endings", "lf", in, out}).err,
      head + ",\"line_endings_changed\":2,\"end_of_file_mark_removed\":true}\n");
  EXPECT_EQ(
      RunCli({"convert", "--json", "--from", "775", "--to", "utf-8", "--line-endings", "crlf", in, out}).err,
      head + ",\"line_endings_changed\":0,\"end_of_file_mark_removed\":true}\n");

  // In place, each file's lines say it.
  const ProgramResult in_place =
      RunCli({"convert", "--in-place", "--from", "775", "--to", "775", "--line-endings", "lf", in});
  EXPECT_EQ(in_place.exit_code, 0);
  // Every report line carries the path, not just the first, so the lines of several files can be
  // told apart. In place the summary names both charsets, here the same one twice, and not
  // "Conversion completed."
  EXPECT_EQ(in_place.err, "trelvane-cli: " + in + ": 772/774/775 to 772/774/775, replaced letters: 0\n" +
                              "trelvane-cli: " + in + ": Line endings changed: 2\n" + "trelvane-cli: " + in +
                              ": End-of-file mark (Ctrl+Z) removed.\n");
  // The run has overwritten the input that all the steps above read, so it has to stay the last
  // one here.
  EXPECT_EQ(ReadBytes(dir / "dos"), "\xBEiauliai\nlaukai\n");
}

// Turns the appending function into one that returns its result, quotes included. A string_view
// carries its length, so a NUL inside the text does not end it.
std::string Json(std::string_view text) {
  std::string out;
  cli::AppendJsonString(out, text);
  return out;
}

TEST(CliJson, StringsEscapeWhatJsonRequiresAndReplaceIllFormedUtf8) {
  struct Case {
    std::string text;
    std::string json;
  };
  // The control characters need an explicit length of 6, since a string built from the bare
  // literal would stop at its leading NUL. 7F passes as it is, because JSON requires escapes only
  // below 20, for the quote and for the backslash. In the last case the quote after the broken
  // sequence must still be escaped, or it would end the JSON string early.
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

TEST(CliJson, OneLinePerFileAndNoOtherReport) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string bytes;
    // A refusal exits with 1 although its JSON line is complete; a copy exits with 0 like a
    // conversion.
    int exit_code;
    std::string fields;   // after "status", up to the closing brace
    std::string written;  // the file's bytes afterwards
  };
  // The refused file must keep its UTF-8 bytes, so its written value repeats its input. Equal
  // charsets are reported as "copied", even though in place there is no second file.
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
    // Needs a file system that accepts arbitrary bytes in names: this one holds a quote, a
    // backslash, the control byte 01 and an FF that is not UTF-8.
    WriteBytes(file, c.bytes);
    std::vector<std::string> arguments = {"convert", "--json"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(file.string());
    const ProgramResult run = RunCli(arguments);
    const std::string name = Json(file.string());
    // Json runs the CLI's own escaping code, so its result is first compared with a written-out
    // literal. Without this step, a mistake in the escaping could appear on both sides of the
    // comparison below and go unnoticed.
    EXPECT_EQ(name, '"' + dir.path().string() + "/q\\\"b\\\\s\\u0001n\\ufffd.txt\"");
    EXPECT_EQ(run.exit_code, c.exit_code);
    // Input and output are the same name because the conversion is in place. Comparing all of
    // standard error also shows that no plain-text report appears beside the JSON line.
    EXPECT_EQ(run.err, "{\"input\":" + name + ",\"output\":" + name + ",\"status\":" + c.fields + "}\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(file), c.written);
  }
}

TEST(CliJson, ARefusalWritesNothingAndACopyIsSaid) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int exit_code;
    std::string fields;
    // Whether the output file should exist after the run; it did not exist before.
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
    // Three ASCII bytes and then the é, which is why the refused case reports first_offset 3. For
    // UTF-8 to UTF-8 the same bytes are simply copied.
    WriteBytes(dir / "in", "caf\xC3\xA9");
    std::vector<std::string> arguments = {"convert", "--json"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back((dir / "in").string());
    arguments.push_back((dir / "out").string());
    const ProgramResult run = RunCli(arguments);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, "{\"input\":" + Json((dir / "in").string()) +
                           ",\"output\":" + Json((dir / "out").string()) + ",\"status\":" + c.fields + "}\n");
    // A refusal must not even leave an empty file, so the test asks whether the output exists and
    // not what it holds.
    if (c.written)
      EXPECT_EQ(ReadBytes(dir / "out"), "caf\xC3\xA9");
    else
      EXPECT_FALSE(fs::exists(dir / "out"));
  }
}

// Runs wrong command lines and expects exit code 2, which keeps them apart from conversions that
// fail with 1. Each run must print two lines, the message and a pointer to --help.
TEST(Cli, UsageErrorsExitWithTwoAndAHint) {
  TempDir dir;
  WriteBytes(dir / "in", "a");
  const std::string in = (dir / "in").string();
  const std::string out = (dir / "out").string();
  // Some of these look valid. iso-8859-10 appears in the listed text of charset 5 but is not
  // accepted as a name; "auto" cannot be an output; --backup has no meaning without --in-place;
  // "-" cannot be converted in place; and --to has no default. An empty --line-endings value is an
  // error too, not the same as leaving the option out.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"convert", "--to", "foo", in, out},
      {"convert", "--from", "iso-8859-10", "--to", "utf-8", in, out},
      {"convert", "--to", "auto", in, out},
      {"convert", "--to", "utf-8", in, out, out},
      {"convert", "--to", "utf-8", "--backup", in, out},
      {"convert", "--to", "utf-8", "--in-place", "-"},
      {"convert", in, out},
      {"convert", "--to", "utf-8", "--fast", in, out},
      {"convert", "--to", "utf-8", "--line-endings", "cr", in, out},
      {"convert", "--to", "utf-8", "--line-endings", "", in, out},
      {"detect"},
      {"frobnicate"},
  };
  for (const auto& arguments : cases) {
    const ProgramResult run = RunCli(arguments);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    // rfind with position 0 can match only at the start, so this is a "begins with" test; a match
    // further on gives npos. The same form is used throughout for messages whose ending is not
    // fixed.
    EXPECT_EQ(run.err.rfind("trelvane-cli: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  }
  // The output path was named in most of the runs, so its absence shows that mistakes are found
  // before the output is created.
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"in"});
  EXPECT_EQ(RunCli({"frobnicate"}).err.rfind("trelvane-cli: unknown command \"frobnicate\"\n", 0), 0u);
}

TEST(Cli, MissingOrDirectoryInputFails) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  // A missing file and a directory share the same message but have different reasons, so the
  // comparison ends at "Reason: ".
  for (const std::string name : {"absent", "folder"}) {
    const std::string input = (dir / name).string();
    const ProgramResult run = RunCli({"convert", "--to", "utf-8", input, (dir / "out").string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err.rfind("Error: Unable to open input file:\n" + input + "\nReason: ", 0), 0u) << run.err;
  }
  const ProgramResult detect = RunCli({"detect", (dir / "absent").string()});
  EXPECT_EQ(detect.exit_code, 1);
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"folder"});
}

TEST(Cli, UnreadableInputFails) {
  TempDir dir;
  WriteBytes(dir / "in", "a");
  // Takes all access from the owner as well. A process running as root is not held back by
  // permission bits, so the run below is given the Unprivileged options.
  fs::permissions(dir / "in", fs::perms::none);
  const ProgramResult run =
      RunCli({"convert", "--to", "utf-8", (dir / "in").string(), (dir / "out").string()}, {},
             testing::Unprivileged());
  EXPECT_EQ(run.exit_code, 1);
  // The input exists but may not be read, and the message says "Unable to read", where a missing
  // file or a directory gives "Unable to open".
  EXPECT_EQ(run.err,
            "Error: Unable to read input file:\n" + (dir / "in").string() + "\nReason: Permission denied\n");
  EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST(Cli, UnwritableOutputFailsAndKeepsWhatWasThere) {
  TempDir dir;
  WriteBytes(dir / "in", "\xD0");
  fs::create_directory(dir / "locked");
  // Without write permission on the directory no entry can be created in it, so a temporary file
  // beside the target fails as well as the target itself.
  fs::permissions(dir / "locked", fs::perms(0555));
  WriteBytes(dir / "readonly", "old");
  fs::permissions(dir / "readonly", fs::perms(0444));
  struct Case {
    fs::path output;
    const char* reason;
  };
  // Three different obstacles: a parent directory that does not exist, a directory that takes no
  // new entries, and an existing file with mode 0444. The last matters because renaming a new file
  // over an old one depends on the directory's permissions, not on the file's, so the file's own
  // bits must be respected separately.
  for (const Case& c :
       {Case{dir / "missing" / "out", "No such file or directory"},
        Case{dir / "locked" / "out", "Permission denied"}, Case{dir / "readonly", "Permission denied"}}) {
    const ProgramResult run =
        RunCli({"convert", "--from", "1257", "--to", "utf-8", (dir / "in").string(), c.output.string()}, {},
               testing::Unprivileged());
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err,
              "Error: Unable to write output file.\n" + c.output.string() + "\nReason: " + c.reason + "\n");
  }
  // Beyond the messages, nothing may have moved: the read-only file keeps its bytes, and neither
  // directory has gained a file.
  EXPECT_EQ(ReadBytes(dir / "readonly"), "old");
  EXPECT_TRUE(fs::is_empty(dir / "locked"));
  EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"in", "locked", "readonly"}));
}

TEST(Cli, FullDiskLeavesTheInputConvertedInPlaceIntact) {
  TempDir dir;
  std::string text;
  while (text.size() < (std::size_t{2} << 20)) text += "\xD0iauli\xF8 \xC0\xFEuolas\n";
  // Each line is 16 bytes and grows to 20 in UTF-8, since four of its letters take two bytes. The
  // 2 MiB input would become 2.5 MiB, so the limit of 1 << 20 is reached in the middle of writing.
  // The limit applies to writing, so the larger input can still be read.
  WriteBytes(dir / "text", text);
  const std::string path = (dir / "text").string();
  const ProgramResult run =
      RunCli({"convert", "--to", "utf-8", path, path}, {}, testing::WithFileSizeLimit(1 << 20));
  EXPECT_EQ(run.exit_code, 1);
  // Detection has finished by the time the writing fails, so its line stands before the error.
  EXPECT_EQ(run.err, kAutodetected1257 + "Error: Unable to write output file.\n" + path +
                         "\nReason: File too large\n");
  // Compared inside EXPECT_TRUE so that a failure does not print two texts of 2 MiB each; other
  // large results below are compared the same way.
  EXPECT_TRUE(ReadBytes(dir / "text") == text);
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"text"});
}

TEST(Cli, OutputEqualToInput) {
  TempDir dir;
  const std::string path = (dir / "text").string();
  WriteBytes(path, "\xD0iauli\xF8");
  // Input and output are one path without --in-place. The output must not be emptied before the
  // input has been read, or the letters would be lost.
  ProgramResult run = RunCli({"convert", "--from", "1257", "--to", "utf-8", path, path});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadBytes(path), "\xC5\xA0iauli\xC5\xB3");

  run = RunCli({"convert", "--to", "utf-8", path, path});  // detected as UTF-8: nothing to do
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, kSame + "The file was left unchanged.\n");
  EXPECT_EQ(ReadBytes(path), "\xC5\xA0iauli\xC5\xB3");
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"text"});
}

// Many files in one command, each detected on its own; failures are one line
// each and leave their file as it was; --backup keeps the old bytes beside
// each file that was replaced.
TEST(Cli, InPlaceConvertsEachFileAndKeepsBackups) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  WriteBytes(dir / "a", "\xD0iauli\xF8");  // Windows-1257
  WriteBytes(dir / "b", "\xBEiauli\xD6");  // 775
  WriteBytes(dir / "c", "\xC5\xA0");       // UTF-8 already
  WriteBytes(dir / "readonly", "\xD0");
  fs::permissions(dir / "readonly", fs::perms(0444));
  // A backup from an earlier run. It must be replaced by the bytes "a" holds now, not kept and not
  // taken as a reason to stop.
  WriteBytes(dir / "a~", "older backup");
  // The target is relative to the link's own directory, so the link leads to the "a" beside it
  // whatever directory the program runs in.
  fs::create_symlink("a", dir / "link");
  auto path = [&](const char* name) { return (dir / name).string(); };

  // Files that fail stand between files that convert, so a run that stopped at the first failure
  // would leave "b" unconverted. One failure is enough for exit code 1, though the other files
  // succeed.
  ProgramResult run = RunCli({"convert", "--to", "utf8", "--in-place", "--backup", path("a"), path("missing"),
                              path("b"), path("folder"), path("c"), path("readonly")});
  EXPECT_EQ(run.exit_code, 1);
  // The lines follow the order of the arguments. A file that is already in the target charset gets
  // its own line but does not count as a failure.
  EXPECT_EQ(run.err, "trelvane-cli: " + path("a") +
                         ": Windows-1257 (detected) to UTF-8, replaced letters: 2\n"
                         "trelvane-cli: " +
                         path("missing") +
                         ": No such file or directory\n"
                         "trelvane-cli: " +
                         path("b") +
                         ": 772/774/775 (detected) to UTF-8, replaced letters: 2\n"
                         "trelvane-cli: " +
                         path("folder") +
                         ": not a regular file; only regular files are "
                         "converted in place\n"
                         "trelvane-cli: " +
                         path("c") +
                         ": already UTF-8 (detected), left unchanged\n"
                         "trelvane-cli: " +
                         path("readonly") +
                         ": cannot write: Permission denied; the file is "
                         "unchanged\n");
  EXPECT_EQ(ReadBytes(dir / "a"), "\xC5\xA0iauli\xC5\xB3");
  EXPECT_EQ(ReadBytes(dir / "a~"), "\xD0iauli\xF8");
  EXPECT_EQ(ReadBytes(dir / "b"), "\xC5\xA0iauli\xC5\xB3");
  EXPECT_EQ(ReadBytes(dir / "b~"), "\xBEiauli\xD6");
  // This file fails after the others have been replaced, and the listing that follows must hold
  // neither "readonly~" nor "c~".
  EXPECT_EQ(ReadBytes(dir / "readonly"), "\xD0");
  // Nothing replaced, nothing to back up; no half-made backup left behind.
  EXPECT_EQ(DirectoryEntries(dir.path()),
            (std::vector<std::string>{"a", "a~", "b", "b~", "c", "folder", "link", "readonly"}));

  // --from for all, a chosen suffix, a link converted through to its file.
  run = RunCli(
      {"convert", "-q", "--from", "utf-8", "--to", "1257", "-i", "--backup=.orig", path("link"), path("b")});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(ReadBytes(dir / "a"), "\xD0iauli\xF8");
  // The backup is named after the argument, so it is link.orig although the bytes replaced are
  // those of "a". The link itself stays a link, and the converted bytes are found in its target.
  EXPECT_EQ(ReadBytes(dir / "link.orig"), "\xC5\xA0iauli\xC5\xB3");
  EXPECT_EQ(ReadBytes(dir / "b.orig"), "\xC5\xA0iauli\xC5\xB3");
}

// Any bytes at all, all 256 values with NULs among them: converted, not refused.
TEST(Cli, BinaryInputConvertsLikeTheEngine) {
  TempDir dir;
  // A fixed seed with an engine whose sequence the C++ standard defines, so a failure comes back
  // with the same bytes on the next run.
  std::mt19937 random(3);
  std::string bytes(300'000, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  WriteBytes(dir / "in", bytes);
  const ProgramResult run =
      RunCli({"convert", "-q", "--to", "kbl", (dir / "in").string(), (dir / "out").string()});
  EXPECT_EQ(run.exit_code, 0);
  const ProgramResult detect = RunCli({"detect", (dir / "in").string()});
  // The detect line begins with the charset's index, a single digit from 0 to 7, so one character
  // is enough. at() throws on empty output and so fails the test. Which charset random bytes
  // resemble does not matter here; the program must only convert from the one it names.
  const CharsetIndex detected = detect.out.at(0) - '0';
  EXPECT_TRUE(ReadBytes(dir / "out") == InMemory(bytes, detected, kKbl));
}

TEST(Cli, StandardStreams) {
  // Empty standard input: detected as ASCII, written to standard output.
  ProgramResult run = RunCli({"convert", "--to", "utf-8-bom", "-", "-"});
  EXPECT_EQ(run.exit_code, 0);
  // Empty input still gets the three-byte mark that UTF-8 BOM output begins with.
  EXPECT_EQ(run.out, "\xEF\xBB\xBF");
  EXPECT_EQ(run.err,
            "Autodetected charset: ASCII\nConversion completed.\n"
            "Number of replaced letters: 0\n");

  // Declared UTF-8 BOM, shorter than a mark: nothing is skipped.
  run = RunCli({"convert", "-q", "--from", "utf-8-bom", "--to", "utf-8", "-", "-"}, "ab");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "ab");

  // A pipe is held for the second pass, past the memory limit in a scratch
  // file; a file on standard input is read twice. All give the file's result.
  std::string text;
  while (text.size() < (std::size_t{9} << 20) + 5) text += "\xC5\xA0iauli\xC5\xB3 \xE2\x80\x94 ";
  // The repeated piece is 14 bytes long, so 1000 bytes are 71 pieces and the 6 bytes of "Šiaul",
  // which ends between characters. The second size is a little over 9 MiB. Each size runs from a
  // pipe and from a file, and all four results are measured against the in-memory conversion.
  for (const std::size_t size : {std::size_t{1000}, text.size()}) {
    const std::string input = text.substr(0, size);
    const std::string expected = InMemory(input, kUtf8, kIso8859_4);
    for (const bool from_file : {false, true}) {
      run = RunCli({"convert", "-q", "--to", "iso-8859-4", "-", "-"}, input, {}, from_file);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_TRUE(run.out == expected) << size << " bytes, from file: " << from_file;
    }
  }
  run = RunCli({"convert", "-q", "--to", "utf-8", "-", "-"}, text);
  EXPECT_TRUE(run.out == text);  // detected as UTF-8: copied unchanged

  // A file on standard input is read twice from where it stood, not from its start.
  run = testing::RunProgram(
      {"/bin/sh", "-c",
       "dd bs=1 count=2 of=/dev/null 2>/dev/null; exec " TRELVANE_CLI_PATH " convert -q --to 1257 - -"},
      "ab\xC5\xA0\xC5\xA0", {}, /*stdin_from_file=*/true);
  // dd takes exactly two bytes, and exec hands the program the same open file, now at offset 2.
  // The two Š that remain give D0 D0. Going back to offset 0 for either pass would bring in the
  // "ab".
  EXPECT_EQ(run.out, "\xD0\xD0");
}

// Uses bash, not sh, for the process substitution below. The script can call the program as $cli;
// the path is set in without quotes, so it must hold no spaces or other characters special to the
// shell.
ProgramResult Shell(const std::string& script) {
  return testing::RunProgram({"/bin/bash", "-c", "cli=" TRELVANE_CLI_PATH "; " + script});
}

// Names of open descriptors are written in place, as "-" is: a pipe, a
// process substitution, a file opened for appending keeps what it had.
TEST(Cli, DescriptorNamesAreWrittenInPlace) {
  TempDir dir;
  WriteBytes(dir / "in", "\xD0iauli\xF8");
  const std::string converted = "\xC5\xA0iauli\xC5\xB3";
  // Ends in a space after the input name, ready for the output to be appended, along with any
  // redirection or further command that comes with it.
  const std::string head = "cd " + dir.path().string() + " && $cli convert -q --from 1257 --to utf8 in ";
  // In the fourth form the shell opens descriptor 3 as a copy of standard output before the
  // program starts. In the last, bash replaces >(cat) with a descriptor name, and the wait lets
  // cat pass everything on before the shell ends; the exit code is then that of the wait.
  for (const std::string output :
       {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1", "/dev/fd/3 3>&1", ">(cat); wait $!"}) {
    const ProgramResult run = Shell(head + output);
    EXPECT_EQ(run.exit_code, 0) << output << ": " << run.err;
    EXPECT_EQ(run.out, converted) << output;
  }
  WriteBytes(dir / "log", "kept\n");
  EXPECT_EQ(Shell(head + "/dev/stdout >> log").exit_code, 0);
  // Replacing the target by a newly written file would lose "kept", and so would emptying it. The
  // bytes have to go through the descriptor that the shell opened for appending.
  EXPECT_EQ(ReadBytes(dir / "log"), "kept\n" + converted);
  EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"in", "log"}));
}

// Standard output that is the input file would be read while it grows, until
// the disk is full: refused before anything is read.
TEST(Cli, StandardOutputThatIsTheInputIsRefused) {
  TempDir dir;
  const std::string text = "\xD0iauli\xF8\n";
  // The file is reached as a named input, through /dev/stdout, through both standard streams, and
  // with the output left out. >> and 1<> are used because a plain > would empty the file before
  // the program starts. The first command has equal charsets, so a plain copy must be refused too.
  for (const std::string command :
       {"$cli convert --from 1257 --to 1257 f - >> f", "$cli convert --to utf8 f /dev/stdout >> f",
        "$cli convert -q --from 1257 --to utf8 - - < f >> f", "$cli convert --to utf8 f 1<> f"}) {
    // Written anew for each command, so that one which did change the file would not affect the
    // next.
    WriteBytes(dir / "f", text);
    // The limit stops a program that would grow the file forever.
    const ProgramResult run = Shell("ulimit -f 1024; cd " + dir.path().string() + " && " + command);
    EXPECT_EQ(run.exit_code, 1) << command;
    EXPECT_NE(run.err.find("Error: Unable to write output file.\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\nReason: input file is output file\n"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(dir / "f"), text) << command;
  }
}

TEST(Cli, DetectPrintsOneLinePerFile) {
  TempDir dir;
  WriteBytes(dir / "a", "\xC0\xFEuolas");
  WriteBytes(dir / "b\"q", "\xEF\xBB\xBF");
  const std::string a = (dir / "a").string(), b = (dir / "b\"q").string();
  // The missing file stands between two good ones: both still get their line, the error goes to
  // standard error, and the exit code is 1.
  ProgramResult run = RunCli({"detect", a, (dir / "none").string(), b});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "4\tWindows-1257\t" + a + "\n6\tUTF-8 BOM\t" + b + "\n");
  EXPECT_EQ(run.err.rfind("Error: Unable to open input file:\n", 0), 0u);

  run = RunCli({"detect", "--scores", a, "-"}, "\xC4\x85");
  EXPECT_EQ(run.exit_code, 0);
  // --scores adds eight numbers, one for each index from 0 to 7. For "a" index 4 leads with 2
  // against 1. For the bytes C4 85 the indexes 2 and 7 have 1 each, and the lower one, 770, is
  // named.
  EXPECT_EQ(run.out,
            "4\tWindows-1257\t" + a + "\t0\t0\t0\t0\t2\t1\t0\t0\n" + "2\t770\t-\t0\t0\t1\t0\t0\t0\t0\t1\n");

  run = RunCli({"detect", "--json", b});
  // All scores are 0 and still the index is 6: the mark alone decides, without any letters. The
  // quote in the file's name must come out escaped.
  EXPECT_EQ(run.out, "{\"file\":\"" + (dir / "b\\\"q").string() +
                         "\",\"index\":6,\"short_name\":\"UTF-8 BOM\","
                         "\"item_text\":\"UTF-8 BOM (byte order mark)\","
                         "\"scores\":[0,0,0,0,0,0,0,0]}\n");
}

TEST(Cli, DetectCarefullyShowsTheVoteBeside) {
  TempDir dir;
  WriteBytes(dir / "a", "M\xFBs\xF8 namai");  // Windows-1257, which the vote takes for KBL
  WriteBytes(dir / "b", "namai");
  const std::string a = (dir / "a").string(), b = (dir / "b").string();
  ProgramResult run = RunCli({"detect", "--careful", a, b});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "4\tWindows-1257\t" + a + "\n0\tASCII\t" + b + "\n");

  // Standard input holds the same two bytes as in the test above, where the plain vote names 770.
  run = RunCli({"detect", "--careful", "--scores", a, b, "-"}, "\xC4\x85");
  EXPECT_EQ(run.exit_code, 0);
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  // Stops the test here if a line is missing, because the checks below index into the vector.
  ASSERT_EQ(lines.size(), 3u) << run.out;
  // Only the beginning and the end of this line are fixed. The second score must be negative, but
  // its size and the scores after it are left open. The three added fields are the vote's index,
  // its name, and whether it differs.
  EXPECT_EQ(lines[0].rfind("4\tWindows-1257\t" + a + "\t0\t-", 0), 0u) << lines[0];
  EXPECT_TRUE(lines[0].ends_with("\t0\t0\t3\t771/773/KBL\tdiffers")) << lines[0];
  // Nine zeros: eight scores and then the index of the vote, which is ASCII as well, hence "same".
  EXPECT_EQ(lines[1], "0\tASCII\t" + b + "\t0\t0\t0\t0\t0\t0\t0\t0\t0\tASCII\tsame");
  EXPECT_EQ(lines[2], "7\tUTF-8\t-\t0\t0\t0\t0\t0\t0\t0\t0\t2\t770\tdiffers");

  run = RunCli({"detect", "--careful", "--json", a});
  EXPECT_EQ(run.out.rfind("{\"file\":\"" + a + "\",\"index\":4,\"short_name\":\"Windows-1257\",", 0), 0u)
      << run.out;
  // The vote's own scores show why the two ways differ: indexes 3 and 4 have 2 each and the lower
  // one wins, so the vote says KBL. The letter pairs decide for 4, which the outer fields report.
  EXPECT_NE(run.out.find("\"reason\":\"letter-pairs\",\"vote\":{\"index\":3,"
                         "\"short_name\":\"771/773/KBL\",\"scores\":[0,0,0,2,2,0,0,0]},"
                         "\"differs\":true}\n"),
            std::string::npos)
      << run.out;
}

TEST(Cli, ConvertCarefully) {
  TempDir dir;
  WriteBytes(dir / "a", "M\xFBs\xF8 namai");  // Windows-1257, which the vote takes for KBL
  const std::string a = (dir / "a").string(), b = (dir / "b").string();
  ProgramResult run = RunCli({"convert", "--careful", "--to", "utf-8", a, b});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The report names Windows-1257, so the conversion uses the careful result; with KBL, the vote's
  // answer, the bytes FB and F8 would not have been read as this charset's letters.
  EXPECT_EQ(run.err.rfind(kAutodetected1257, 0), 0u) << run.err;
  EXPECT_EQ(ReadBytes(dir / "b"),
            "M\xC5\xAB"
            "s\xC5\xB3 namai");
  // The careful way is for a detected charset only.
  run = RunCli({"convert", "--careful", "--from", "kbl", "--to", "utf-8", a, b});
  // Exit code 2 marks a mistake in the command line, not a failed conversion. The message must
  // name the option that does not fit.
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_NE(run.err.find("--careful"), std::string::npos) << run.err;
}

TEST(Cli, ListsCharsetsAndTellsItsVersion) {
  ProgramResult run = RunCli({"charsets"});
  EXPECT_EQ(run.exit_code, 0);
  // One line for each charset, numbered from 0, which matches the eight scores that detect prints.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 8);
  EXPECT_EQ(run.out.rfind("0\tASCII\tASCII\n", 0), 0u);
  EXPECT_NE(run.out.find("\n5\tISO-8859-4\tLatin-4 / ISO-8859-4 ; Latin-6 / ISO-8859-10\n"),
            std::string::npos);

  run = RunCli({"--version"});
  EXPECT_EQ(run.exit_code, 0);
  // The expected name comes from the engine linked into this test, so the test and the program
  // must choose the same kernel on this machine and in this environment.
  EXPECT_EQ(
      run.out.rfind(
          "trelvane-cli " TRELVANE_VERSION "\nengine kernel: " + std::string(ActiveKernelName()) + " (", 0),
      0u)
      << run.out;

  // A kernel that is unknown, or beyond this CPU, is named; the best one is used.
  run = testing::RunProgram({"/usr/bin/env", "TRELVANE_KERNEL=avx9000", TRELVANE_CLI_PATH, "--version"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err.rfind("trelvane-cli: warning: TRELVANE_KERNEL=\"avx9000\" is no kernel", 0), 0u)
      << run.err;
  // The first available name is the one expected after a bad choice, so the order of that list
  // matters here. The bad value brings a warning and not a failure, as the exit code 0 above
  // shows.
  EXPECT_NE(run.out.find("engine kernel: " + std::string(AvailableKernelNames().front())), std::string::npos);

  run = RunCli({"convert", "--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("Examples:"), std::string::npos);
}

// The letters and ASCII, through the system's iconv as an independent
// oracle, both ways for every single-byte charset it knows.
TEST(Cli, AgreesWithIconvOnTheLetters) {
  if (!fs::exists("/usr/bin/iconv")) GTEST_SKIP() << "no iconv";
  // The dash is an ASCII hyphen on purpose: the default conversion writes U+2013 as "-", and then
  // the text could not come back unchanged. The same holds for other characters beyond the
  // letters, which it drops.
  const std::string utf8 = "Ąžuolas, Čiurlionis, Ėglė; ĮŠŲŪŽ ąčęėįšųūž - Kęstutis ir Šiauliai. \n";
  TempDir dir;
  WriteBytes(dir / "utf8", utf8);
  for (const auto& [ours, theirs] :
       {std::pair{"775", "CP775"}, std::pair{"1257", "WINDOWS-1257"}, std::pair{"iso-8859-13", "ISO8859-13"},
        std::pair{"iso-8859-4", "ISO8859-4"}}) {
    const ProgramResult reference =
        testing::RunProgram({"/usr/bin/iconv", "-f", "UTF-8", "-t", theirs, (dir / "utf8").string()});
    ASSERT_EQ(reference.exit_code, 0) << theirs;
    const ProgramResult encoded =
        RunCli({"convert", "-q", "--from", "utf-8", "--to", ours, (dir / "utf8").string(), "-"});
    EXPECT_EQ(encoded.out, reference.out) << ours;

    // The decoder is given iconv's bytes and not the program's own, so a mistake made alike in
    // both directions cannot cancel itself out.
    WriteBytes(dir / "single", reference.out);
    const ProgramResult decoded =
        RunCli({"convert", "-q", "--from", ours, "--to", "utf-8", (dir / "single").string(), "-"});
    EXPECT_EQ(decoded.out, utf8) << ours;
    // iconv's own names for the charsets work as well; OUTPUT defaults to standard output.
    const ProgramResult spelled =
        RunCli({"convert", "-q", "--from", theirs, "--to", "UTF8", (dir / "single").string()});
    EXPECT_EQ(spelled.out, utf8) << theirs;
  }
}

// --all-characters keeps what iconv keeps, both ways, for text far beyond
// the letters.
TEST(Cli, AllCharactersKeepsWhatIconvKeeps) {
  if (!fs::exists("/usr/bin/iconv")) GTEST_SKIP() << "no iconv";
  // Beyond the letters Ą and ž this has quotation marks, a dash, the euro sign, an é and a degree
  // sign. All of them exist in Windows-1257, so a full round trip is possible.
  const std::string utf8 =
      "\xE2\x80\x9ELabas\xE2\x80\x9C \xE2\x80\x93 \xE2\x82\xAC"
      "5, caf\xC3\xA9; "
      "\xC4\x84\xC5\xBEuolas 10\xC2\xB0"
      "C\n";
  TempDir dir;
  WriteBytes(dir / "utf8", utf8);
  const ProgramResult reference =
      testing::RunProgram({"/usr/bin/iconv", "-f", "UTF-8", "-t", "CP1257", (dir / "utf8").string()});
  ASSERT_EQ(reference.exit_code, 0);
  const ProgramResult encoded = RunCli(
      {"convert", "-q", "--all-characters", "--from", "utf-8", "--to", "1257", (dir / "utf8").string()});
  EXPECT_EQ(encoded.exit_code, 0);
  EXPECT_EQ(encoded.out, reference.out);
  WriteBytes(dir / "1257", reference.out);
  const ProgramResult decoded = RunCli(
      {"convert", "-a", "--from", "1257", "--to", "utf-8", (dir / "1257").string(), (dir / "back").string()});
  EXPECT_EQ(decoded.exit_code, 0);
  // Only Ą and ž count as replaced letters, though seven characters change their bytes. There is
  // no line about characters left out, so nothing was lost.
  EXPECT_EQ(decoded.err, "Conversion completed.\nNumber of replaced letters: 2\n");
  EXPECT_EQ(ReadBytes(dir / "back"), utf8);
}

// With --all-characters the name of a combined charset chooses its code
// page, so 772 to 775 converts; without it they are one charset and copied.
TEST(Cli, AllCharactersNamesChooseTheCodePage) {
  TempDir dir;
  WriteBytes(dir / "in", "\x80\xB5");  // 772: Cyrillic A, then Ą; 775: Ć, then Ą
  const std::string in = (dir / "in").string();
  struct Case {
    std::vector<std::string> options;
    std::string output;
  };
  // Byte 80 tells the two code pages apart, and B5 is Ą in both. The index "1" reads as 775. From
  // 772 to 775 the Cyrillic letter has no place and becomes "?", still with exit code 0 because
  // --strict is not given. The last case leaves out -a and gets its bytes back as they were.
  const Case cases[] = {
      {{"-a", "--from", "772", "--to", "utf-8"}, "\xD0\x90\xC4\x84"},
      {{"-a", "--from", "cp775", "--to", "utf-8"}, "\xC4\x86\xC4\x84"},
      {{"-a", "--from", "1", "--to", "utf-8"}, "\xC4\x86\xC4\x84"},
      {{"-a", "--from", "772", "--to", "775"}, "?\xB5"},
      {{"--from", "772", "--to", "775"}, "\x80\xB5"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"convert", "-q"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(in);
    const ProgramResult run = RunCli(arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.output) << c.options[2];
  }
  const ProgramResult copied =
      RunCli({"convert", "--from", "772", "--to", "775", in, (dir / "out").string()});
  EXPECT_EQ(copied.err, kSame + "The input was copied unchanged.\n");
}

// Interrupted while writing: the half-written output beside the target goes.
TEST(Cli, InterruptedConversionLeavesNoTemporaryFile) {
  // The FIFO has a directory of its own, so whatever appears in "dir" was made by the program.
  TempDir dir, pipes;
  const fs::path fifo = pipes / "feed";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  testing::Launch launch =
      testing::CliLaunch({"convert", "-q", "--from", "1257", "--to", "utf-8", "-", (dir / "out").string()});
  launch.standard_input_path = fifo;
  testing::Started program(launch);
  const int feed = open(fifo.c_str(), O_WRONLY);  // once the program's standard input is open
  ASSERT_GE(feed, 0);
  const std::string block(1 << 20, '\xE0');
  // The block is far larger than a pipe usually holds, so the write returns only after the program
  // has read most of it.
  ASSERT_EQ(write(feed, block.data(), block.size()), static_cast<ssize_t>(block.size()));
  // Standard input stays open: the program waits for more with its output begun.
  testing::WaitUntil([&] { return !DirectoryEntries(dir.path()).empty(); });
  ASSERT_EQ(DirectoryEntries(dir.path()).size(), 1u);
  program.Signal(SIGINT);
  const ProgramResult run = program.Wait();
  // Closed only after the program has ended. Closing it earlier would mean end of input, and the
  // conversion could finish before the signal took effect.
  close(feed);
  // The program must end by the signal itself, not by an ordinary exit, so that the caller can see
  // it was interrupted, and yet the temporary file must be gone.
  EXPECT_EQ(run.signal, SIGINT);
  EXPECT_TRUE(DirectoryEntries(dir.path()).empty());
}

// A new output has the input's bits less the umask from its creation on:
// looked at while a FIFO keeps the conversion waiting with its output begun.
// Standard input is no file and gives the default bits.
TEST(Cli, NewOutputHasTheInputsBitsWhileWritten) {
  if (!testing::kOutputsTakeTheInputsBits) GTEST_SKIP() << "the back end leaves the bits to the system";
  // Set before the program starts, since a child process inherits the umask. The value is chosen
  // so that the two sources differ: 0600 less 027 stays 0600, while the default 0666 less 027 is
  // 0640.
  const testing::ScopedUmask mask(027);
  TempDir dir;
  const fs::path fifo = dir / "in";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const testing::Launch launch = testing::CliLaunch(
      {"convert", "-q", "--from", "1257", "--to", "utf-8", fifo.string(), (dir / "out").string()});
  testing::Started program(launch);
  const int feed = open(fifo.c_str(), O_WRONLY);  // once the program reads
  ASSERT_GE(feed, 0);
  const std::string block(1 << 20, '\xE0');
  ASSERT_EQ(write(feed, block.data(), block.size()), static_cast<ssize_t>(block.size()));
  // The directory already holds the FIFO, so a second entry means that the output has been begun.
  // Its name is not known in advance, and the test takes whichever entry is not "in".
  testing::WaitUntil([&] { return DirectoryEntries(dir.path()).size() >= 2; });
  const std::vector<std::string> entries = DirectoryEntries(dir.path());
  ASSERT_EQ(entries.size(), 2u);
  const std::string temporary = entries[0] == "in" ? entries[1] : entries[0];
  // Looked at before the output is complete: correcting the bits only at the end would leave a
  // time in which others could read the text. The default bits would show here as 0640.
  EXPECT_EQ(testing::PermissionBits(dir / temporary), 0600u);
  close(feed);
  const ProgramResult run = program.Wait();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Each E0 byte is ą and takes two bytes in UTF-8, so 1 MiB of input becomes 2 MiB. Closing the
  // FIFO was the end of input that let the program finish.
  EXPECT_EQ(fs::file_size(dir / "out"), 2u << 20);
  EXPECT_EQ(testing::PermissionBits(dir / "out"), 0600u);

  EXPECT_EQ(
      RunCli({"convert", "--from", "1257", "--to", "utf-8", "-", (dir / "piped").string()}, "\xE0").exit_code,
      0);
  EXPECT_EQ(testing::PermissionBits(dir / "piped"), 0640u);
}

}  // namespace
}  // namespace trelvane
