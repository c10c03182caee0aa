#include "trelvane/messages.h"

#include <array>
#include <cstddef>

#include "trelvane/translatable.h"

namespace trelvane {
namespace {

struct Entry {
  MessageId id;
  const char* english;
};

// In the order of MessageId (checked below). Each text is marked for the
// window's catalogue.
constexpr std::array<Entry, kMessageIdCount> kEntries = {{
    {MessageId::kPleaseSelectInputFile, TRELVANE_TRANSLATABLE("WindowText", "Please select input file.")},
    {MessageId::kInputFileDoesNotExist,
     TRELVANE_TRANSLATABLE("WindowText", "Input file does not exist.\r\nPlease select another input file.")},
    {MessageId::kUnableToOpenInputFile,
     TRELVANE_TRANSLATABLE("WindowText", "Error: Unable to open input file:\r\n%1")},
    {MessageId::kUnableToWriteOutputFile,
     TRELVANE_TRANSLATABLE("WindowText", "Error: Unable to write output file.")},
    {MessageId::kAutodetectedCharset, TRELVANE_TRANSLATABLE("WindowText", "Autodetected charset: %1")},
    {MessageId::kSameCharsetsSkipped,
     TRELVANE_TRANSLATABLE("WindowText", "Input and output charsets are the same. Conversion skipped.")},
    {MessageId::kConversionCompleted,
     TRELVANE_TRANSLATABLE("WindowText", "Conversion completed.\r\nNumber of replaced letters: %1")},
    {MessageId::kCharactersLeftOutOrChanged,
     TRELVANE_TRANSLATABLE("WindowText", "Characters left out or changed: %1")},
    {MessageId::kLikelyCharset, TRELVANE_TRANSLATABLE("WindowText", "The input looks like %1, not %2.")},
    {MessageId::kPleaseSelectInputCharset,
     TRELVANE_TRANSLATABLE("WindowText", "Please select input file charset.")},
    {MessageId::kPleaseSelectOutputCharset,
     TRELVANE_TRANSLATABLE("WindowText", "Please select output file charset.")},
    {MessageId::kPreviewCut,
     TRELVANE_TRANSLATABLE("WindowText", "[Preview cut: only the beginning of the output file is shown.]")},
    {MessageId::kAllFiles, TRELVANE_TRANSLATABLE("WindowText", "All files (*.*)")},
    {MessageId::kTextFiles, TRELVANE_TRANSLATABLE("WindowText", "Text files (*.txt)")},
    {MessageId::kXmlFiles, TRELVANE_TRANSLATABLE("WindowText", "XML files (*.xml)")},
    {MessageId::kFfdataFiles, TRELVANE_TRANSLATABLE("WindowText", "ffdata files (*.ffdata)")},
    {MessageId::kInputDirectoryMissing,
     TRELVANE_TRANSLATABLE("WindowText", "Error: input directory\r\n%1\r\ndoes not exist")},
    {MessageId::kOutputDirectoryAnnouncement,
     TRELVANE_TRANSLATABLE("WindowText",
                           "Output directory\r\n%1\r\ndoes not exist.\r\nThe directory will be created.")},
    {MessageId::kOutputDirectoryFailed,
     TRELVANE_TRANSLATABLE("WindowText", "Error: failed to create\r\n%1\r\ndirectory.")},
    {MessageId::kProgressNone, TRELVANE_TRANSLATABLE("WindowText", "0 %")},
    {MessageId::kProgress,
     TRELVANE_TRANSLATABLE("WindowText", "Conversion progress: %1 % of \"%2\" extension files")},
    {MessageId::kBatchCompleted,
     TRELVANE_TRANSLATABLE("WindowText", "Conversion completed.\r\nNumber of converted files: %1")},
    {MessageId::kBatchCompletedWithSkipped,
     TRELVANE_TRANSLATABLE(
         "WindowText",
         "Conversion completed.\r\nNumber of converted files: %1\r\nNumber of skipped files: %2\r\n%3")},
    {MessageId::kSkippedFiles, TRELVANE_TRANSLATABLE("WindowText", "Number of skipped files: %1\r\n%2")},
    {MessageId::kFilesWithCharactersLeftOut,
     TRELVANE_TRANSLATABLE("WindowText", "Files with characters left out or changed: %1")},
    {MessageId::kNumberOfRefusedFiles, TRELVANE_TRANSLATABLE("WindowText", "Number of refused files: %1")},
    {MessageId::kNumberOfFailedFiles, TRELVANE_TRANSLATABLE("WindowText", "Number of failed files: %1")},
    {MessageId::kCannotReadDirectory,
     TRELVANE_TRANSLATABLE("WindowText", "Error: cannot read directory\r\n%1\r\nIts files are skipped.")},
    {MessageId::kCannotReadDirectories,
     TRELVANE_TRANSLATABLE("WindowText", "Error: cannot read directories\r\n%1\r\nTheir files are skipped.")},
    {MessageId::kCannotReadDirectoriesAndMore,
     TRELVANE_TRANSLATABLE(
         "WindowText", "Error: cannot read directories\r\n%1\r\nand %2 more\r\nTheir files are skipped.")},
    {MessageId::kDirectoryLeavesOutputTree,
     TRELVANE_TRANSLATABLE("WindowText",
                           "Error: the directory\r\n%1\r\nleads outside the output directory\r\n%2\r\n"
                           "Its files are skipped.")},
    {MessageId::kOutputPathOutside,
     TRELVANE_TRANSLATABLE(
         "WindowText",
         "Error: the output path of\r\n%1\r\nlies outside the output directory; the file is "
         "skipped.")},
    {MessageId::kLineEndingsChanged, TRELVANE_TRANSLATABLE("WindowText", "Line endings changed: %1")},
    {MessageId::kEndOfFileMarkRemoved,
     TRELVANE_TRANSLATABLE("WindowText", "End-of-file mark (Ctrl+Z) removed.")},
    {MessageId::kPleaseSelectInputDirectory,
     TRELVANE_TRANSLATABLE("WindowText", "Please select input directory.")},
    {MessageId::kPleaseSelectOutputDirectory,
     TRELVANE_TRANSLATABLE("WindowText", "Please select output directory.")},
    {MessageId::kInvalidFileMask,
     TRELVANE_TRANSLATABLE("WindowText", "Error: invalid file mask\r\n%1\r\nA '[' has no closing ']'.")},
    {MessageId::kOutputNotRegularFile,
     TRELVANE_TRANSLATABLE("WindowText", "Error: The output is not a regular file:\r\n%1")},
    {MessageId::kUnknownCharset, TRELVANE_TRANSLATABLE("WindowText", "Error: Unknown charset.")},
    {MessageId::kUnableToReadInputFile,
     TRELVANE_TRANSLATABLE("WindowText", "Error: Unable to read input file:\r\n%1")},
    {MessageId::kUnableToWriteOutputFileNamed,
     TRELVANE_TRANSLATABLE("WindowText", "Error: Unable to write output file.\r\n%1")},
    {MessageId::kReason, TRELVANE_TRANSLATABLE("WindowText", "Reason: %1")},
    {MessageId::kInputCopiedUnchanged,
     TRELVANE_TRANSLATABLE("WindowText", "The input was copied unchanged.")},
    {MessageId::kFileLeftUnchanged, TRELVANE_TRANSLATABLE("WindowText", "The file was left unchanged.")},
    {MessageId::kOneCharacterLeftOutAt,
     TRELVANE_TRANSLATABLE("WindowText", "1 character left out or changed (first at byte %1)")},
    {MessageId::kCharactersLeftOutAt,
     TRELVANE_TRANSLATABLE("WindowText", "%1 characters left out or changed (first at byte %2)")},
    {MessageId::kRefusedLikely,
     TRELVANE_TRANSLATABLE("WindowText", "Refused, nothing was written: The input looks like %1, not %2.")},
    {MessageId::kRefusedOneCharacter,
     TRELVANE_TRANSLATABLE(
         "WindowText",
         "Refused, nothing was written: 1 character would be left out or changed (first at byte %1).")},
    {MessageId::kRefusedCharacters,
     TRELVANE_TRANSLATABLE(
         "WindowText",
         "Refused, nothing was written: %1 characters would be left out or changed (first at byte %2).")},
    {MessageId::kRefusedOneCharacterLikely,
     TRELVANE_TRANSLATABLE("WindowText",
                           "Refused, nothing was written: 1 character would be left out or changed (first at "
                           "byte %1). The input looks like %2, not %3.")},
    {MessageId::kRefusedCharactersLikely,
     TRELVANE_TRANSLATABLE(
         "WindowText",
         "Refused, nothing was written: %1 characters would be left out or changed (first at "
         "byte %2). The input looks like %3, not %4.")},
    {MessageId::kConvertedInPlace, TRELVANE_TRANSLATABLE("WindowText", "%1 to %2, replaced letters: %3")},
    {MessageId::kDetectedConvertedInPlace,
     TRELVANE_TRANSLATABLE("WindowText", "%1 (detected) to %2, replaced letters: %3")},
    {MessageId::kAlreadyInCharset, TRELVANE_TRANSLATABLE("WindowText", "already %1, left unchanged")},
    {MessageId::kAlreadyInDetectedCharset,
     TRELVANE_TRANSLATABLE("WindowText", "already %1 (detected), left unchanged")},
    {MessageId::kCannotMakeBackup,
     TRELVANE_TRANSLATABLE("WindowText", "cannot make a backup: %1; the file is unchanged")},
    {MessageId::kCannotReadFile, TRELVANE_TRANSLATABLE("WindowText", "cannot read: %1")},
    {MessageId::kCannotWriteFile,
     TRELVANE_TRANSLATABLE("WindowText", "cannot write: %1; the file is unchanged")},
    {MessageId::kNotRegularFileInPlace,
     TRELVANE_TRANSLATABLE("WindowText", "not a regular file; only regular files are converted in place")},
    {MessageId::kUnclosedBracketItem,
     TRELVANE_TRANSLATABLE("WindowText", "extension \"%1\" has a '[' without a closing ']'")},
    {MessageId::kInvalidItem,
     TRELVANE_TRANSLATABLE("WindowText", "Error: extension \"%1\" has a '[' without a closing ']'")},
    {MessageId::kCannotReadDirectoryBecause,
     TRELVANE_TRANSLATABLE("WindowText",
                           "Error: cannot read directory\r\n%1\r\nReason: %2\r\nIts files are skipped.")},
    {MessageId::kFilesToConvert, TRELVANE_TRANSLATABLE("WindowText", "Number of files to convert: %1")},
    {MessageId::kSelectInputDirectoryTitle, TRELVANE_TRANSLATABLE("WindowText", "Select input directory")},
    {MessageId::kSelectOutputDirectoryTitle, TRELVANE_TRANSLATABLE("WindowText", "Select output directory")},
    {MessageId::kWarningCaption, TRELVANE_TRANSLATABLE("WindowText", "Warning")},
    {MessageId::kErrorCaption, TRELVANE_TRANSLATABLE("WindowText", "Error")},
    {MessageId::kInformationCaption, TRELVANE_TRANSLATABLE("WindowText", "Information")},
    {MessageId::kConfirmationCaption, TRELVANE_TRANSLATABLE("WindowText", "Confirmation")},
}};

constexpr bool InIdOrder() {
  for (std::size_t i = 0; i < kEntries.size(); ++i)
    if (static_cast<std::size_t>(kEntries[i].id) != i) return false;
  return true;
}
static_assert(InIdOrder(), "kEntries must list the ids in their order");

}  // namespace

MessageArgument& MessageArgument::operator+=(std::string text) {
  pieces.push_back({std::move(text), {}});
  return *this;
}

MessageArgument& MessageArgument::operator+=(std::error_code reason) {
  pieces.push_back({{}, reason});
  return *this;
}

MessageArgument& MessageArgument::operator+=(const MessageArgument& more) {
  pieces.insert(pieces.end(), more.pieces.begin(), more.pieces.end());
  return *this;
}

std::string_view EnglishText(MessageId id) {
  const auto index = static_cast<std::size_t>(id);
  return index < kEntries.size() ? kEntries[index].english : std::string_view{};
}

bool IsError(MessageId id) { return EnglishText(id).substr(0, 7) == "Error: "; }

std::string FillArguments(std::string_view text, const std::vector<std::string>& values) {
  std::string filled;
  filled.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
      const auto n = static_cast<std::size_t>(text[i + 1] - '0');
      if (n <= values.size()) {
        filled += values[n - 1];
        ++i;
        continue;
      }
    }
    filled += text[i];
  }
  return filled;
}

std::string EnglishArgument(const MessageArgument& argument) {
  std::string text;
  for (const MessagePiece& piece : argument.pieces)
    text += piece.reason ? piece.reason.message() : piece.text;
  return text;
}

std::string EnglishMessage(const Message& message) {
  std::vector<std::string> values;
  values.reserve(message.arguments.size());
  for (const MessageArgument& argument : message.arguments) values.push_back(EnglishArgument(argument));
  return FillArguments(EnglishText(message.id), values);
}

}  // namespace trelvane
