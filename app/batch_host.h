// The window as the host of a batch run: the run reads the tab's controls and
// reports through them, converts through the window's ConvertFile, and lets
// the window handle events after every file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "trelvane/batch_run.h"

namespace trelvane {

class TTrelvaneForm;

class WindowBatchHost final : public BatchHost {
 public:
  explicit WindowBatchHost(TTrelvaneForm& form) : form_(form) {}

  std::filesystem::path InputDirectoryText() override;
  std::filesystem::path OutputDirectoryText() override;
  std::string FileExtensionsText() override;
  bool IncludeSubdirectories() override;
  std::string MissingChoice() override;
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
  std::int64_t lossy_file_count_ = 0;  // files that lost characters or look like another charset
};

}  // namespace trelvane
