/*
 * Runs ConvertFile and DetectFile on real files in scratch directories and compares the outcome
 * with literal bytes or with the in-memory functions. A typical test writes an input, converts it,
 * then checks the result's fields, the output's bytes and often the directory listing, where a
 * temporary file left behind would show. Equal input and output charsets take a copying path with
 * its own error codes, so many tests run once into UTF-8 and once into Windows-1257. The progress
 * callback serves as a window into a running conversion. Where another user or a file size limit
 * is needed, the conversion runs in a forked child that hands back just its exit code.
 */
#include "trelvane/file_convert.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <fstream>
#include <random>

#include "support/conversions.h"
#include "support/files.h"
#include "support/processes.h"

namespace trelvane {
namespace {

namespace fs = std::filesystem;
using testing::DirectoryEntries;
using testing::InMemory;
using testing::PermissionBits;
using testing::ReadBytes;
#ifndef _WIN32
using testing::RunInChild;
#endif
using testing::TempDir;
using testing::WriteBytes;

// Converts `bytes` through two named files in a directory of its own and returns what the output
// holds. A failure is recorded without ending the test, so the caller's comparisons still run.
// `result_out` may be null when the result's fields don't matter.
std::string Convert(const std::string& bytes, CharsetIndex from, CharsetIndex to,
                    ConvertFileResult* result_out = nullptr) {
  TempDir dir;
  WriteBytes(dir / "in", bytes);
  const ConvertFileResult result = ConvertFile(dir / "in", dir / "out", from, to);
  EXPECT_TRUE(result.ok()) << result.system_error.message();
  if (result_out) *result_out = result;
  return ReadBytes(dir / "out");
}

// One conversion with declared charsets, the bytes it must write and the path it must take.
// `count` is the number the library reports, which need not equal the letters in the input:
// Encode775Bom has two letters and expects 4.
struct PathCase {
  const char* name;
  std::string input;
  CharsetIndex from, to;
  std::string expected;
  std::int64_t count;
  ConversionPath path;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// place of its raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class FilePaths : public ::testing::TestWithParam<PathCase> {};

// The charset is declared in these cases, so the result must repeat it and must not claim a
// detection.
TEST_P(FilePaths, WritesTheConvertedBytesAndCount) {
  const PathCase& c = GetParam();
  ConvertFileResult result;
  EXPECT_EQ(Convert(c.input, c.from, c.to, &result), c.expected);
  EXPECT_EQ(result.replaced_letter_count, c.count);
  EXPECT_EQ(result.path, c.path);
  EXPECT_EQ(result.input_charset, c.from);
  EXPECT_FALSE(result.detected);
}

// Recode keeps the NUL byte, and its strings carry an explicit length because a plain literal
// would end at that byte. In Decode the dash becomes '-' without being counted: three letters,
// count 3. The BomStrip and BomAdd rows cover input with and without a mark: a missing mark is no
// error, and one already there is not doubled. The mark and "ab" are separate literals since a and
// b would be read as further hex digits.
INSTANTIATE_TEST_SUITE_P(
    EveryPath, FilePaths,
    ::testing::Values(PathCase{"Encode1257", "\xD0iauli\xF8", kWindows1257, kUtf8, "\xC5\xA0iauli\xC5\xB3", 2,
                               ConversionPath::kEncode},
                      PathCase{"Encode775Bom", "\xBEiauli\xD6", kCp775, kUtf8Bom,
                               "\xEF\xBB\xBF\xC5\xA0iauli\xC5\xB3", 4, ConversionPath::kEncode},
                      PathCase{"Recode", std::string("a\0\xC4", 3), kWindows1257, kCp775,
                               std::string("a\0\xC4", 3), 0, ConversionPath::kRecode},
                      PathCase{"Decode", "\xC5\xA0iauli\xC5\xB3 \xE2\x80\x93 \xC5\xBE", kUtf8, kWindows1257,
                               "\xD0iauli\xF8 - \xFE", 3, ConversionPath::kDecode},
                      PathCase{"BomStrip",
                               "\xEF\xBB\xBF"
                               "ab",
                               kUtf8Bom, kUtf8, "ab", 0, ConversionPath::kBomStrip},
                      PathCase{"BomStripWithoutMark", "ab", kUtf8Bom, kUtf8, "ab", 0,
                               ConversionPath::kBomStrip},
                      PathCase{"DecodeBomDeclaredWithoutMark", "\xC4\x84\xC5\xBEuolas", kUtf8Bom,
                               kWindows1257, "\xC0\xFEuolas", 2, ConversionPath::kDecode},
                      PathCase{"BomAdd",
                               "\xEF\xBB\xBF"
                               "ab",
                               kUtf8, kUtf8Bom,
                               "\xEF\xBB\xBF"
                               "ab",
                               0, ConversionPath::kBomAdd}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertFile, AutodetectionReportsTheCharsetAndItsScores) {
  ConvertFileResult result;
  EXPECT_EQ(Convert("\xC0\xFEuolas", kAutodetect, kUtf8, &result), "\xC4\x84\xC5\xBEuolas");
  EXPECT_TRUE(result.detected);
  EXPECT_EQ(result.input_charset, kWindows1257);
  // Pins the whole score table, not just the winner, so a change in how runners-up are counted
  // shows as well.
  EXPECT_EQ(result.scores, (CharsetScores{0, 0, 0, 0, 2, 1, 0, 0}));
}

// Detection has nothing to read and still gives an answer, ASCII, with `detected` set. The output
// is then the three bytes of the mark alone.
TEST(ConvertFile, EmptyInputIsAsciiAndGetsOnlyTheByteOrderMark) {
  ConvertFileResult result;
  EXPECT_EQ(Convert("", kAutodetect, kUtf8Bom, &result), "\xEF\xBB\xBF");
  EXPECT_EQ(result.input_charset, kAscii);
  EXPECT_TRUE(result.detected);
}

// Detection answers Windows-1257, which is also the output charset, so the conversion turns into a
// copy. The copy makes missing folders, which a real conversion refuses to do (see
// OutputInMissingFolderFailsWithoutCreatingIt).
TEST(ConvertFile, DetectedOutputCharsetCopiesTheFileUnchanged) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX: sets a time with utimensat and reads st_mtim and the permission bits";
#else
  TempDir dir;
  const std::string bytes = "\xC0\xFEuolas";
  WriteBytes(dir / "in", bytes);
  fs::permissions(dir / "in", fs::perms(0600));
  // The access time is left as it is; the modification time gets an old value with nanoseconds, so
  // that a copy made with whole seconds would fail the check below.
  const timespec old_times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 123'456'789}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "in").c_str(), old_times, 0), 0);

  const ConvertFileResult result =
      ConvertFile(dir / "in", dir / "new" / "sub" / "out", kAutodetect, kWindows1257);
  ASSERT_TRUE(result.ok()) << result.system_error.message();
  EXPECT_EQ(result.path, ConversionPath::kNone);
  EXPECT_EQ(result.input_charset, kWindows1257);
  EXPECT_EQ(result.replaced_letter_count, 0);
  // The missing folders are made, the bytes, time and privacy kept.
  const fs::path out = dir / "new" / "sub" / "out";
  EXPECT_EQ(ReadBytes(out), bytes);
  // Checked just where the back end passes the input's permission bits on to the output.
  if (testing::kOutputsTakeTheInputsBits) {
    EXPECT_EQ(PermissionBits(out), 0600u);
  }
  struct stat info {};
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1'000'000'000);
  EXPECT_EQ(info.st_mtim.tv_nsec, 123'456'789);
#endif
}

