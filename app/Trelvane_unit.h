// The main window: three tabs, the two charset lists and the two memos
// below them, and the state that every handler shares.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform.h"
#include "settings.h"
#include "trelvane/batch_run.h"
#include "trelvane/charsets.h"
#include "trelvane/file_convert.h"

class QComboBox;

namespace Ui {
class TTrelvaneForm;
}

namespace trelvane {

/// Values shared by the window's handlers; only the GUI thread touches them.
struct TrelvaneFormState {
  CharsetIndex InputCharset = kAutodetect;  // input list position - 1
  CharsetIndex OutputCharset = kUtf8Bom;    // output list position
  std::int64_t ReplacedLetterCount = 0;
  std::int32_t AutoNamingMode = 0;  // naming list position, -1 for none
  bool OpenAfterConversion = false;
  bool IncludeSubdirectories = false;
  bool AllCharacters = false;  // whole-code-page conversion, single and batch
  bool EFormFillerMode = false;  // only the settings file turns it on
  QString FileExtensions;
  QString DefaultFileExtensions;
  QString InputDirectory;
  QString OutputDirectory;
  QString InputDialogDirectory;
  QString OutputDialogDirectory;
  QString IniFileName;  // fixed at start-up
};

/// Selects `position` in a list without running its change handler. A
/// position below -1 or past the last entry is ignored and the list keeps
/// its selection.
void SelectListPosition(QComboBox& list, std::int64_t position);

class TTrelvaneForm final : public QWidget {
  Q_OBJECT

 public:
  /// Creating the window runs FormCreate: the settings are read from the
  /// file that `settings_location` leads to.
  TTrelvaneForm(Platform& platform, const SettingsLocation& settings_location, QWidget* parent = nullptr);
  ~TTrelvaneForm() override;

  TrelvaneFormState& State() { return state_; }
  const TrelvaneFormState& State() const { return state_; }
  Platform& PlatformLayer() { return platform_; }
  Ui::TTrelvaneForm& Controls() { return *ui_; }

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
  /// boxes; on the "Single file" tab it also fills the two memos.
  void ConvertFile(const std::filesystem::path& input, const std::filesystem::path& output);
  /// What ConvertFile shows of a conversion, for one made elsewhere (a file
  /// of a batch run): failures in message boxes, and on the "Single file"
  /// tab the two memos.
  void ShowFileConversion(const std::filesystem::path& input, const std::filesystem::path& output,
                          const ConvertFileResult& result);

  void StartBatchConversionButtonClick();
  void StopBatchConversionButtonClick();
  void OpenInputDirectoryButtonClick();
  /// Takes `directory` as the input directory picker takes a chosen one, and
  /// proposes the output directory beside it. For a folder dropped on the
  /// "Batch convert" tab.
  void OpenInputDirectory(const QString& directory);
  void OpenOutputDirectoryButtonClick();
  /// Stop was clicked, and no batch run has started since.
  bool BatchStopRequested() const { return batch_runner_.stop_requested(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectHandlers();
  void LayOutControls();
  void ConnectKeys();
  void FillAboutPage();
  void AcceptFileDrops();

  Platform& platform_;
  SettingsLocation settings_location_;
  std::unique_ptr<Ui::TTrelvaneForm> ui_;
  TrelvaneFormState state_;
  SaveOutcome last_settings_save_ = SaveOutcome::kNothingChanged;
  ConvertFileResult last_convert_file_;
  BatchRunner batch_runner_;
  bool close_after_batch_run_ = false;  // closed during a run: close once it has unwound
};

}  // namespace trelvane
