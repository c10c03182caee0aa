// Messages in English: every id with typical arguments gives the very text
// that trelvane-cli prints and the window's English shows.
#include "trelvane/messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace trelvane {
namespace {

using enum MessageId;

// Each case pairs an id and its arguments with the complete English text, and the ids met on the
// way are collected in a set. The loop at the end then looks up every id below kMessageIdCount in
// that set, so a message added without a case here fails the test even though no comparison went
// wrong.
TEST(EnglishMessage, EveryIdReadsAsWritten) {
  struct Case {
    // The id together with its arguments in placeholder order: the first fills %1, the second %2.
    // An empty list is for texts that take nothing.
    Message message;
    // Line breaks inside a message are "\r\n", also on systems whose own line break is "\n", so an
    // expected text has to spell out both characters.
    std::string english;
  };
  // The wording of a system error differs between platforms and libraries, so the expected texts
  // below are built from message() and not from a literal.
  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  // An argument can be put together from plain text and error codes. The code is added as a code,
  // and the finished message shows its text: "/in/a (" plus the code plus ")" comes out as the
  // directory with the reason in brackets.
  MessageArgument one_directory = "/in/a (";
  one_directory += denied;
  one_directory += ")";
  // Several directories still make one argument, joined by "\r\n", because kCannotReadDirectories
  // has a single placeholder for the whole list. Each directory keeps its own reason, here two
  // different codes in one argument.
  MessageArgument two_directories = "/in/a (";
  two_directories += denied;
  two_directories += ")\r\n/in/b (";
  two_directories += std::make_error_code(std::errc::no_such_file_or_directory);
  two_directories += ")";
  // Singular and plural are separate ids, as with kOneCharacterLeftOutAt and kCharactersLeftOutAt,
  // so the caller picks by count. The argument positions differ between the two: the offset is the
  // first argument of the singular, whose text already says 1, and the second of the plural. The
  // refusals follow the same pattern, with the likely and the chosen charset added at the end.
  const Case cases[] = {
      {{kPleaseSelectInputFile, {}}, "Please select input file."},
      {{kInputFileDoesNotExist, {}}, "Input file does not exist.\r\nPlease select another input file."},
      {{kUnableToOpenInputFile, {"/tmp/a.txt"}}, "Error: Unable to open input file:\r\n/tmp/a.txt"},
      {{kUnableToWriteOutputFile, {}}, "Error: Unable to write output file."},
      {{kAutodetectedCharset, {"UTF-8"}}, "Autodetected charset: UTF-8"},
      {{kSameCharsetsSkipped, {}}, "Input and output charsets are the same. Conversion skipped."},
      {{kConversionCompleted, {"12"}}, "Conversion completed.\r\nNumber of replaced letters: 12"},
      {{kCharactersLeftOutOrChanged, {"3"}}, "Characters left out or changed: 3"},
      {{kLikelyCharset, {"UTF-8", "Windows-1257"}}, "The input looks like UTF-8, not Windows-1257."},
      {{kPleaseSelectInputCharset, {}}, "Please select input file charset."},
      {{kPleaseSelectOutputCharset, {}}, "Please select output file charset."},
      {{kPreviewCut, {}}, "[Preview cut: only the beginning of the output file is shown.]"},
      {{kAllFiles, {}}, "All files (*.*)"},
      {{kTextFiles, {}}, "Text files (*.txt)"},
      {{kXmlFiles, {}}, "XML files (*.xml)"},
      {{kFfdataFiles, {}}, "ffdata files (*.ffdata)"},
      {{kInputDirectoryMissing, {"in"}}, "Error: input directory\r\nin\r\ndoes not exist"},
      {{kOutputDirectoryAnnouncement, {"out"}},
       "Output directory\r\nout\r\ndoes not exist.\r\nThe directory will be created."},
      {{kOutputDirectoryFailed, {"out"}}, "Error: failed to create\r\nout\r\ndirectory."},
      {{kProgressNone, {}}, "0 %"},
      {{kProgress, {"33", "txt"}}, "Conversion progress: 33 % of \"txt\" extension files"},
      {{kBatchCompleted, {"0"}}, "Conversion completed.\r\nNumber of converted files: 0"},
      {{kBatchCompletedWithSkipped, {"4", "2", "/in/a\r\n/in/b"}},
       "Conversion completed.\r\nNumber of converted files: 4\r\nNumber of skipped files: "
       "2\r\n/in/a\r\n/in/b"},
      {{kSkippedFiles, {"1", "/in/a"}}, "Number of skipped files: 1\r\n/in/a"},
      {{kFilesWithCharactersLeftOut, {"5"}}, "Files with characters left out or changed: 5"},
      {{kNumberOfRefusedFiles, {"6"}}, "Number of refused files: 6"},
      {{kNumberOfFailedFiles, {"7"}}, "Number of failed files: 7"},
      {{kCannotReadDirectory, {one_directory}},
       "Error: cannot read directory\r\n/in/a (" + denied.message() + ")\r\nIts files are skipped."},
      {{kCannotReadDirectories, {two_directories}},
       "Error: cannot read directories\r\n/in/a (" + denied.message() + ")\r\n/in/b (" +
           std::make_error_code(std::errc::no_such_file_or_directory).message() +
           ")\r\nTheir files are skipped."},
      {{kCannotReadDirectoriesAndMore, {"/in/a", "3"}},
       "Error: cannot read directories\r\n/in/a\r\nand 3 more\r\nTheir files are skipped."},
      {{kDirectoryLeavesOutputTree, {"/out/link", "/out"}},
       "Error: the directory\r\n/out/link\r\nleads outside the output directory\r\n/out\r\nIts files are "
       "skipped."},
      {{kOutputPathOutside, {"/in/x"}},
       "Error: the output path of\r\n/in/x\r\nlies outside the output directory; the file is skipped."},
      {{kLineEndingsChanged, {"8"}}, "Line endings changed: 8"},
      {{kEndOfFileMarkRemoved, {}}, "End-of-file mark (Ctrl+Z) removed."},
      {{kPleaseSelectInputDirectory, {}}, "Please select input directory."},
      {{kPleaseSelectOutputDirectory, {}}, "Please select output directory."},
      {{kInvalidFileMask, {"*.[tx"}}, "Error: invalid file mask\r\n*.[tx\r\nA '[' has no closing ']'."},
      {{kOutputNotRegularFile, {"/dev/null"}}, "Error: The output is not a regular file:\r\n/dev/null"},
      {{kUnknownCharset, {}}, "Error: Unknown charset."},
      {{kUnableToReadInputFile, {"/tmp/a.txt"}}, "Error: Unable to read input file:\r\n/tmp/a.txt"},
      {{kUnableToWriteOutputFileNamed, {"b.txt"}}, "Error: Unable to write output file.\r\nb.txt"},
      {{kReason, {denied}}, "Reason: " + denied.message()},
      {{kInputCopiedUnchanged, {}}, "The input was copied unchanged."},
      {{kFileLeftUnchanged, {}}, "The file was left unchanged."},
      {{kOneCharacterLeftOutAt, {"0"}}, "1 character left out or changed (first at byte 0)"},
      {{kCharactersLeftOutAt, {"2", "9"}}, "2 characters left out or changed (first at byte 9)"},
      {{kRefusedLikely, {"UTF-8", "770"}},
       "Refused, nothing was written: The input looks like UTF-8, not 770."},
      {{kRefusedOneCharacter, {"4"}},
       "Refused, nothing was written: 1 character would be left out or changed (first at byte 4)."},
      {{kRefusedCharacters, {"3", "4"}},
       "Refused, nothing was written: 3 characters would be left out or changed (first at byte 4)."},
      {{kRefusedOneCharacterLikely, {"4", "UTF-8", "770"}},
       "Refused, nothing was written: 1 character would be left out or changed (first at byte 4). The input "
       "looks like UTF-8, not 770."},
      {{kRefusedCharactersLikely, {"3", "4", "UTF-8", "770"}},
       "Refused, nothing was written: 3 characters would be left out or changed (first at byte 4). The input "
       "looks like UTF-8, not 770."},
      {{kConvertedInPlace, {"770", "UTF-8", "5"}}, "770 to UTF-8, replaced letters: 5"},
      {{kDetectedConvertedInPlace, {"770", "UTF-8", "5"}}, "770 (detected) to UTF-8, replaced letters: 5"},
      {{kAlreadyInCharset, {"UTF-8"}}, "already UTF-8, left unchanged"},
      {{kAlreadyInDetectedCharset, {"UTF-8"}}, "already UTF-8 (detected), left unchanged"},
      {{kCannotMakeBackup, {denied}},
       "cannot make a backup: " + denied.message() + "; the file is unchanged"},
      {{kCannotReadFile, {denied}}, "cannot read: " + denied.message()},
      {{kCannotWriteFile, {denied}}, "cannot write: " + denied.message() + "; the file is unchanged"},
      {{kNotRegularFileInPlace, {}}, "not a regular file; only regular files are converted in place"},
      {{kUnclosedBracketItem, {"*.[tx"}}, "extension \"*.[tx\" has a '[' without a closing ']'"},
      {{kInvalidItem, {"*.[tx"}}, "Error: extension \"*.[tx\" has a '[' without a closing ']'"},
      {{kCannotReadDirectoryBecause, {"/in/a", denied}},
       "Error: cannot read directory\r\n/in/a\r\nReason: " + denied.message() + "\r\nIts files are skipped."},
      {{kFilesToConvert, {"3"}}, "Number of files to convert: 3"},
      {{kSelectInputDirectoryTitle, {}}, "Select input directory"},
      {{kSelectOutputDirectoryTitle, {}}, "Select output directory"},
      {{kWarningCaption, {}}, "Warning"},
      {{kErrorCaption, {}}, "Error"},
      {{kInformationCaption, {}}, "Information"},
      {{kConfirmationCaption, {}}, "Confirmation"},
  };
  // Ids covered so far. Being a set, it accepts several cases for one id, so more arguments can be
  // tried without upsetting the check for completeness.
  std::set<MessageId> seen;
  for (const Case& c : cases) {
    // MessageId is a scoped enumeration and does not print by itself, so a failure shows its
    // number, the same number that the loop below reports.
    EXPECT_EQ(EnglishMessage(c.message), c.english) << static_cast<int>(c.message.id);
    seen.insert(c.message.id);
  }
  // Relies on the ids running from 0 without gaps up to kMessageIdCount - 1; a gap would be
  // reported as an id without a case.
  for (int id = 0; id < kMessageIdCount; ++id)
    EXPECT_TRUE(seen.count(static_cast<MessageId>(id))) << "no case for id " << id;
}

// Filling has to be a single pass over the template. Replacing %1 everywhere and then %2 would
// turn "%1 and %2" with "a %2 b" and "c" into "a c b and c", so a file name holding a percent sign
// could change the message around it.
TEST(FillArguments, FillsEachPlaceholderOnceAndKeepsEveryOtherPercent) {
  struct Case {
    std::string text;
    // Counted from 1 in the template: values[0] belongs to %1.
    std::vector<std::string> values;
    std::string filled;
  };
  // In "%1 %3 %0 %" with one value only %1 has something to stand for it. %3 is past the end, %0
  // is below the first number and the last % has no digit, so all three stay. In the first row the
  // lone % after %1 stays too, which is what lets a message print a percentage without any escape.
  const Case cases[] = {
      {"%1 % of \"%2\"", {"50", "txt"}, "50 % of \"txt\""},
      // A value's own placeholder is text, never filled in again.
      {"%1 and %2", {"a %2 b", "c"}, "a %2 b and c"},
      {"%2, %1", {"x", "y"}, "y, x"},
      // Beyond the values, at the end, and "%0": kept as they are.
      {"%1 %3 %0 %", {"v"}, "v %3 %0 %"},
      {"100%", {}, "100%"},
      {"%1%1", {"ab"}, "abab"},
  };
  // The template is printed on failure, since the rows have no names.
  for (const Case& c : cases) EXPECT_EQ(FillArguments(c.text, c.values), c.filled) << c.text;
}

}  // namespace
}  // namespace trelvane