TEST(ConvertFile, SameCharsetOntoItselfLeavesTheFileAlone) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX: compares inode numbers through a symbolic link";
#else
  TempDir dir;
  WriteBytes(dir / "in", "abc");
  const timespec old_times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, (dir / "in").c_str(), old_times, 0), 0);
  // Names the same file a second way: comparing path strings would not notice that input and
  // output are one file.
  fs::create_symlink("in", dir / "link");
  struct stat before {};
  ASSERT_EQ(stat((dir / "in").c_str(), &before), 0);

  for (const char* name : {"in", "link"}) {
    const ConvertFileResult result = ConvertFile(dir / "in", dir / name, kUtf8, kUtf8);
    EXPECT_TRUE(result.ok()) << name;
    // `left_alone` tells a conversion onto itself, with nothing written, from an ordinary copy;
    // the last check of this test shows it false for a copy under another name.
    EXPECT_TRUE(result.left_alone) << name;
  }
  EXPECT_EQ(ReadBytes(dir / "in"), "abc");
  struct stat info {};
  ASSERT_EQ(stat((dir / "in").c_str(), &info), 0);
  EXPECT_EQ(info.st_ino, before.st_ino);  // not even replaced by a copy of itself
  EXPECT_EQ(info.st_mtim.tv_sec, 1'000'000'000);
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"in", "link"}));
  EXPECT_FALSE(ConvertFile(dir / "in", dir / "copy", kUtf8, kUtf8).left_alone);
#endif
}

// Input and output are the same path, so the old bytes must be read to the end before the new ones
// take the name. The listing shows that no temporary file stays beside it.
TEST(ConvertFile, ConvertsInPlace) {
  TempDir dir;
  WriteBytes(dir / "text", "\xD0iauli\xF8");
  const ConvertFileResult result = ConvertFile(dir / "text", dir / "text", kAutodetect, kUtf8);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(ReadBytes(dir / "text"), "\xC5\xA0iauli\xC5\xB3");
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"text"});
}

// Blocks of the file layer must not change a byte: large inputs with letters,
// dashes and byte order marks everywhere, against the in-memory conversion.
TEST(ConvertFile, LargeInputsGiveTheInMemoryResultOnEveryPath) {
  // A fixed seed: the same bytes on every run, so that a failure can be repeated.
  std::mt19937 random(7);
  // Whole letters, a dash and a byte order mark stand beside single bytes that can begin a letter.
  // Joined at random they give valid, cut and misplaced sequences, some of them across block
  // edges.
  const std::string pieces[] = {"\xC5\xA0", "\xE2\x80\x93", "\xEF\xBB\xBF",       "\xD0", "\xF8",
                                "\xBE",     "abc ",         std::string(1, '\0'), "\xC4"};
  // Kept across both sizes: the second turn lengthens the first turn's text. Since the longest
  // piece has four bytes, the text ends 7 to 10 bytes past a whole mebibyte, never on a block
  // edge.
  std::string bytes;
  // Below and above the size from which the output is written on a thread of its own.
  for (const std::size_t size : {(std::size_t{3} << 20) + 7, (std::size_t{9} << 20) + 7}) {
    while (bytes.size() < size) bytes += pieces[random() % std::size(pieces)];
    TempDir dir;
    WriteBytes(dir / "in", bytes);
    for (const auto& [from, to] : std::vector<std::pair<CharsetIndex, CharsetIndex>>{{kUtf8, kCp775},
                                                                                     {kUtf8Bom, kAscii},
                                                                                     {kWindows1257, kUtf8Bom},
                                                                                     {kCp775, kUtf8},
                                                                                     {kKbl, kIso8859_4},
                                                                                     {kUtf8Bom, kUtf8},
                                                                                     {kUtf8, kUtf8Bom}}) {
      const ConvertFileResult result = ConvertFile(dir / "in", dir / "out", from, to);
      ASSERT_TRUE(result.ok());
      // Compared inside EXPECT_TRUE, because EXPECT_EQ would print megabytes of text on a failure.
      EXPECT_TRUE(ReadBytes(dir / "out") == InMemory(bytes, from, to)) << from << " to " << to;
    }
    ByteHistogram histogram;
    CharsetScores scores;
    // The in-memory vote over the whole text is the yardstick for DetectFile, which reads the same
    // bytes from the file.
    const CharsetIndex expected =
        DetectCharset({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, histogram, scores);
    const DetectFileResult detected = DetectFile(FileEndpoint::Named(dir / "in"));
    EXPECT_EQ(detected.charset, expected);
    EXPECT_EQ(detected.scores, scores);
  }
}

// The real Lithuanian text, in UTF-8.
std::string SampleText() {
  // Opened in binary mode so that no line ending is translated. The path comes from the build as a
  // macro; a file that can't be opened fails the running test by name.
  std::ifstream file(TRELVANE_SAMPLE_TEXT, std::ios::binary);
  EXPECT_TRUE(file) << TRELVANE_SAMPLE_TEXT;
  return {std::istreambuf_iterator<char>(file), {}};
}

// `text` repeated up to at least `size` bytes.
std::string Repeated(const std::string& text, std::size_t size) {
  // `text` must not be empty: the loop ends because each turn adds bytes. The result stops after a
  // whole copy, so it never cuts a letter and may be longer than `size`.
  std::string bytes;
  while (bytes.size() < size) bytes += text;
  return bytes;
}

// The size the tests take for the first block read; inputs are built around it to put a change of
// charset before or after that edge.
constexpr std::size_t kMebibyte = std::size_t{1} << 20;

// The charset the simple vote gives for bytes in memory. The histogram and the scores are required
// by DetectCharset and dropped here.
CharsetIndex Vote(const std::string& bytes) {
  ByteHistogram histogram;
  CharsetScores scores;
  return DetectCharset({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, histogram,
                       scores);
}

// Windows-1257 prose for a mebibyte, then UTF-8 prose that outvotes it: the
// first block read and the whole file give different charsets.
std::string Utf8After1257() {
  // The first part is at least five bytes longer than a mebibyte, so the first block holds nothing
  // but Windows-1257. Four times as much UTF-8 follows to turn the vote.
  const std::string sample = SampleText();
  return Repeated(InMemory(sample, kUtf8, kWindows1257), kMebibyte + 5) + Repeated(sample, 4 * kMebibyte);
}

// Progress counts bytes read over all passes, so a second pass doubles the total: the third input
// must end at twice its size, while the first two end at their size.
TEST(ConvertFile, ReportsProgressUpToTheTotal) {
  TempDir dir;
  struct Case {
    CharsetIndex from;
    std::string bytes;
    int passes;  // detection goes with the conversion, unless it answers otherwise at the end
  };
  // Two and a half mebibytes give several blocks with a partial one at the end. The pure 'a' input
  // is detected as it is converted and needs no second pass.
  for (const Case& c :
       {Case{kWindows1257, std::string(5 * kMebibyte / 2, 'a'), 1},
        Case{kAutodetect, std::string(5 * kMebibyte / 2, 'a'), 1}, Case{kAutodetect, Utf8After1257(), 2}}) {
    WriteBytes(dir / "in", c.bytes);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    ConvertFileOptions options;
    options.progress = [&](std::uint64_t done, std::uint64_t total) { calls.emplace_back(done, total); };
    // The output charset is chosen to differ from the input's, so that the file is really
    // converted rather than copied.
    ASSERT_TRUE(ConvertFile(FileEndpoint::Named(dir / "in"), FileEndpoint::Named(dir / "out"), c.from,
                            kWindows1257 == c.from ? kUtf8 : kCp775, options)
                    .ok());
    const std::uint64_t total = c.passes * c.bytes.size();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), std::make_pair(total, total));
    // `done` may stand still but never fall, not even where a second pass starts at the beginning
    // of the file.
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_LE(calls[i - 1].first, calls[i].first);
    // Each call is held to the total it came with. The total is not required to stay the same, as
    // the need for a second pass may become known late.
    for (const auto& [done, shown_total] : calls) EXPECT_LE(done, shown_total);
  }
}

