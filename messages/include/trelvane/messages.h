// What the Qt-free code has to tell a person, as data: a message id and its
// arguments. Each front end puts it into words: trelvane-cli in English
// (EnglishMessage), the window through its translation catalogue, where an
// id's English text is the source of its translation. No front end reads a
// finished sentence back.
#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace trelvane {

/// Every message, numbered from 0 in this order (its English text is
/// listed in the same order); the comment names what "%1", "%2"... stand
/// for. A new last id moves kMessageIdCount.
enum class MessageId {
  // The "Single file" tab.
  kPleaseSelectInputFile,
  kInputFileDoesNotExist,
  kUnableToOpenInputFile,  // %1 the input file
  kUnableToWriteOutputFile,
  kAutodetectedCharset,  // %1 the charset's item text
  kSameCharsetsSkipped,
  kConversionCompleted,         // %1 the replaced letters
  kCharactersLeftOutOrChanged,  // %1 their number
  kLikelyCharset,               // %1 the charset the input looks like, %2 the one used (short names)
  kPleaseSelectInputCharset,
  kPleaseSelectOutputCharset,
  kPreviewCut,
  // File dialog filter descriptions.
  kAllFiles,
  kTextFiles,
  kXmlFiles,
  kFfdataFiles,
  // A batch run.
  kInputDirectoryMissing,         // %1 the directory as given
  kOutputDirectoryAnnouncement,   // %1 the directory as given
  kOutputDirectoryFailed,         // %1 the directory as given
  kProgressNone,                  // the progress caption before a run
  kProgress,                      // %1 the percentage, %2 the extension item
  kBatchCompleted,                // %1 the files written
  kBatchCompletedWithSkipped,     // %1 the files written, %2 the skipped ones, %3 their names, one a line
  kSkippedFiles,                  // %1 the skipped files, %2 their names, one a line
  kFilesWithCharactersLeftOut,    // %1 their number
  kNumberOfRefusedFiles,          // %1 their number
  kNumberOfFailedFiles,           // %1 their number
  kCannotReadDirectory,           // %1 the directory and the reason
  kCannotReadDirectories,         // %1 the directories and reasons, one a line
  kCannotReadDirectoriesAndMore,  // %1 as above, the first ones; %2 how many more
  kDirectoryLeavesOutputTree,     // %1 the directory, %2 the output directory
  kOutputPathOutside,             // %1 the input file
  // The line-ending choice, after a conversion or a batch run.
  kLineEndingsChanged,  // %1 their number
  kEndOfFileMarkRemoved,
  // The window's own checks.
  kPleaseSelectInputDirectory,
  kPleaseSelectOutputDirectory,
  kInvalidFileMask,       // %1 the mask
  kOutputNotRegularFile,  // %1 the output
  // What a conversion reports on the command line.
  kUnknownCharset,
  kUnableToReadInputFile,         // %1 the input file
  kUnableToWriteOutputFileNamed,  // %1 the output file
  kReason,                        // %1 the system's reason
  kInputCopiedUnchanged,
  kFileLeftUnchanged,
  kOneCharacterLeftOutAt,      // %1 the byte offset of the first
  kCharactersLeftOutAt,        // %1 their number, %2 the byte offset of the first
  kRefusedLikely,              // %1 the likely charset, %2 the one used (short names)
  kRefusedOneCharacter,        // %1 the byte offset
  kRefusedCharacters,          // %1 their number, %2 the byte offset of the first
  kRefusedOneCharacterLikely,  // %1 the byte offset, %2 the likely charset, %3 the one used
  kRefusedCharactersLikely,    // %1 their number, %2 the first's offset, %3 likely, %4 used
  // One line per file converted in place, after its name.
  kConvertedInPlace,          // %1 the input charset, %2 the output charset, %3 the replaced letters
  kDetectedConvertedInPlace,  // as kConvertedInPlace, the input charset detected
  kAlreadyInCharset,          // %1 the charset
  kAlreadyInDetectedCharset,  // %1 the charset, detected
  kCannotMakeBackup,          // %1 the reason
  kCannotReadFile,            // %1 the reason
  kCannotWriteFile,           // %1 the reason
  kNotRegularFileInPlace,
  // A batch run on the command line.
  kUnclosedBracketItem,         // %1 the extension item
  kInvalidItem,                 // %1 the extension item
  kCannotReadDirectoryBecause,  // %1 the directory, %2 the reason
  kFilesToConvert,              // %1 their number
  // The window's dialog titles and message box captions.
  kSelectInputDirectoryTitle,
  kSelectOutputDirectoryTitle,
  kWarningCaption,
  kErrorCaption,
  kInformationCaption,
  kConfirmationCaption,
};

/// The number of ids: one past the last.
inline constexpr int kMessageIdCount = static_cast<int>(MessageId::kConfirmationCaption) + 1;

/// Part of an argument: text shown as it is (a path, a number, a charset
/// name), a fixed English phrase that the window translates, or the
/// system's reason for a failure, which each front end puts in its own
/// words.
struct MessagePiece {
  std::string text;
  std::error_code reason;     // when set, the piece is this reason and `text` is unused
  bool translatable = false;  // `text` is a phrase marked TRELVANE_TRANSLATABLE
};

/// What stands for one "%N" of a message: its pieces, one after another.
struct MessageArgument {
  std::vector<MessagePiece> pieces;

  MessageArgument() = default;
  MessageArgument(std::string text) : pieces{{std::move(text), {}}} {}
  MessageArgument(std::string_view text) : MessageArgument(std::string(text)) {}
  MessageArgument(const char* text) : MessageArgument(std::string(text)) {}
  MessageArgument(std::error_code reason) : pieces{{{}, reason}} {}

  MessageArgument& operator+=(std::string text);
  MessageArgument& operator+=(const char* text) { return *this += std::string(text); }
  MessageArgument& operator+=(std::error_code reason);
  MessageArgument& operator+=(const MessageArgument& more);
};

struct Message {
  MessageId id;
  std::vector<MessageArgument> arguments;  // for "%1", "%2"... in order
};

/// The English text of `id`; "%1", "%2"... stand for its arguments and
/// "\r\n" starts a new line. The window's catalogue translates this text,
/// in the context kTranslationContext (translatable.h).
std::string_view EnglishText(MessageId id);

/// Whether `id` reports an error (its English text begins "Error: "), so
/// that a message box can say so in its title; the others inform.
bool IsError(MessageId id);

/// `text` with each "%N" (N from 1 to 9, up to the number of `values`)
/// replaced by values[N-1], in one pass: a value's own "%2" stays as it
/// is. Any other '%' is kept.
std::string FillArguments(std::string_view text, const std::vector<std::string>& values);

/// An argument in English: its pieces joined, each reason as the system
/// words it.
std::string EnglishArgument(const MessageArgument& argument);

/// The whole message in English.
std::string EnglishMessage(const Message& message);

}  // namespace trelvane
