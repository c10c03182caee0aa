#include "window_texts.h"

#include <QCoreApplication>

#include <new>
#include <string>
#include <vector>

#include "trelvane/translatable.h"

namespace trelvane {
namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Translated(std::string_view source) {
  const std::string terminated(source);
  return QCoreApplication::translate(kTranslationContext, terminated.c_str());
}

struct ReasonWords {
  std::errc reason;
  const char* words;
};

// The reasons a file or directory of a conversion fails for most often; the
// English words are the system's own on Linux.
constexpr ReasonWords kReasonWords[] = {
    {std::errc::no_such_file_or_directory, QT_TRANSLATE_NOOP("WindowText", "No such file or directory")},
    {std::errc::permission_denied, QT_TRANSLATE_NOOP("WindowText", "Permission denied")},
    {std::errc::operation_not_permitted, QT_TRANSLATE_NOOP("WindowText", "Operation not permitted")},
    {std::errc::no_space_on_device, QT_TRANSLATE_NOOP("WindowText", "No space left on device")},
    {std::errc::is_a_directory, QT_TRANSLATE_NOOP("WindowText", "Is a directory")},
    {std::errc::not_a_directory, QT_TRANSLATE_NOOP("WindowText", "Not a directory")},
    {std::errc::file_exists, QT_TRANSLATE_NOOP("WindowText", "File exists")},
    {std::errc::read_only_file_system, QT_TRANSLATE_NOOP("WindowText", "Read-only file system")},
    {std::errc::filename_too_long, QT_TRANSLATE_NOOP("WindowText", "File name too long")},
    {std::errc::too_many_files_open, QT_TRANSLATE_NOOP("WindowText", "Too many open files")},
    {std::errc::too_many_symbolic_link_levels,
     QT_TRANSLATE_NOOP("WindowText", "Too many levels of symbolic links")},
    {std::errc::file_too_large, QT_TRANSLATE_NOOP("WindowText", "File too large")},
    {std::errc::io_error, QT_TRANSLATE_NOOP("WindowText", "Input/output error")},
    {std::errc::not_enough_memory, QT_TRANSLATE_NOOP("WindowText", "Cannot allocate memory")},
};

const char* const kUnknownError = QT_TRANSLATE_NOOP("WindowText", "unknown error");
const char* const kBatchStopped =
    QT_TRANSLATE_NOOP("WindowText", "Error: the batch conversion stopped\r\n%1");

QString ArgumentText(const MessageArgument& argument) {
  QString text;
  for (const MessagePiece& piece : argument.pieces)
    text += piece.reason         ? ReasonText(piece.reason)
            : piece.translatable ? Translated(piece.text)
                                 : Utf8(piece.text);
  return text;
}

}  // namespace

QString WindowText(MessageId id, const QStringList& values) {
  std::vector<std::string> filling;
  filling.reserve(static_cast<std::size_t>(values.size()));
  for (const QString& value : values) filling.push_back(value.toStdString());
  return Utf8(FillArguments(Translated(EnglishText(id)).toStdString(), filling));
}

QString WindowText(const Message& message) {
  QStringList values;
  for (const MessageArgument& argument : message.arguments) values << ArgumentText(argument);
  return WindowText(message.id, values);
}

QString TranslatedText(std::string_view marked) { return Translated(marked); }

QString ReasonText(const std::error_code& reason) {
  for (const ReasonWords& known : kReasonWords)
    if (reason == known.reason) return Translated(known.words);
  return QString::fromStdString(reason.message());
}

QString BatchStoppedText(const std::exception_ptr& failure) {
  QString reason = Translated(kUnknownError);
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    reason = ReasonText(std::make_error_code(std::errc::not_enough_memory));
  } catch (const std::system_error& e) {
    reason = ReasonText(e.code());
  } catch (...) {
    // Any other exception's text is no sentence of the window's.
  }
  return Translated(kBatchStopped).arg(reason);
}

QString WindowFilter(std::span<const FileFilter> filters) {
  QStringList parts;
  for (const FileFilter& filter : filters) parts << WindowText(filter.description) << Utf8(filter.masks);
  return parts.join(QLatin1Char('|'));
}

}  // namespace trelvane