// Detection is read along with the conversion, which starts with the first
// block's answer and is done again when the whole file answers otherwise.
// Either way everything must be what detecting first and then converting
// with the answer gives: the charset and scores, the bytes, the counts, and
// no file left behind; also when only counting or refusing losses.
struct DetectionCase {
  const char* name;
  // A function rather than a string: the megabytes are made when the case runs, not for every case
  // when the program registers its tests. Lambdas without captures convert to this type.
  std::string (*bytes)();
  CharsetIndex to;
  bool answer_changes;  // the first mebibyte gives another vote than the whole
};

void PrintTo(const DetectionCase& c, std::ostream* os) { *os << c.name; }

class DetectionWithConversion : public ::testing::TestWithParam<DetectionCase> {};

// Computes the charset in memory, converts with that charset declared as `given`, then lets
// ConvertFile detect for itself and demands the same result in each field. A dry run and a run
// refusing losses follow. All of it is done for the simple vote and for careful detection.
TEST_P(DetectionWithConversion, GivesWhatDetectingFirstGives) {
  const DetectionCase& c = GetParam();
  const std::string bytes = c.bytes();
  // Tests the test data: a case meant to force a second conversion would prove nothing if the
  // first mebibyte already voted like the whole.
  EXPECT_EQ(Vote(bytes.substr(0, kMebibyte)) != Vote(bytes), c.answer_changes);
  TempDir dir;
  WriteBytes(dir / "in", bytes);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (const SourceCharset mode : {SourceCharset::Vote(), SourceCharset::Careful()}) {
    SCOPED_TRACE(mode.careful() ? "careful" : "vote");
    ConvertFileResult expected;
    if (!mode.careful()) {
      ByteHistogram histogram;
      expected.input_charset = DetectCharset({data, bytes.size()}, histogram, expected.scores);
    } else {
      const CarefulDetection careful = DetectCharsetCarefully({data, bytes.size()});
      expected.input_charset = careful.charset;
      expected.scores = careful.scores;
    }
    // The yardstick for the conversion itself: the charset is declared here, so no detection can
    // disturb it.
    const ConvertFileResult given = ConvertFile(dir / "in", dir / "given", expected.input_charset, c.to);
    ASSERT_TRUE(given.ok());

    const ConvertFileResult detected = ConvertFile(dir / "in", dir / "out", mode, c.to);
    ASSERT_TRUE(detected.ok()) << detected.system_error.message();
    EXPECT_TRUE(detected.detected);
    EXPECT_EQ(detected.input_charset, expected.input_charset);
    EXPECT_EQ(detected.scores, expected.scores);
    EXPECT_EQ(detected.path, given.path);
    EXPECT_TRUE(ReadBytes(dir / "out") == ReadBytes(dir / "given"));
    EXPECT_EQ(detected.replaced_letter_count, given.replaced_letter_count);
    EXPECT_EQ(detected.losses, given.losses);
    EXPECT_EQ(detected.likely_charset, given.likely_charset);
    // A conversion begun with the wrong charset and started again must not leave its first
    // temporary file here.
    EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"given", "in", "out"}));

    // Counting must give the same losses although nothing is written. In the first round a stray
    // "none" would also show in the second round's listing.
    ConvertFileOptions dry_run;
    dry_run.dry_run = true;
    const ConvertFileResult counted =
        ConvertFile(FileEndpoint::Named(dir / "in"), FileEndpoint::Named(dir / "none"), mode, c.to, dry_run);
    ASSERT_TRUE(counted.ok());
    EXPECT_EQ(counted.input_charset, expected.input_charset);
    EXPECT_EQ(counted.scores, expected.scores);
    EXPECT_EQ(counted.losses, given.losses);
    EXPECT_EQ(counted.likely_charset, given.likely_charset);

    ConvertFileOptions strict;
    strict.refuse_losses = true;
    // Removed first, so that the file's existence afterwards tells whether the strict run wrote
    // it.
    fs::remove(dir / "out");
    const ConvertFileResult refused =
        ConvertFile(FileEndpoint::Named(dir / "in"), FileEndpoint::Named(dir / "out"), mode, c.to, strict);
    // Refusal must depend on the whole file's charset: losses met under the first block's
    // provisional answer must not count if that answer is dropped.
    EXPECT_EQ(refused.error, given.lossy() ? FileError::kRefused : FileError::kNone);
    EXPECT_EQ(fs::exists(dir / "out"), !given.lossy());
    if (!given.lossy()) {
      EXPECT_TRUE(ReadBytes(dir / "out") == ReadBytes(dir / "given"));
    }
    // Leaves just the input for the next detection mode, whose listing expects exactly three
    // names.
    fs::remove(dir / "out");
    fs::remove(dir / "given");
  }
}

// Rows marked true start in one charset and end in another. Utf8After1257IntoUtf8 begins as a
// conversion and must end as a plain copy, because the final answer equals the output charset;
// 1257AfterUtf8IntoUtf8 goes the other way, from copy to conversion. SmallerThanABlock has its
// whole content in the first block, so its answer can't change.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DetectionWithConversion,
    ::testing::Values(DetectionCase{"Windows1257Prose",
                                    [] {
                                      return Repeated(InMemory(SampleText(), kUtf8, kWindows1257),
                                                      3 * kMebibyte);
                                    },
                                    kUtf8, false},
                      DetectionCase{"SmallerThanABlock", [] { return InMemory(SampleText(), kUtf8, kCp775); },
                                    kUtf8Bom, false},
                      DetectionCase{"Utf8After1257", Utf8After1257, kWindows1257, true},
                      DetectionCase{"Utf8After1257IntoUtf8", Utf8After1257, kUtf8, true},
                      DetectionCase{"770AfterAsciiIntoUtf8",
                                    [] {
                                      // The first block is pure ASCII and says nothing about the
                                      // code page; the letters start three bytes after it.
                                      return std::string(kMebibyte + 3, 'a') +
                                             Repeated(InMemory(SampleText(), kUtf8, kCp770), kMebibyte);
                                    },
                                    kUtf8, true},
                      DetectionCase{"1257AfterUtf8IntoUtf8",
                                    [] {
                                      // Well over a mebibyte of Windows-1257 is needed here to
                                      // outvote the UTF-8 at the start.
                                      const std::string sample = SampleText();
                                      return Repeated(sample, kMebibyte) +
                                             Repeated(InMemory(sample, kUtf8, kWindows1257), 4 * kMebibyte);
                                    },
                                    kUtf8, true},
                      DetectionCase{"RandomPieces",
                                    [] {
                                      // Another fixed seed, for the same reason as above: whether
                                      // the vote changes after the first mebibyte depends on the
                                      // bytes, and this row states that it does not.
                                      std::mt19937 random(11);
                                      const std::string pieces[] = {
                                          "\xC5\xA0", "\xE2\x80\x93", "\xD0", "\xF8", "\xBE", "abc ", "\xC4"};
                                      std::string bytes;
                                      while (bytes.size() < 3 * kMebibyte)
                                        bytes += pieces[random() % std::size(pieces)];
                                      return bytes;
                                    },
                                    kUtf8, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing name, a folder and an empty path are reported alike, by ConvertFile and by DetectFile,
// and no output appears for them.
TEST(ConvertFile, MissingInputOrDirectoryTouchesNothing) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  for (const fs::path& input : {dir / "absent", dir / "folder", fs::path()}) {
    const ConvertFileResult result = ConvertFile(input, dir / "out", kAutodetect, kUtf8);
    EXPECT_EQ(result.error, FileError::kInputMissing) << input;
    EXPECT_EQ(result.replaced_letter_count, 0);
    const DetectFileResult detected = DetectFile(FileEndpoint::Named(input));
    EXPECT_EQ(detected.error, FileError::kInputMissing);
  }
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"folder"});
}

