#include "trelvane/conversion_report.h"

#include <optional>
#include <string>
#include <utility>

#include "trelvane/single_command.h"

namespace trelvane {
namespace {

using enum ReportWeight;

// The charset as the input list shows it, which the window translates.
MessageArgument ItemText(CharsetIndex charset) {
  MessageArgument argument;
  argument.pieces.push_back({std::string(CharsetItemText(charset)), {}, true});
  return argument;
}

// The system's reason, or a plain "failed" when the failure has none.
MessageArgument ReasonOf(const ConvertFileResult& result) {
  if (result.system_error) return result.system_error;
  return "failed";
}

std::string Number(std::int64_t value) { return std::to_string(value); }

bool Copied(const ConvertFileResult& result) { return result.path == ConversionPath::kNone; }

class Lines {
 public:
  explicit Lines(ConversionReport& report) : report_(report) {}
  void Add(Message message, ReportWeight weight, bool after_name = false) {
    report_.lines.push_back({std::move(message), weight, after_name});
  }

 private:
  ConversionReport& report_;
};

// "N characters left out or changed (first at byte K)".
Message LossesAt(const LossReport& losses) {
  if (losses.total() == 1) return {MessageId::kOneCharacterLeftOutAt, {Number(losses.first_offset)}};
  return {MessageId::kCharactersLeftOutAt, {Number(losses.total()), Number(losses.first_offset)}};
}

// What a refusal names: the losses it foresaw and a charset that looks wrong.
Message Refusal(const ConvertFileResult& result) {
  const LossReport& losses = result.losses;
  const std::string likely(CharsetShortName(result.likely_charset));
  const std::string used(CharsetShortName(result.input_charset));
  const std::string offset = Number(losses.first_offset);
  const bool one = losses.total() == 1;
  if (!losses.any()) return {MessageId::kRefusedLikely, {likely, used}};
  if (result.likely_charset == kAutodetect) {
    if (one) return {MessageId::kRefusedOneCharacter, {offset}};
    return {MessageId::kRefusedCharacters, {Number(losses.total()), offset}};
  }
  if (one) return {MessageId::kRefusedOneCharacterLikely, {offset, likely, used}};
  return {MessageId::kRefusedCharactersLikely, {Number(losses.total()), offset, likely, used}};
}

// The command line's likely charset and losses of a finished conversion.
void AddLossesAt(Lines& lines, const ConvertFileResult& result, bool after_name) {
  if (result.likely_charset != kAutodetect)
    lines.Add(LikelyCharsetMessage(result.input_charset, result.likely_charset), kWarning, after_name);
  if (result.losses.any()) lines.Add(LossesAt(result.losses), kWarning, after_name);
}

void AddLineEndings(Lines& lines, const LineEndingReport& report, bool after_name) {
  if (report.changed > 0)
    lines.Add({MessageId::kLineEndingsChanged, {Number(report.changed)}}, kInformation, after_name);
  if (report.mark_dropped) lines.Add({MessageId::kEndOfFileMarkRemoved, {}}, kInformation, after_name);
}

// The command line's words for a failure to read, to write or to start;
// true when there was one.
bool AddTerminalFailure(Lines& lines, const ConvertFileResult& result, const ReportNames& names) {
  std::optional<Message> failure;
  switch (result.error) {
    case FileError::kNone:
    case FileError::kRefused:
      return false;
    case FileError::kInvalidCharset:
      lines.Add({MessageId::kUnknownCharset, {}}, kError);
      return true;
    case FileError::kInputMissing:
      failure = Message{MessageId::kUnableToOpenInputFile, {names.input}};
      break;
    case FileError::kInputUnreadable:
      failure = Message{MessageId::kUnableToReadInputFile, {names.input}};
      break;
    default:
      failure = Message{MessageId::kUnableToWriteOutputFileNamed, {names.output}};
      break;
  }
  lines.Add(std::move(*failure), kError);
  if (result.system_error) lines.Add({MessageId::kReason, {result.system_error}}, kError);
  return true;
}

void Terminal(Lines& lines, ConversionReport& report, const ConvertFileResult& result,
              const ReportNames& names) {
  if (result.error == FileError::kInvalidCharset || result.error == FileError::kInputMissing ||
      result.error == FileError::kInputUnreadable) {
    AddTerminalFailure(lines, result, names);
    return;
  }
  // Equal charsets are copied; with whole code pages 775 and 772 are not equal.
  const bool copied = Copied(result);
  if (copied)
    lines.Add({MessageId::kSameCharsetsSkipped, {}}, kInformation);
  else if (result.detected)
    lines.Add({MessageId::kAutodetectedCharset, {ItemText(result.input_charset)}}, kInformation);
  if (result.error == FileError::kRefused) {
    lines.Add(Refusal(result), kError);
    return;
  }
  if (AddTerminalFailure(lines, result, names)) return;
  if (copied) {
    // "Conversion skipped." does not say what became of the output.
    lines.Add({result.left_alone ? MessageId::kFileLeftUnchanged : MessageId::kInputCopiedUnchanged, {}},
              kInformation);
    return;
  }
  lines.Add({MessageId::kConversionCompleted, {Number(ReportedLetters(result))}}, kInformation);
  AddLineEndings(lines, result.line_endings, false);
  AddLossesAt(lines, result, false);
  report.output_is_result = true;
}

void InPlace(Lines& lines, ConversionReport& report, const ConvertFileResult& result, bool backup_failed) {
  if (result.error == FileError::kRefused) {
    lines.Add(Refusal(result), kError, true);
    return;
  }
  if (!result.ok()) {
    MessageId id = MessageId::kCannotWriteFile;
    if (backup_failed)
      id = MessageId::kCannotMakeBackup;
    else if (result.error == FileError::kInputMissing || result.error == FileError::kInputUnreadable)
      id = MessageId::kCannotReadFile;
    lines.Add({id, {ReasonOf(result)}}, kError, true);
    return;
  }
  const std::string from(CharsetShortName(result.input_charset));
  if (Copied(result)) {
    // Nothing was replaced, so there are no old bytes to keep.
    lines.Add({result.detected ? MessageId::kAlreadyInDetectedCharset : MessageId::kAlreadyInCharset, {from}},
              kInformation, true);
    return;
  }
  lines.Add({result.detected ? MessageId::kDetectedConvertedInPlace : MessageId::kConvertedInPlace,
             {from, std::string(CharsetShortName(result.output_charset)), Number(ReportedLetters(result))}},
            kInformation, true);
  AddLossesAt(lines, result, true);
  AddLineEndings(lines, result.line_endings, true);
  report.output_is_result = true;
}

void Batch(Lines& lines, ConversionReport& report, const ConvertFileResult& result,
           const ReportNames& names) {
  if (result.error == FileError::kRefused) {
    // The file is skipped and named.
    lines.Add(Refusal(result), kError, true);
    return;
  }
  if (AddTerminalFailure(lines, result, names)) return;
  if (Copied(result)) return;
  AddLossesAt(lines, result, true);
  report.output_is_result = true;
}

// The window's error for a conversion that never read its input (an input
// that cannot be opened, a list with no charset chosen); false for others.
bool AddWindowInputError(Lines& lines, const ConvertFileResult& result, const ReportNames& names) {
  switch (result.error) {
    case FileError::kInputMissing:
    case FileError::kInputUnreadable:
      lines.Add({MessageId::kUnableToOpenInputFile, {names.input}}, kError);
      return true;
    case FileError::kInvalidCharset:
      lines.Add({MissingCharsetMessage(result.input_charset, result.output_charset)
                     .value_or(MessageId::kPleaseSelectOutputCharset),
                 {}},
                kError);
      return true;
    default:
      return false;
  }
}

void Window(Lines& lines, ConversionReport& report, const ConvertFileResult& result,
            const ReportNames& names) {
  if (AddWindowInputError(lines, result, names)) return;
  if (result.error == FileError::kOutputNotRegularFile) {
    lines.Add({MessageId::kOutputNotRegularFile, {names.output}}, kError);
    return;
  }
  const Message cannot_write{MessageId::kUnableToWriteOutputFile, {}};
  // A copy that could not be made is said, not passed over in silence.
  if (Copied(result)) {
    if (!result.ok()) lines.Add(cannot_write, kError);
    lines.Add({MessageId::kSameCharsetsSkipped, {}}, kInformation);
    return;
  }
  if (result.detected)
    lines.Add({MessageId::kAutodetectedCharset, {ItemText(result.input_charset)}}, kInformation);
  if (!result.ok()) {
    // The old output, if any, is intact and is no result of this call.
    lines.Add(cannot_write, kError);
    return;
  }
  // A zero count adds no line.
  if (result.replaced_letter_count != 0)
    lines.Add({MessageId::kConversionCompleted, {Number(ReportedLetters(result))}}, kInformation);
  if (result.likely_charset != kAutodetect)
    lines.Add(LikelyCharsetMessage(result.input_charset, result.likely_charset), kWarning);
  if (result.losses.any())
    lines.Add({MessageId::kCharactersLeftOutOrChanged,
               {Number(result.losses.total()), Number(result.losses.first_offset)}},
              kWarning);
  AddLineEndings(lines, result.line_endings, false);
  report.output_is_result = true;
}

// A run has many outputs, so a failure to write one does not name it.
void WindowBatch(Lines& lines, const ConvertFileResult& result, const ReportNames& names) {
  if (result.error == FileError::kNone || result.error == FileError::kRefused) return;
  if (AddWindowInputError(lines, result, names)) return;
  lines.Add({MessageId::kUnableToWriteOutputFile, {}}, kError);
}

}  // namespace

std::int64_t ReportedLetters(const ConvertFileResult& result) {
  if (result.input_charset == kWindows1257 || !IsUtf8(result.output_charset))
    return result.replaced_letter_count;
  return result.replaced_letter_count / 2;
}

Message LikelyCharsetMessage(CharsetIndex used, CharsetIndex likely) {
  return {MessageId::kLikelyCharset, {CharsetShortName(likely), CharsetShortName(used)}};
}

ConversionReport ReportConversion(const ConvertFileResult& result, ReportStyle style,
                                  const ReportNames& names, bool backup_failed) {
  ConversionReport report;
  Lines lines(report);
  switch (style) {
    case ReportStyle::kWindow:
      Window(lines, report, result, names);
      break;
    case ReportStyle::kWindowBatch:
      WindowBatch(lines, result, names);
      report.output_is_result = result.ok() && !Copied(result);
      break;
    case ReportStyle::kTerminal:
      Terminal(lines, report, result, names);
      break;
    case ReportStyle::kInPlace:
      InPlace(lines, report, result, backup_failed);
      break;
    case ReportStyle::kBatch:
      Batch(lines, report, result, names);
      break;
  }
  return report;
}

}  // namespace trelvane
