// The window as the observer of a batch run: it hands the run the tab's
// directories, extensions and charset choices, and shows what the run
// reports in the tab's controls, message boxes and the results box, letting
// the window handle events after every file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "trelvane/batch_run.h"

namespace trelvane {

class TTrelvaneForm;

/// What the tab's controls show. Idle: normal cursor, Start enabled, Stop
/// disabled. Checking and running: busy cursor, Start disabled, Stop enabled.
enum class BatchState { kIdle, kChecking, kRunning };

class WindowBatchHost final : public BatchObserver {
 public:
  explicit WindowBatchHost(TTrelvaneForm& form) : form_(form) {}

  /// Click on Start: one run of `runner` with the tab's texts as they are
  /// now. Any exception ends the run with a message and the idle state.
  void Run(BatchRunner& runner);
  /// Click on Stop: the run in progress, if any, ends after the file being
  /// converted; the buttons swap at once.
  void Stop(BatchRunner& runner);

  BatchConversion Conversion() override;
  bool IncludeSubdirectories() override;
  void CheckFailed(BatchCheck check, const std::filesystem::path& text, const std::error_code& reason) override;
  void CreatingOutputDirectory(const std::filesystem::path& text) override;
  void WalkStarting() override;
  void InvalidItem(const std::string& item, const std::string& mask) override;
  void UnreadableDirectories(const std::vector<UnreadableDirectory>& list) override;
  void FileSkipped(const BatchJob& job) override;
  void FileDone(const BatchJob& job, const ConvertFileResult& result) override;
  void Progress(int percent, const std::string& item) override;
  void BetweenFiles() override;
  void Finished(const BatchCounts& counts) override;

 private:
  void EnterState(BatchState state);
  void ShowMessage(const std::string& text);
  void SetProgress(int position, const std::string& label);

  TTrelvaneForm& form_;
};

}  // namespace trelvane