// The part before the NUL names a real file; the whole name names none.
TEST(ConvertFile, ANameWithANulNamesNoFile) {
  TempDir dir;
  WriteBytes(dir / "in", "\xE0");
  // Built from native strings because those are wide on Windows. The += adds no separator, so the
  // name is "in", a NUL and "x"; handed on as a C string it would end at the NUL and name the real
  // file.
  fs::path cut_input = (dir / "in").native();
  cut_input += fs::path::string_type(1, fs::path::value_type{}) + fs::path("x").native();
  fs::path cut_output = (dir / "out").native();
  cut_output += fs::path::string_type(1, fs::path::value_type{}) + fs::path("x").native();
  const ConvertFileResult input = ConvertFile(cut_input, dir / "out", kWindows1257, kUtf8);
  EXPECT_EQ(input.error, FileError::kInputMissing);
  // Once converting and once copying: both must refuse the cut output name with the same error,
  // and neither may create "out".
  for (const CharsetIndex to : {kUtf8, kWindows1257}) {
    const ConvertFileResult output = ConvertFile(dir / "in", cut_output, kWindows1257, to);
    EXPECT_EQ(output.error, FileError::kOutputNotWritable) << to;
  }
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"in"});
  EXPECT_EQ(ReadBytes(dir / "in"), "\xE0");
}

// With regular_files_only nothing but a regular file is opened: a pipe at
// either name would stall the caller. Without, a folder fails as it is written.
TEST(ConvertFile, RegularFilesOnlyRefusesEverythingElseUnopened) {
  TempDir dir;
  WriteBytes(dir / "in", "\xE0");
  fs::create_directory(dir / "folder");
  ConvertFileOptions options;
  // Asks for the type check that comes before any opening; the default, tested elsewhere here,
  // writes into pipes.
  options.regular_files_only = true;
  struct Case {
    fs::path input, output;
    FileError error;
    // An empty code means that the reason is not compared.
    std::error_code reason;
  };
  std::vector<Case> cases = {
      {dir / "in", dir / "folder", FileError::kOutputNotRegularFile,
       make_error_code(std::errc::is_a_directory)},
      {dir / "folder", dir / "out", FileError::kInputMissing, {}},
  };
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // The link itself is no pipe but leads to one: the check has to follow it, or the conversion
  // would wait for a reader.
  fs::create_symlink(dir / "pipe", dir / "link");
  cases.push_back({dir / "pipe", dir / "out", FileError::kInputUnreadable, {}});
  cases.push_back({dir / "in", dir / "link", FileError::kOutputNotRegularFile,
                   make_error_code(std::errc::not_supported)});
  cases.push_back(
      {dir / "in", "/dev/null", FileError::kOutputNotRegularFile, make_error_code(std::errc::not_supported)});
#endif
  for (const Case& c : cases) {
    // Converted and copied: the check must come before the two paths part.
    for (const CharsetIndex to : {kUtf8, kWindows1257}) {
      const ConvertFileResult result = ConvertFile(c.input, c.output, kWindows1257, to, options);
      EXPECT_EQ(result.error, c.error) << c.input << " -> " << c.output << ", " << to;
      if (c.reason) {
        EXPECT_EQ(result.system_error, c.reason) << c.output;
      }
    }
  }
  EXPECT_FALSE(fs::exists(dir / "out"));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  // A regular output, also one still missing, is written as usual.
  EXPECT_TRUE(ConvertFile(dir / "in", dir / "out", kWindows1257, kUtf8, options).ok());
  EXPECT_EQ(ReadBytes(dir / "out"), "\xC4\x85");
#ifndef _WIN32
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
#endif
}

TEST(ConvertFile, UnknownCharsetTouchesNothing) {
  TempDir dir;
  WriteBytes(dir / "in", "a");
  // 9 lies outside the charset numbers, and kAutodetect makes sense for an input alone. Both are
  // refused before an output is created.
  EXPECT_EQ(ConvertFile(dir / "in", dir / "out", 9, kUtf8).error, FileError::kInvalidCharset);
  EXPECT_EQ(ConvertFile(dir / "in", dir / "out", kAscii, kAutodetect).error, FileError::kInvalidCharset);
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"in"});
}

TEST(ConvertFile, CarefulAutodetectDetectsCarefully) {
  TempDir dir;
  WriteBytes(dir / "in", "M\xFBs\xF8 namai");  // Windows-1257, which the vote takes for KBL
  const ConvertFileResult careful = ConvertFile(dir / "in", dir / "out", SourceCharset::Careful(), kUtf8);
  EXPECT_TRUE(careful.ok());
  EXPECT_TRUE(careful.detected);
  EXPECT_EQ(careful.input_charset, kWindows1257);
  EXPECT_EQ(ReadBytes(dir / "out"),
            "M\xC5\xAB"
            "s\xC5\xB3 namai");
  // After a detection source() names the charset found; when nothing could be read, as below, it
  // falls back to the detection that was asked for.
  EXPECT_EQ(careful.source(), SourceCharset(kWindows1257));
  // The same bytes under the simple vote give another charset, which shows that the careful answer
  // above was not the vote's.
  EXPECT_EQ(ConvertFile(dir / "in", dir / "out", kAutodetect, kUtf8).input_charset, kKbl);
  // Nothing read: the result still says which detection was asked for.
  const ConvertFileResult missing = ConvertFile(dir / "none", dir / "out", SourceCharset::Careful(), kUtf8);
  EXPECT_EQ(missing.error, FileError::kInputMissing);
  EXPECT_FALSE(missing.detected);
  EXPECT_EQ(missing.source(), SourceCharset::Careful());
  EXPECT_EQ(ConvertFile(dir / "none", dir / "out", kAutodetect, kUtf8).source(), SourceCharset::Vote());
}

TEST(ConvertFile, UnreadableInputIsReportedAsSuch) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX: needs a forked child running as another user";
#else
  TempDir dir;
  WriteBytes(dir / "in", "abc");
  fs::permissions(dir / "in", fs::perms::none);
  // The child gives its error code back as its exit code. A crash would come back as 128 plus the
  // signal, so it can't pass for the expected error. Run as root, the tests need the unprivileged
  // user, since root may read the file whatever its bits say.
  const int error = RunInChild(
      [&] { return static_cast<int>(ConvertFile(dir / "in", dir / "out", kAutodetect, kUtf8).error); },
      testing::Unprivileged());
  EXPECT_EQ(error, static_cast<int>(FileError::kInputUnreadable));
  EXPECT_FALSE(fs::exists(dir / "out"));
#endif
}

// Unlike the copy of equal charsets, a conversion does not make missing folders.
TEST(ConvertFile, OutputInMissingFolderFailsWithoutCreatingIt) {
  TempDir dir;
  WriteBytes(dir / "in", "\xE0");
  const ConvertFileResult result = ConvertFile(dir / "in", dir / "no" / "out", kWindows1257, kUtf8);
  EXPECT_EQ(result.error, FileError::kOutputNotWritable);
  EXPECT_EQ(result.system_error, std::errc::no_such_file_or_directory);
  EXPECT_FALSE(fs::exists(dir / "no"));
}

