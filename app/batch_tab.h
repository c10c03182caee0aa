// The "Batch convert" tab: the two directories, the extensions, the
// subdirectories box, the progress bar and the four buttons. It observes the
// batch run it starts: it hands the run the tab's directories and
// extensions and the conversion panel's choices, and shows what the run
// reports in its controls, message boxes and the results box, letting the
// window handle events after every file.
#pragma once

#include <QString>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform.h"
#include "trelvane/batch_run.h"
#include "trelvane/messages.h"
#include "trelvane/settings_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace Ui {
class TTrelvaneForm;
}

namespace trelvane {

class ConversionPanel;

/// What the tab's controls show. Idle: normal cursor, Start enabled, Stop
/// disabled. Checking and running: busy cursor, Start disabled, Stop enabled.
enum class BatchState { kIdle, kChecking, kRunning };

class BatchTab final : private BatchObserver {
 public:
  /// Messages are centred over `form`, whose cursor shows a run.
  /// `single_tab_showing` tells whether the "Single file" tab is the one
  /// shown: its memos then follow each file of the run.
  BatchTab(Ui::TTrelvaneForm& ui, QWidget& form, Platform& platform, SettingsValues& settings,
           ConversionPanel& panel, std::function<bool()> single_tab_showing);

  /// The extensions and the box as the settings hold them, no directories.
  void Fill();
  /// The extensions and the box into the settings, as closing saves them.
  void Store();

  void IncludeSubdirectoriesBoxChanged();
  /// Click on Start: one run with the tab's texts as they are now. Any
  /// exception ends the run with a message and the idle state.
  void StartBatchConversionButtonClick();
  /// Click on Stop: the run in progress, if any, ends after the file being
  /// converted; the buttons swap at once.
  void StopBatchConversionButtonClick();
  void OpenInputDirectoryButtonClick();
  void OpenInputDirectory(const QString& directory);
  void OpenOutputDirectoryButtonClick();

  /// The run in progress, if any, ends after the file being converted.
  void RequestStop() { runner_.RequestStop(); }
  bool Running() const { return runner_.running(); }
  bool StopRequested() const { return runner_.stop_requested(); }

  QString InputDirectory() const { return input_directory_; }
  QString OutputDirectory() const { return output_directory_; }
  QString InputDialogDirectory() const { return input_dialog_directory_; }
  QString OutputDialogDirectory() const { return output_dialog_directory_; }

 private:
  BatchConversion Conversion() override;
  bool IncludeSubdirectories() override;
  void CheckFailed(BatchCheck check, const std::filesystem::path& text,
                   const std::error_code& reason) override;
  void CreatingOutputDirectory(const std::filesystem::path& text) override;
  void WalkStarting() override;
  void InvalidItem(const std::string& item, const std::string& mask) override;
  void UnreadableDirectories(const std::vector<UnreadableDirectory>& list) override;
  void FileSkipped(const BatchJob& job) override;
  void FileDone(const BatchJob& job, const ConvertFileResult& result) override;
  void Progress(int percent, const std::string& item) override;
  void BetweenFiles() override;
  void Finished(const BatchCounts& counts) override;

  void Run();
  void EnterState(BatchState state);
  void ShowMessage(const QString& text, MessageType type);
  void ShowMessage(const Message& message);
  void SetProgress(int position, const QString& label);

  QWidget& form_;
  Platform& platform_;
  SettingsValues& settings_;
  ConversionPanel& panel_;
  std::function<bool()> single_tab_showing_;
  QLineEdit& input_directory_edit_;
  QLineEdit& output_directory_edit_;
  QLineEdit& extensions_edit_;
  QCheckBox& subdirectories_box_;
  QProgressBar& progress_bar_;
  QLabel& progress_label_;
  QPushButton& start_button_;
  QPushButton& stop_button_;
  QPushButton& open_input_directory_button_;
  QPushButton& open_output_directory_button_;

  BatchRunner runner_;
  QString input_directory_;
  QString output_directory_;
  QString input_dialog_directory_;
  QString output_dialog_directory_;
};

}  // namespace trelvane
