// The window as the host of a batch run: the run reads the tab's controls and
// reports through them, converts through the window's ConvertFile, and lets
// the window handle events after every file.
#pragma once

#include <QString>

#include <filesystem>
#include <string>

#include "trelvane/batch_run.h"

namespace trelvane {

class TTrelvaneForm;

/// A file name as the window shows it. On POSIX the bytes are taken as
/// UTF-8; a name that is not valid UTF-8 does not come back unchanged.
QString TextFromPath(const std::filesystem::path& path);

/// The file name a text stands for, in the operating system's own form.
std::filesystem::path PathFromText(const QString& text);

/// True when the window's text form of `path` leads back to the same path.
bool SurvivesAsText(const std::filesystem::path& path);

class WindowBatchHost final : public BatchHost {
 public:
  explicit WindowBatchHost(TTrelvaneForm& form) : form_(form) {}

  std::filesystem::path InputDirectoryText() override;
  std::filesystem::path OutputDirectoryText() override;
  std::string FileExtensionsText() override;
  bool IncludeSubdirectories() override;
  void EnterState(BatchState state) override;
  void ShowStopRequested() override;
  void ClearMemos() override;
  void ShowMessage(const std::string& text) override;
  void SetProgress(int position, const std::string& label) override;
  void ConvertFile(const std::filesystem::path& input, const std::filesystem::path& output) override;
  void ProcessEvents() override;
  void ReportCompletion(const std::string& text) override;

 private:
  TTrelvaneForm& form_;
  BatchState state_ = BatchState::kIdle;
};

}  // namespace trelvane
