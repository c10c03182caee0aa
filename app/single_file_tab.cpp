// The "Single file" tab: its buttons and the window's file conversion around
// the Qt-free core.
#include "single_file_tab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "conversion_panel.h"
#include "file_names.h"
#include "platform.h"
#include "qt_platform.h"
#include "trelvane/conversion_report.h"
#include "trelvane/output_naming.h"
#include "trelvane/single_command.h"
#include "ui_Trelvane_unit.h"
#include "window_texts.h"

namespace trelvane {
namespace {

constexpr const char* kNamingEntries[] = {
    QT_TRANSLATE_NOOP("WindowText", "filename + _out + original file extention"),
    QT_TRANSLATE_NOOP("WindowText", "filename + _out.txt"),
    QT_TRANSLATE_NOOP("WindowText", "filename + .ffdata (ABBYY eFormFiller format)"),
};

}  // namespace

SingleFileTab::SingleFileTab(Ui::TTrelvaneForm& ui, QWidget& form, Platform& platform,
                             SettingsValues& settings, ConversionPanel& panel, std::function<bool()> showing)
    : form_(form),
      platform_(platform),
      settings_(settings),
      panel_(panel),
      showing_(std::move(showing)),
      input_name_(*ui.InputFileNameEdit),
      output_name_(*ui.OutputFileNameEdit),
      naming_list_(*ui.OutputFileComboBox),
      open_output_box_(*ui.OpenOutputFileCheckBox),
      open_input_button_(*ui.OpenInputFileButton),
      convert_button_(*ui.ConvertSingleFileButton),
      open_output_button_(*ui.OpenOutputFileButton) {}

void SingleFileTab::Fill() {
  QStringList naming_entries{TranslatedText(kNamingEntries[0]), TranslatedText(kNamingEntries[1])};
  if (settings_.EFormFillerMode) naming_entries << TranslatedText(kNamingEntries[2]);
  SetListEntries(naming_list_, naming_entries);
  SelectListPosition(naming_list_, settings_.EFormFillerMode ? static_cast<int>(NamingMode::kFfdata)
                                                             : settings_.AutoNamingMode);
  NamingListChanged();

  open_output_box_.setChecked(settings_.OpenAfterConversion);
  output_name_.clear();
}

void SingleFileTab::NamingListChanged() {
  const int position = naming_list_.currentIndex();
  const std::optional<NamingMode> naming_mode = NamingModeAt(position);
  const std::optional<std::string> proposal =
      ProposeOutputFileName(input_name_.text().toStdString(), naming_mode, NativePathStyle());
  if (proposal) output_name_.setText(QString::fromStdString(*proposal));

  // Only eFormFiller mode offers the third entry, and only it ties the
  // output charset to the naming mode.
  if (naming_list_.count() == 3) {
    settings_.OutputCharset = EFormFillerOutputCharset(naming_mode, settings_.OutputCharset);
    panel_.ShowOutputCharset(settings_.OutputCharset);
  }
  settings_.AutoNamingMode = position;
}

void SingleFileTab::OpenOutputFileBoxChanged() {
  settings_.OpenAfterConversion = open_output_box_.isChecked();
}

bool SingleFileTab::Ready() const { return convert_button_.isEnabled(); }

void SingleFileTab::EnableButtons(bool enabled) {
  convert_button_.setEnabled(enabled);
  open_input_button_.setEnabled(enabled);
  open_output_button_.setEnabled(enabled);
}

void SingleFileTab::ShowMessage(const trelvane::Message& message) {
  ShowMessageBox(platform_, message, &form_);
}

bool SingleFileTab::ConvertFile(const std::filesystem::path& input, const std::filesystem::path& output) {
  // The lists and boxes as they are now.
  const SourceCharset input_charset = panel_.ShownInputCharset();
  const CharsetIndex output_charset = panel_.ShownOutputCharset();
  ConvertFileOptions options;
  // Opening a pipe or a device would block the window until something reads
  // or writes it, and there would be no file to show afterwards.
  options.regular_files_only = true;
  options.conversion = panel_.ChosenConversion();
  const ConvertFileResult result =
      trelvane::ConvertFile(input, output, input_charset, output_charset, options);
  return ShowFileConversion(input, output, result);
}

bool SingleFileTab::ShowFileConversion(const std::filesystem::path& input,
                                       const std::filesystem::path& output, const ConvertFileResult& result) {
  const bool single_tab = showing_();
  if (single_tab) panel_.ClearMemos();
  // What the window keeps of the call: the charsets it used (a file that
  // was never read leaves them as the previous call did) and its count.
  const bool read = result.error != FileError::kInputMissing && result.error != FileError::kInputUnreadable;
  if (read) {
    settings_.InputCharset = InputListPosition(result.source()) - 1;
    settings_.OutputCharset = result.output_charset;
  }
  replaced_letter_count_ =
      read && result.error != FileError::kInvalidCharset ? result.replaced_letter_count : 0;

  const ConversionReport report = ReportConversion(
      result, ReportStyle::kWindow, {TextFromPath(input).toStdString(), TextFromPath(output).toStdString()});
  for (const ReportLine& line : report.lines) {
    if (line.weight == ReportWeight::kError)
      ShowMessage(line.message);
    else if (single_tab)
      panel_.AppendResult(WindowText(line.message));
  }
  if (single_tab && report.output_is_result && IsUtf8(result.output_charset)) {
    panel_.ShowPreviewOf(output);
  }
  return report.output_is_result;
}

void SingleFileTab::ConvertSingleFileButtonClick() {
  const auto message = [this](MessageId id) { ShowMessage({id, {}}); };
  const QString input_name = input_name_.text();
  if (input_name.isEmpty()) {
    message(MessageId::kPleaseSelectInputFile);
    return;
  }
  const std::filesystem::path input = PathFromText(input_name);
  if (!IsExistingFile(input)) {
    message(MessageId::kInputFileDoesNotExist);
    return;
  }

  EnableButtons(false);
  form_.setCursor(Qt::WaitCursor);
  bool output_is_result = false;
  {
    // Whatever leaves the conversion, the tab comes back usable.
    struct Restore {
      SingleFileTab& tab;
      ~Restore() {
        tab.EnableButtons(true);
        tab.form_.unsetCursor();
      }
    } restore{*this};
    // The conversion lets no events through, so show the disabled buttons
    // (and with them the hourglass) before it starts.
    for (QPushButton* button : {&convert_button_, &open_input_button_, &open_output_button_})
      button->repaint();
    output_is_result = ConvertFile(input, PathFromText(output_name_.text()));
  }

  panel_.ResultsFromTheStart();
  open_input_button_.setFocus();

  // Whether the desktop could open it is not the program's concern.
  if (output_is_result && open_output_box_.isChecked()) platform_.OpenDocument(output_name_.text());
}

void SingleFileTab::OpenInputFileButtonClick() {
  const std::optional<QString> chosen = platform_.ChooseFileToOpen(&form_, WindowFilter(kInputFileFilters));
  if (chosen) OpenInputFile(*chosen);
}

void SingleFileTab::OpenInputFile(const QString& path) {
  input_name_.setText(path);
  NamingListChanged();
}

void SingleFileTab::OpenOutputFileButtonClick() {
  const std::optional<QString> chosen =
      platform_.ChooseFileToSave(&form_, WindowFilter(OutputFileFilters(settings_.EFormFillerMode)));
  if (chosen) output_name_.setText(*chosen);
}

}  // namespace trelvane