TEST(ConvertFile, OutputThatIsAFolderIsNotWritable) {
  TempDir dir;
  WriteBytes(dir / "in", "a");
  fs::create_directory(dir / "folder");
  // Converting and copying report the same obstacle under different codes: kOutputNotWritable for
  // the first, kCopyFailed for the second. The read-only and locked-folder tests below rely on the
  // same pair.
  EXPECT_EQ(ConvertFile(dir / "in", dir / "folder", kAscii, kUtf8).error, FileError::kOutputNotWritable);
  EXPECT_EQ(ConvertFile(dir / "in", dir / "folder", kAscii, kAscii).error, FileError::kCopyFailed);
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// The superuser could replace it; the permission bits say no to everybody.
TEST(ConvertFile, ReadOnlyOutputIsRefusedAndKept) {
  TempDir dir;
  WriteBytes(dir / "in", "\xE0");
  WriteBytes(dir / "out", "old");
  fs::permissions(dir / "out", fs::perms(0444));
  EXPECT_EQ(ConvertFile(dir / "in", dir / "out", kUtf8, kWindows1257).error, FileError::kOutputNotWritable);
  EXPECT_EQ(ConvertFile(dir / "in", dir / "out", kUtf8, kUtf8).error, FileError::kCopyFailed);
  EXPECT_EQ(ReadBytes(dir / "out"), "old");
  // A refused write must not have loosened the bits on its way.
  EXPECT_EQ(PermissionBits(dir / "out"), 0444u);
  EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"in", "out"}));
}

TEST(ConvertFile, OutputInUnwritableFolderFails) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX: needs a forked child running as another user";
#else
  TempDir dir;
  WriteBytes(dir / "in", "\xE0");
  fs::create_directory(dir / "locked");
  WriteBytes(dir / "locked" / "out", "old");
  // The folder may be entered and read but not changed. The new content is written to a temporary
  // file beside the target and then renamed, and both steps need write permission on the folder.
  fs::permissions(dir / "locked", fs::perms(0555));
  for (const CharsetIndex to : {kUtf8, kWindows1257}) {
    const int error = RunInChild(
        [&] {
          return static_cast<int>(ConvertFile(dir / "in", dir / "locked" / "out", kWindows1257, to).error);
        },
        testing::Unprivileged());
    EXPECT_EQ(error, static_cast<int>(to == kUtf8 ? FileError::kOutputNotWritable : FileError::kCopyFailed));
  }
  EXPECT_EQ(ReadBytes(dir / "locked" / "out"), "old");
  EXPECT_EQ(DirectoryEntries(dir / "locked"), std::vector<std::string>{"out"});
#endif
}

// A full disk in the middle of an in-place conversion: the input must survive.
TEST(ConvertFile, FullDiskKeepsTheInputConvertedInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX: needs a file size limit (setrlimit) in a forked child";
#else
  TempDir dir;
  std::string bytes;
  // Eight bytes a turn make 1,600,000 bytes, far beyond the 64 KiB the child may write, so the
  // limit strikes in the middle of the output.
  for (int i = 0; i < 200'000; ++i) bytes += "\xD0iauli\xF8 ";
  WriteBytes(dir / "text", bytes);
  for (const CharsetIndex to : {kUtf8, kWindows1257}) {
    const int error = RunInChild(
        [&] { return static_cast<int>(ConvertFile(dir / "text", dir / "text", kAutodetect, to).error); },
        testing::WithFileSizeLimit(64 * 1024));
    // Into UTF-8 the write fails. Into Windows-1257, the charset detected, the file is its own
    // output and nothing is written, so the limit is never met.
    EXPECT_EQ(error, static_cast<int>(to == kUtf8 ? FileError::kOutputNotWritable : FileError::kNone));
  }
  EXPECT_TRUE(ReadBytes(dir / "text") == bytes);
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"text"});
#endif
}

// Converts dir/in from Windows-1257 into dir/out and gives the bits of the
// output's temporary file as last seen while the input was read (`unseen`
// when it never was).
unsigned ConvertWatchingTemporaryBits(const TempDir& dir, CharsetIndex to, unsigned unseen) {
  unsigned bits = unseen;
  ConvertFileOptions options;
  // The callback runs between reads, while the temporary file exists. Whatever is neither "in" nor
  // "out" must be that file, so the directory may hold nothing else.
  options.progress = [&](std::uint64_t, std::uint64_t) {
    for (const std::string& name : DirectoryEntries(dir.path()))
      if (name != "in" && name != "out") bits = PermissionBits(dir / name);
  };
  const ConvertFileResult result = ConvertFile(FileEndpoint::Named(dir / "in"),
                                               FileEndpoint::Named(dir / "out"), kWindows1257, to, options);
  EXPECT_TRUE(result.ok()) << result.system_error.message();
  return bits;
}

TEST(ConvertFile, ReplacedOutputKeepsItsPermissionBitsAndPrivacy) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX permission bits; Windows keeps only the read-only attribute";
#else
  TempDir dir;
  // Three mebibytes of a letter that takes two bytes in UTF-8: enough blocks for the callback to
  // see the temporary file, and exactly six mebibytes of output.
  WriteBytes(dir / "in", std::string(std::size_t{3} << 20, '\xE0'));
  fs::permissions(dir / "in", fs::perms(0604));  // the input's bits are for new outputs only
  for (const unsigned bits : {0640u, 0600u}) {
    WriteBytes(dir / "out", "old");
    fs::permissions(dir / "out", fs::perms(bits));
    // 0777 stands for "never seen": if the callback missed the temporary file, the check for other
    // users' bits would fail instead of passing unnoticed.
    const unsigned bits_while_writing = ConvertWatchingTemporaryBits(dir, kUtf8, 0777);
    EXPECT_EQ(fs::file_size(dir / "out"), std::uint64_t{6} << 20);
    EXPECT_EQ(PermissionBits(dir / "out"), bits);
    // Nobody else may read the new content before its bits are set.
    EXPECT_EQ(bits_while_writing & 077, 0u);
  }
#endif
}

// A new output gets the input's bits less the umask, as cp gives them, and
// has them from the start: its temporary file is never wider while written.
TEST(ConvertFile, NewOutputTakesTheInputsBitsLessTheUmask) {
  struct Case {
    unsigned input_bits, mask, expected;
  };
  // Worked through: 0644 less 077 leaves 0600; 0755 less 002 stays 0755, as others had no write
  // bit; 04755 less 022 gives 0755, the leading 4 being dropped.
  const Case cases[] = {
      {0600, 022, 0600}, {0644, 077, 0600},  {0640, 022, 0640},
      {0755, 002, 0755}, {04755, 022, 0755},  // set-user-ID is not passed on
  };
  if (!testing::kOutputsTakeTheInputsBits) GTEST_SKIP() << "the back end leaves the bits to the system";
  TempDir dir;
  WriteBytes(dir / "in", std::string(std::size_t{3} << 20, '\xE0'));
  for (const Case& c : cases) {
    // The umask belongs to the whole process, so this lives for one turn of the loop and covers
    // both conversions in it.
    const testing::ScopedUmask mask(c.mask);
    fs::permissions(dir / "in", fs::perms(c.input_bits));
    // Converted, and copied unchanged.
    for (const CharsetIndex to : {kUtf8, kWindows1257}) {
      // An output that exists would keep its own bits, as the test before this one shows; the rule
      // for new files applies just when the name is free.
      fs::remove(dir / "out");
      // Here 0 means "never seen"; no case expects it, so a missed temporary file fails the
      // comparison.
      const unsigned bits_while_writing = ConvertWatchingTemporaryBits(dir, to, 0);
      EXPECT_EQ(PermissionBits(dir / "out"), c.expected) << std::oct << c.input_bits << " " << to;
      EXPECT_EQ(bits_while_writing, c.expected) << std::oct << c.input_bits << " " << to;
    }
  }
}

