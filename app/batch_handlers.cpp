// The "Batch convert" tab's buttons and check box.
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <utility>

#include "batch_tab.h"
#include "platform.h"
#include "trelvane/directory_picks.h"
#include "ui_Trelvane_unit.h"

namespace trelvane {

// The controls are bound as references here, so setupUi must have run on `ui` before.
BatchTab::BatchTab(Ui::TTrelvaneForm& ui, QWidget& form, Platform& platform, SettingsValues& settings,
                   ConversionPanel& panel, Window window)
    : form_(form),
      platform_(platform),
      settings_(settings),
      panel_(panel),
      window_(std::move(window)),
      input_directory_edit_(*ui.InputDirectoryNameEdit),
      output_directory_edit_(*ui.OutputDirectoryNameEdit),
      extensions_edit_(*ui.FileExtensionsEdit),
      subdirectories_box_(*ui.IncludeSubdirectoriesCheckBox),
      progress_bar_(*ui.ConvertProgressBar),
      progress_label_(*ui.ConvertProgressLabel),
      start_button_(*ui.StartBatchConversionButton),
      stop_button_(*ui.StopBatchConversionButton),
      open_input_directory_button_(*ui.OpenInputDirectoryButton),
      open_output_directory_button_(*ui.OpenOutputDirectoryButton) {}

// Only the extensions and the check box come from the settings; the directories start empty in
// each session.
void BatchTab::Fill() {
  input_directory_.clear();
  input_dialog_directory_.clear();
  output_directory_.clear();
  output_dialog_directory_.clear();
  extensions_edit_.setText(QString::fromStdString(settings_.FileExtensions));
  subdirectories_box_.setChecked(settings_.IncludeSubdirectories);
}

// The extensions edit has no change handler, so its text is fetched here. The check box is copied
// again by the handler that also serves its signal.
void BatchTab::Store() {
  settings_.FileExtensions = extensions_edit_.text().toStdString();
  IncludeSubdirectoriesBoxChanged();
}

void BatchTab::StartBatchConversionButtonClick() {
  // A click that arrives while an earlier run unwinds returns at once.
  if (!runner_.running()) Run();
}

void BatchTab::StopBatchConversionButtonClick() {
  // This only asks; the run ends later, when it next gets control. Start is enabled at once all
  // the same, and a click on it before then is turned away by the running() check above.
  runner_.RequestStop();
  stop_button_.setEnabled(false);
  start_button_.setEnabled(true);
}

void BatchTab::OpenInputDirectoryButtonClick() {
  OpenInputDirectory(platform_.ChooseDirectory(&form_, QCoreApplication::translate("BatchTab", "Select input directory"), input_dialog_directory_));
}

void BatchTab::OpenInputDirectory(const QString& chosen) {
  const std::optional<InputDirectoryPick> pick = PickInputDirectory(chosen.toStdString(), NativePathStyle());
  // Without a pick, both edits and both remembered directories keep their values.
  if (!pick) return;
  input_dialog_directory_ = QString::fromStdString(pick->input_directory);
  input_directory_edit_.setText(input_dialog_directory_);
  // Choosing an input directory also replaces the output directory, even one typed by hand.
  output_dialog_directory_ = QString::fromStdString(pick->output_directory);
  output_directory_edit_.setText(output_dialog_directory_);
}

void BatchTab::OpenOutputDirectoryButtonClick() {
  const QString chosen = platform_.ChooseDirectory(
      &form_, QCoreApplication::translate("BatchTab", "Select output directory"), output_dialog_directory_);
  // Changes the output side only. The result is remembered and handed to the next directory
  // dialog.
  output_dialog_directory_ = QString::fromStdString(PickOutputDirectory(chosen.toStdString(), NativePathStyle()));
  output_directory_edit_.setText(output_dialog_directory_);
}

void BatchTab::IncludeSubdirectoriesBoxChanged() {
  // A run asks for this value through settings_, not through the check box, so the two must be
  // kept equal.
  settings_.IncludeSubdirectories = subdirectories_box_.isChecked();
}

}  // namespace trelvane
