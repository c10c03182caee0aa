// The main window: a shell over one class per tab (single file, batch,
// about), the two charset lists and the two memos below the tabs, and the
// settings the tabs keep. The handlers, named after their control and
// event, forward to the tab that owns the control.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform.h"
#include "settings.h"
#include "trelvane/charsets.h"
#include "trelvane/file_convert.h"
#include "trelvane/settings_model.h"

namespace Ui {
class TTrelvaneForm;
}

namespace trelvane {

class AboutTab;
class BatchTab;
class ConversionPanel;
class SingleFileTab;

/// What the window holds at one moment: the settings model's values as the
/// handlers keep them, and what else the tabs remember. A copy.
struct TrelvaneFormState {
  SettingsValues Settings;
  std::int64_t ReplacedLetterCount = 0;
  QString DefaultFileExtensions;
  QString InputDirectory;
  QString OutputDirectory;
  QString InputDialogDirectory;
  QString OutputDialogDirectory;
  QString IniFileName;  // fixed at start-up
};

class TTrelvaneForm final : public QWidget {
  Q_OBJECT

 public:
  /// Creating the window runs FormCreate: the settings are read from the
  /// file that `settings_location` leads to.
  TTrelvaneForm(Platform& platform, const SettingsLocation& settings_location, QWidget* parent = nullptr);
  ~TTrelvaneForm() override;

  /// A copy of what the window holds now.
  TrelvaneFormState State() const;

  /// The program's one message box, centred over `form`; returns the button
  /// that closed it.
  int ShowCentredMessage(const QString& text, MessageType type, QMessageBox::StandardButtons buttons,
                         QWidget* form);

  /// What the last FormClose did with the settings file.
  SaveOutcome LastSettingsSave() const { return last_settings_save_; }

  // Event handlers, named after their control and event.
  void FormCreate();
  void FormShow();
  void FormClose();
  void InputFileFormatComboBoxChange();
  void OutputFileFormatComboBoxChange();
  void OpenOutputFileCheckBoxChange();
  void AllCharactersCheckBoxChange();
  void LineEndingsComboBoxChange();
  void OutputFileComboBoxChange();
  void IncludeSubdirectoriesCheckBoxChange();
  void OpenInputFileButtonClick();
  /// Takes `path` as "Open input file" takes a chosen file: the name goes
  /// into the input edit and an output name is proposed. For a file dropped
  /// on the window or named on the command line.
  void OpenInputFile(const QString& path);
  void ConvertSingleFileButtonClick();
  void OpenOutputFileButtonClick();

  /// Converts one file with the charsets the two lists show at this moment;
  /// the names are used exactly as given. Reports failures itself in message
  /// boxes; on the "Single file" tab it also fills the two memos. An output
  /// name that leads to something other than a regular file (a folder, a
  /// pipe, a device) is refused before anything is opened.
  void ConvertFile(const std::filesystem::path& input, const std::filesystem::path& output);

  void StartBatchConversionButtonClick();
  void StopBatchConversionButtonClick();
  void OpenInputDirectoryButtonClick();
  /// Takes `directory` as the input directory picker takes a chosen one, and
  /// proposes the output directory beside it. For a folder dropped on the
  /// "Batch convert" tab.
  void OpenInputDirectory(const QString& directory);
  void OpenOutputDirectoryButtonClick();
  /// Stop was clicked, and no batch run has started since.
  bool BatchStopRequested() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectHandlers();
  void LayOutControls();
  void ConnectKeys();
  void AcceptFileDrops();
  bool Showing(const QWidget* page) const;

  Platform& platform_;
  SettingsLocation settings_location_;
  std::unique_ptr<Ui::TTrelvaneForm> ui_;
  SettingsValues settings_;
  QString ini_file_name_;
  std::unique_ptr<ConversionPanel> panel_;
  std::unique_ptr<SingleFileTab> single_;
  std::unique_ptr<BatchTab> batch_;
  std::unique_ptr<AboutTab> about_;
  SaveOutcome last_settings_save_ = SaveOutcome::kNothingChanged;
  bool close_after_batch_run_ = false;  // closed during a run: close once it has unwound
};

}  // namespace trelvane