// The old bytes take the backup name right before the new bytes take the
// file's, and only then: nothing replaced, nothing backed up.
TEST(ConvertFile, BackupIsNamedOnlyWithTheReplacement) {
  struct Case {
    const char* name;
    CharsetIndex to;
    bool backup_name_taken;  // by a folder, which a rename cannot replace
    FileError error;
    std::string file_after, backup_after;
  };
  const std::string old_bytes = "\xD0iauli\xF8";
  // Converted replaces the older backup with the old bytes. SameCharset writes nothing, so the
  // older backup has to stay. BackupNameTaken can't name its backup, and the file must then keep
  // its old bytes rather than be replaced without one.
  const Case cases[] = {
      {"Converted", kUtf8, false, FileError::kNone, "\xC5\xA0iauli\xC5\xB3", old_bytes},
      {"SameCharset", kWindows1257, false, FileError::kNone, old_bytes, "older backup"},
      {"BackupNameTaken", kUtf8, true, FileError::kOutputNotWritable, old_bytes, "x"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes(dir / "a", old_bytes);
    if (c.backup_name_taken)
      dir.Write("a~/inside");
    else
      WriteBytes(dir / "a~", "older backup");
    {
      // In a block of its own: the Backup is destroyed before the listing below, which would show
      // anything it left behind.
      Backup backup;
      std::error_code error;
      // Succeeds even when a folder holds the backup name; that obstacle surfaces later, when the
      // file is about to be replaced.
      ASSERT_TRUE(backup.Prepare(dir / "a", dir / "a~", error)) << error.message();
      ConvertFileOptions options;
      options.backup = &backup;
      const ConvertFileResult result = ConvertFile(
          FileEndpoint::Named(dir / "a"), FileEndpoint::Named(dir / "a"), kWindows1257, c.to, options);
      EXPECT_EQ(result.error, c.error) << c.name;
      // Kept just when the file was in fact replaced: not for the copy onto itself, nor for the
      // failure, which keep_failed() reports.
      EXPECT_EQ(backup.kept(), c.error == FileError::kNone && c.to == kUtf8) << c.name;
      EXPECT_EQ(backup.keep_failed(), c.backup_name_taken) << c.name;
    }
    EXPECT_EQ(ReadBytes(dir / "a"), c.file_after) << c.name;
    EXPECT_EQ(ReadBytes(c.backup_name_taken ? dir / "a~" / "inside" : dir / "a~"), c.backup_after) << c.name;
    EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"a", "a~"})) << c.name;
  }
}

TEST(ConvertFile, SymbolicLinkOutputIsWrittenThrough) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#else
  TempDir dir;
  WriteBytes(dir / "in", "\xE0");
  fs::create_directory(dir / "real");
  WriteBytes(dir / "real" / "target", "old");
  // Link targets are relative to the link's own folder, not to the working directory. The second
  // link leads to a file that does not exist yet; writing through it must create that file and
  // leave the link in place.
  fs::create_symlink("real/target", dir / "link");
  fs::create_symlink("real/new", dir / "dangling");

  ASSERT_TRUE(ConvertFile(dir / "in", dir / "link", kWindows1257, kUtf8).ok());
  ASSERT_TRUE(ConvertFile(dir / "in", dir / "dangling", kWindows1257, kUtf8).ok());
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_EQ(ReadBytes(dir / "real" / "target"), "\xC4\x85");
  EXPECT_EQ(ReadBytes(dir / "real" / "new"), "\xC4\x85");
#endif
}

// Renaming over a pipe or device would replace it with a plain file.
TEST(ConvertFile, PipeOutputIsWrittenInPlace) {
#ifdef _WIN32
  GTEST_SKIP() << "POSIX: a named pipe made with mkfifo";
#else
  TempDir dir;
  // Two letters become four bytes, little enough for the pipe's buffer: the conversion finishes
  // although nothing is read until it returns.
  WriteBytes(dir / "in", "\xE0\xE0");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  // Our reading end lets the writer open the pipe without waiting.
  const int reader = open((dir / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const ConvertFileResult result = ConvertFile(dir / "in", dir / "pipe", kWindows1257, kUtf8);
  char received[16] = {};
  const ssize_t got = read(reader, received, sizeof received);
  close(reader);
  EXPECT_TRUE(result.ok());
  // The reading end does not wait, so read() may return -1 when nothing came; that counts as an
  // empty text.
  EXPECT_EQ(std::string(received, got > 0 ? static_cast<std::size_t>(got) : 0), "\xC4\x85\xC4\x85");
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
#endif
}

// ConvertFile of `input` from Windows-1257 to UTF-8 into standard output,
// with standard output on `output` as `>> output` opens it and, with
// `through_standard_input`, the input read as standard input (`< input`).
ConvertFileResult ConvertIntoStandardOutput(const fs::path& input, bool through_standard_input,
                                            const fs::path& output) {
#ifdef _WIN32
  // The POSIX names are given to the Windows functions, so that the code after the #endif serves
  // both systems.
  const auto dup = ::_dup;
  const auto dup2 = ::_dup2;
  const auto close = ::_close;
  const int appending = ::_wopen(output.c_str(), _O_WRONLY | _O_APPEND | _O_BINARY);
  const int reading = through_standard_input ? ::_wopen(input.c_str(), _O_RDONLY | _O_BINARY) : dup(0);
#else
  // Opened without O_CREAT: the output must exist already, and O_APPEND makes each write go to its
  // end.
  const int appending = ::open(output.c_str(), O_WRONLY | O_APPEND);
  const int reading = through_standard_input ? ::open(input.c_str(), O_RDONLY) : dup(0);
#endif
  // Test output still buffered would otherwise land in the file once descriptor 1 is changed.
  std::fflush(stdout);
  const int saved_output = dup(1);
  const int saved_input = dup(0);
  // Can't be an ASSERT, which returns without a value and so does not compile in a function that
  // returns one.
  EXPECT_TRUE(saved_output >= 0 && saved_input >= 0 && appending >= 0 && reading >= 0);
  dup2(appending, 1);
  // Without `through_standard_input`, `reading` is a duplicate of descriptor 0 and this changes
  // nothing.
  dup2(reading, 0);
  // No early return may be added between the two pairs of dup2: the test program's own input and
  // output would stay redirected.
  const ConvertFileResult result =
      ConvertFile(through_standard_input ? FileEndpoint::StandardStream() : FileEndpoint::Named(input),
                  FileEndpoint::StandardStream(), kWindows1257, kUtf8);
  // Flushed while descriptor 1 is still the file, so that bytes written through stdio reach it
  // before the old output is put back.
  std::fflush(stdout);
  dup2(saved_output, 1);
  dup2(saved_input, 0);
  for (const int fd : {saved_output, saved_input, appending, reading}) close(fd);
  return result;
}

// Standard output that is the input file (convert f - >> f, convert - - < f
// >> f) would be read while it grows, until the disk is full: refused
// before anything is read, the file left as it was.
TEST(ConvertFile, StandardOutputThatIsTheInputIsRefused) {
  TempDir dir;
  const fs::path f = dir / "f";
  const std::string text = "\xD0iauli\xF8\n";
  for (const bool from_standard_input : {false, true}) {
    SCOPED_TRACE(from_standard_input ? "convert - - < f >> f" : "convert f - >> f");
    // Written anew in both rounds, so that the second does not start from what the first may have
    // left.
    WriteBytes(f, text);
    const ConvertFileResult result = ConvertIntoStandardOutput(f, from_standard_input, f);
    EXPECT_EQ(result.error, FileError::kOutputNotWritable);
    EXPECT_EQ(result.system_error, OutputIsInputError());
    EXPECT_EQ(ReadBytes(f), text);
  }
}

// Standard output into a file, from a large input, is written on a thread of
// its own, after what the file held.
TEST(ConvertFile, LargeInputToStandardOutputInAFile) {
  TempDir dir;
  const std::string bytes = Repeated(InMemory(SampleText(), kUtf8, kWindows1257), 9 * kMebibyte + 7);
  WriteBytes(dir / "in", bytes);
  WriteBytes(dir / "out", "kept\n");
  const ConvertFileResult result = ConvertIntoStandardOutput(dir / "in", false, dir / "out");
  EXPECT_TRUE(result.ok()) << result.system_error.message();
  // The old line must stand before the converted text: the output is appended to and not replaced
  // through a temporary file.
  EXPECT_TRUE(ReadBytes(dir / "out") == "kept\n" + InMemory(bytes, kWindows1257, kUtf8));
}

TEST(ConvertFile, InterruptionLeavesNoTemporaryFile) {
  TempDir dir;
  WriteBytes(dir / "in", std::string(std::size_t{3} << 20, 'a'));
  std::vector<std::string> seen;
  ConvertFileOptions options;
  options.progress = [&](std::uint64_t, std::uint64_t) {
    // Taken at the first call, before the removal below, to prove that a temporary file existed at
    // all.
    if (seen.empty()) seen = DirectoryEntries(dir.path());
    RemovePendingTemporaryFiles();  // what the signal handler does
  };
  const ConvertFileResult result =
      ConvertFile(FileEndpoint::Named(dir / "in"), FileEndpoint::Named(dir / "out"), kAscii, kUtf8, options);
  // With its temporary file gone the conversion can't put an output in place and must say so, not
  // report success.
  EXPECT_EQ(result.error, FileError::kOutputNotWritable);
  ASSERT_EQ(seen.size(), 2u);  // the input and the output being written beside its target
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"in"});
}

