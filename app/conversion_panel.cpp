#include "conversion_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include <fstream>
#include <optional>
#include <span>

#include "file_names.h"
#include "memo.h"
#include "qt_platform.h"
#include "trelvane/single_command.h"
#include "ui_Trelvane_unit.h"
#include "window_texts.h"

namespace trelvane {
namespace {

QString ItemText(CharsetIndex charset) { return TranslatedText(CharsetItemText(charset)); }

// The input list has one more position than it has entries: the last.
constexpr int kInputListSize = InputListPosition(SourceCharset::Careful()) + 1;

// The line-ending list, in the order of LineEndings (kKeep, kLf, kCrLf).
constexpr const char* kLineEndingEntries[] = {
    QT_TRANSLATE_NOOP("WindowText", "Keep"),
    "LF",
    "CR LF",
};

// The beginning of a UTF-8 output, at most kPreviewByteLimit bytes of it and
// no overlong line, with a note when it shows less than the file. Only a
// regular file is read: a pipe at the output name would block the window.
std::optional<QString> OutputPreview(const std::filesystem::path& output) {
  if (!IsExistingFile(output)) return std::nullopt;
  std::ifstream file(output, std::ios::binary);
  QByteArray bytes(static_cast<qsizetype>(kPreviewByteLimit), '\0');
  file.read(bytes.data(), bytes.size());
  bytes.truncate(static_cast<qsizetype>(file.gcount()));
  const bool more_follows = file && file.peek() != std::ifstream::traits_type::eof();
  const PreviewExtent extent =
      PreviewExtentOf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size())),
                      more_follows);
  // A byte order mark at the start is taken as one, not shown as a character.
  QString text =
      WithQtLineBreaks(QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(extent.length)));
  // The last line's break ends it; it starts no empty line of its own.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  if (extent.cut) text += QLatin1Char('\n') + WindowText(MessageId::kPreviewCut);
  return text;
}

}  // namespace

void SelectListPosition(QComboBox& list, std::int64_t position) {
  if (position < -1 || position >= list.count()) return;
  const QSignalBlocker quiet(list);
  list.setCurrentIndex(static_cast<int>(position));
}

void SetListEntries(QComboBox& list, const QStringList& entries) {
  const QSignalBlocker quiet(list);
  list.clear();
  list.addItems(entries);
  list.setCurrentIndex(-1);
}

ConversionPanel::ConversionPanel(Ui::TTrelvaneForm& ui, SettingsValues& settings)
    : settings_(settings),
      input_list_(*ui.InputFileFormatComboBox),
      output_list_(*ui.OutputFileFormatComboBox),
      all_characters_box_(*ui.AllCharactersCheckBox),
      line_endings_list_(*ui.LineEndingsComboBox),
      results_(*ui.ResultsMemo),
      preview_(*ui.OutputMemo) {}

void ConversionPanel::Fill() {
  QStringList input_entries;
  for (int position = 0; position < kInputListSize; ++position)
    input_entries << TranslatedText(SourceItemText(SourceOfInputListPosition(position)));
  QStringList output_entries;
  for (CharsetIndex charset = 0; charset < kCharsetCount; ++charset) output_entries << ItemText(charset);

  SetListEntries(input_list_, input_entries);
  if (settings_.EFormFillerMode) settings_.InputCharset = kKbl;
  SelectListPosition(input_list_, std::int64_t{settings_.InputCharset} + 1);

  SetListEntries(output_list_, output_entries);
  if (settings_.EFormFillerMode) settings_.OutputCharset = kUtf8Bom;
  SelectListPosition(output_list_, settings_.OutputCharset);

  all_characters_box_.setChecked(settings_.AllCharacters);
  SetListEntries(line_endings_list_,
                 {TranslatedText(kLineEndingEntries[0]), QString::fromLatin1(kLineEndingEntries[1]),
                  QString::fromLatin1(kLineEndingEntries[2])});
  // A value the list has no entry for (the file may hold anything) is keep.
  const int line_endings = settings_.LineEndingsChoice;
  SelectListPosition(line_endings_list_, line_endings >= 0 && line_endings < 3 ? line_endings : 0);
}

void ConversionPanel::Store() {
  InputListChanged();
  OutputListChanged();
}

void ConversionPanel::InputListChanged() { settings_.InputCharset = input_list_.currentIndex() - 1; }

void ConversionPanel::OutputListChanged() { settings_.OutputCharset = output_list_.currentIndex(); }

void ConversionPanel::AllCharactersBoxChanged() { settings_.AllCharacters = all_characters_box_.isChecked(); }

void ConversionPanel::LineEndingsListChanged() {
  settings_.LineEndingsChoice = line_endings_list_.currentIndex();
}

ConversionOptions ConversionPanel::ChosenConversion() const {
  ConversionOptions options;
  options.all_characters = all_characters_box_.isChecked();
  switch (line_endings_list_.currentIndex()) {
    case 1:
      options.line_endings = LineEndings::kLf;
      break;
    case 2:
      options.line_endings = LineEndings::kCrLf;
      break;
    default:
      options.line_endings = LineEndings::kKeep;
      break;
  }
  return options;
}

SourceCharset ConversionPanel::ShownInputCharset() const {
  return SourceOfInputListPosition(input_list_.currentIndex());
}

CharsetIndex ConversionPanel::ShownOutputCharset() const {
  return OutputCharsetFromListPosition(output_list_.currentIndex());
}

void ConversionPanel::ShowOutputCharset(CharsetIndex charset) { SelectListPosition(output_list_, charset); }

QString ConversionPanel::InputItemText(CharsetIndex charset) const {
  return input_list_.itemText(InputListPosition(charset));
}

void ConversionPanel::ClearMemos() {
  preview_.clear();
  results_.clear();
}

void ConversionPanel::AppendResult(const QString& line) { AppendMemoLine(results_, line); }

void ConversionPanel::ResultsFromTheStart() {
  QTextCursor caret = results_.textCursor();
  caret.movePosition(QTextCursor::Start);
  results_.setTextCursor(caret);
  results_.setFocus();
}

void ConversionPanel::ShowPreview(const QString& text) { preview_.setPlainText(text); }

void ConversionPanel::ShowPreviewOf(const std::filesystem::path& output) {
  if (const std::optional<QString> preview = OutputPreview(output)) ShowPreview(*preview);
}

}  // namespace trelvane