// Positions beyond 2^31, where 32-bit sizes and counters would end: a sparse
// file with letters at the edges (the NUL bytes between them are dropped).
TEST(ConvertFile, FilesBeyondTwoGibibytesConvert) {
  TempDir dir;
  const fs::path input = dir / "huge";
  const std::uint64_t size = (std::uint64_t{1} << 31) + 3;
  {
    std::ofstream file(input, std::ios::binary);
    // The first and last byte, and the two bytes on either side of position 2^31. Seeking past the
    // end before each write leaves holes, so the file takes little disk space.
    const std::pair<std::uint64_t, char> letters[] = {
        {0, '\xC0'}, {(1u << 31) - 1, '\xE0'}, {1u << 31, '\xFE'}, {size - 1, '\xF8'}};
    for (const auto& [position, letter] : letters) {
      file.seekp(static_cast<std::streamoff>(position));
      file.put(letter);
    }
    ASSERT_TRUE(file);
  }
  ASSERT_EQ(fs::file_size(input), size);
  const ConvertFileResult result = ConvertFile(input, dir / "out", kWindows1257, kUtf8);
  ASSERT_TRUE(result.ok()) << result.system_error.message();
  EXPECT_EQ(result.replaced_letter_count, 4);
  EXPECT_EQ(ReadBytes(dir / "out"), "\xC4\x84\xC4\x85\xC5\xBE\xC5\xB3");
  // 2^31 + 3 bytes less four letters leaves 2,147,483,647 NUL bytes left out. The last number is
  // the position of the first of them, byte 1, right after the first letter.
  EXPECT_EQ(result.losses, (LossReport{static_cast<std::int64_t>(size) - 4, 0, 1}));
}

// „Labas“ – €5, café, Šiaulių in Windows-1257.
const std::string k1257Quotes =
    "\x84Labas\x93 \x96 \x80"
    "5, caf\xE9, \xD0iauli\xF8";

// `likely` is kAutodetect when the result should suggest no other charset.
struct LikelyCase {
  const char* name;
  std::string input;
  CharsetIndex from, to;
  CharsetIndex likely;
};

void PrintTo(const LikelyCase& c, std::ostream* os) { *os << c.name; }

class LikelyCharsets : public ::testing::TestWithParam<LikelyCase> {};

// The conversion stays as chosen; the result only names the likely charset.
TEST_P(LikelyCharsets, AreNamedWhenTheCharsetUsedIsPlainlyWrong) {
  const LikelyCase& c = GetParam();
  ConvertFileResult result;
  const std::string output = Convert(c.input, c.from, c.to, &result);
  EXPECT_EQ(result.likely_charset, c.likely);
  // With autodetection no charset was declared that could be handed to the in-memory conversion.
  if (c.from != kAutodetect) {
    EXPECT_EQ(output, InMemory(c.input, c.from, c.to));
  }
}

// The upper rows declare a wrong charset and expect the right one to be named. In
// QuotesDashEuroAfterAMebibyteOfAscii 3 << 19 is one and a half mebibytes, so the telling bytes
// come in the second block. The lower rows, from PlainAscii on, expect silence: the charset is
// right, or the text gives no plain sign against it.
INSTANTIATE_TEST_SUITE_P(
    Inputs, LikelyCharsets,
    ::testing::Values(
        LikelyCase{"Utf8ReadAs1257", "\xC5\xA0iauliai \xE2\x80\x93 caf\xC3\xA9", kWindows1257, kUtf8, kUtf8},
        LikelyCase{"Utf8WithBomReadAs775", "\xEF\xBB\xBF\xC5\xA0iauliai", kCp775, kKbl, kUtf8Bom},
        LikelyCase{"Windows1257ReadAsUtf8", "\xD0iauli\xF8", kUtf8, kWindows1257, kWindows1257},
        LikelyCase{"Iso8859_4ReadAsUtf8Bom", "\xA9iauli\xF9 \xA9", kUtf8Bom, kUtf8, kIso8859_4},
        // More bytes are 770 letters here; careful detection reads the pairs.
        LikelyCase{"QuotesDashEuroIn1257ReadAsUtf8", k1257Quotes, kUtf8, kWindows1257, kWindows1257},
        // Past the first block read.
        LikelyCase{"QuotesDashEuroAfterAMebibyteOfAscii", std::string(3 << 19, 'a') + k1257Quotes, kUtf8,
                   kWindows1257, kWindows1257},

        // One UTF-8 letter ties with 770 and loses the detection.
        LikelyCase{"Utf8DetectedAs770", "\xC4\x85", kAutodetect, kUtf8, kUtf8},
        LikelyCase{"PlainAscii", "Siauliai", kWindows1257, kUtf8, kAutodetect},
        LikelyCase{"Utf8AsUtf8", "\xC5\xA0iauliai caf\xC3\xA9", kUtf8, kWindows1257, kAutodetect},
        LikelyCase{"Windows1257As1257", "\xD0iauli\xF8", kWindows1257, kUtf8, kAutodetect},
        // A stray byte in UTF-8 text: not plainly another charset.
        LikelyCase{"Utf8WithOneStrayByte", "\xC5\xA0iauliai \xC5\xA0 \xB0", kUtf8, kWindows1257,
                   kAutodetect}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvertFile, RefusingLossesWritesNothingForALossyConversion) {
  TempDir dir;
  // The literal is split before "5", which would otherwise be taken as another digit of the hex
  // escape.
  const std::string lossy =
      "caf\xC3\xA9 \xE2\x82\xAC"
      "5";  // é and € have no place in Windows-1257 here
  WriteBytes(dir / "in", lossy);
  WriteBytes(dir / "out", "old");
  ConvertFileOptions options;
  options.refuse_losses = true;
  const ConvertFileResult result = ConvertFile(dir / "in", dir / "out", kUtf8, kWindows1257, options);
  EXPECT_EQ(result.error, FileError::kRefused);
  // Two characters have no place, and the first, é, begins at byte 3, after "caf".
  EXPECT_EQ(result.losses, (LossReport{2, 0, 3}));
  EXPECT_EQ(ReadBytes(dir / "out"), "old");
  EXPECT_EQ(ReadBytes(dir / "in"), lossy);
  EXPECT_EQ(DirectoryEntries(dir.path()), (std::vector<std::string>{"in", "out"}));

  // A charset that is plainly wrong is refused too, even when nothing is lost.
  WriteBytes(dir / "utf8", "\xC5\xA0iauliai");
  const ConvertFileResult wrong = ConvertFile(dir / "utf8", dir / "new", kCp775, kKbl, options);
  EXPECT_EQ(wrong.error, FileError::kRefused);
  EXPECT_EQ(wrong.likely_charset, kUtf8);
  EXPECT_FALSE(fs::exists(dir / "new"));

  // A clean conversion goes through, as without the option.
  WriteBytes(dir / "clean", "\xC5\xA0iauli\xC5\xB3 \xE2\x80\x93");
  // The dash turns into '-' and that is not counted as a loss, so the strict run accepts the file
  // and replaces the old output.
  const ConvertFileResult clean = ConvertFile(dir / "clean", dir / "out", kAutodetect, kWindows1257, options);
  ASSERT_TRUE(clean.ok());
  EXPECT_EQ(ReadBytes(dir / "out"), "\xD0iauli\xF8 -");
  EXPECT_FALSE(clean.losses.any());
}

TEST(ConvertFile, DryRunCountsWithoutWriting) {
  TempDir dir;
  WriteBytes(dir / "in",
             "10\xF8"
             "C \xBE");  // a degree sign of code page 775, then Š
  ConvertFileOptions options;
  options.dry_run = true;
  // A dry run still reports the path and the counts a real run would have, though "out" is never
  // made.
  const ConvertFileResult result = ConvertFile(dir / "in", dir / "out", kCp775, kUtf8, options);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.path, ConversionPath::kEncode);
  EXPECT_EQ(result.replaced_letter_count, 3);
  // The degree sign is the one loss, a changed character at byte 2; the Š converts without any.
  EXPECT_EQ(result.losses, (LossReport{0, 1, 2}));
  EXPECT_EQ(DirectoryEntries(dir.path()), std::vector<std::string>{"in"});
}

// Whole-code-page conversion keeps what the letter path loses; what still
// has no place ('?') is a loss like any other, so refusing catches it; and
// 772 and 775 are different code pages there, so they convert, not copy.
TEST(ConvertFile, AllCharactersKeepsMoreAndRefusesWhatItCannotKeep) {
  TempDir dir;
  WriteBytes(dir / "in",
             "10\xF8"
             "C \xBE");  // 775: a degree sign, then Š
  ConvertFileOptions options;
  // The same bytes as in the dry run above, which counted one loss on the letter path; here the
  // degree sign survives as C2 B0.
  options.conversion.all_characters = true;
  options.refuse_losses = true;
  const ConvertFileResult kept = ConvertFile(dir / "in", dir / "out", kCp775, kUtf8, options);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(ReadBytes(dir / "out"),
            "10\xC2\xB0"
            "C \xC5\xA0");
  EXPECT_FALSE(kept.losses.any());

  WriteBytes(dir / "euro", "5 \xE2\x82\xAC");  // no euro sign in 775
  const ConvertFileResult refused = ConvertFile(dir / "euro", dir / "new", kUtf8, kCp775, options);
  EXPECT_EQ(refused.error, FileError::kRefused);
  // The euro sign begins at byte 2, after "5 ". It would be written as '?', and that counts as a
  // loss, so nothing is written.
  EXPECT_EQ(refused.losses, (LossReport{1, 0, 2}));
  EXPECT_FALSE(fs::exists(dir / "new"));

  // Refusal has to be off, since the next input loses its Cyrillic letter on purpose.
  options.refuse_losses = false;
  options.conversion.input_code_page = CodePage::kCp772;
  WriteBytes(dir / "cyrillic", "\x80\xB5");  // 772: Cyrillic A, then Ą
  // Both charsets are kCp775 and just the input code page differs, which must be enough to choose
  // recoding over copying.
  const ConvertFileResult recoded = ConvertFile(dir / "cyrillic", dir / "new", kCp775, kCp775, options);
  ASSERT_TRUE(recoded.ok());
  EXPECT_EQ(recoded.path, ConversionPath::kRecode);
  EXPECT_EQ(ReadBytes(dir / "new"), "?\xB5");
  EXPECT_EQ(recoded.losses, (LossReport{1, 0, 0}));
}

// Line endings are no loss: refusing losses converts a DOS file to LF; a dry
// run counts them; equal charsets convert, in place too, rather than copy.
TEST(ConvertFile, LineEndingsAreCountedNotRefused) {
  TempDir dir;
  const std::string dos =
      "\xBE"
      "iauliai\r\nlaukai\r\n\x1A";  // 775: Š...
  WriteBytes(dir / "in", dos);
  ConvertFileOptions options;
  options.conversion.line_endings = LineEndings::kLf;
  options.refuse_losses = true;
  const ConvertFileResult converted = ConvertFile(dir / "in", dir / "out", kCp775, kUtf8, options);
  ASSERT_TRUE(converted.ok());
  EXPECT_EQ(ReadBytes(dir / "out"), "\xC5\xA0iauliai\nlaukai\n");
  // Two CR LF pairs were changed, and `true` stands for the end mark 1A, which the output no
  // longer has.
  EXPECT_EQ(converted.line_endings, (LineEndingReport{2, true}));
  EXPECT_FALSE(converted.lossy());

  // The dry run and the in-place run use the DOS file still in "in"; the in-place one comes last
  // because it rewrites that file.
  options.refuse_losses = false;
  options.dry_run = true;
  const ConvertFileResult counted = ConvertFile(dir / "in", dir / "new", kCp775, kCp775, options);
  ASSERT_TRUE(counted.ok());
  // With equal charsets the changed line endings alone keep this from being a copy, so it gets a
  // path of its own.
  EXPECT_EQ(counted.path, ConversionPath::kLineEndings);
  EXPECT_EQ(counted.line_endings, (LineEndingReport{2, true}));
  EXPECT_FALSE(fs::exists(dir / "new"));

  options.dry_run = false;
  const ConvertFileResult in_place = ConvertFile(dir / "in", dir / "in", kCp775, kCp775, options);
  ASSERT_TRUE(in_place.ok());
  EXPECT_EQ(in_place.path, ConversionPath::kLineEndings);
  EXPECT_EQ(ReadBytes(dir / "in"),
            "\xBE"
            "iauliai\nlaukai\n");

  // Kept, equal charsets are still copied unchanged.
  options.conversion.line_endings = LineEndings::kKeep;
  const ConvertFileResult copied = ConvertFile(dir / "out", dir / "copy", kUtf8, kUtf8, options);
  ASSERT_TRUE(copied.ok());
  EXPECT_EQ(copied.path, ConversionPath::kNone);
  // A plain copy doesn't look at line endings: the report stays at its defaults.
  EXPECT_EQ(copied.line_endings, LineEndingReport{});
}

}  // namespace
}  // namespace trelvane
