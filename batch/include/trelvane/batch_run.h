// The batch run of the "Batch convert" tab: checks the two directories,
// walks the input tree once per extension item and hands every file found to
// the host, with progress, a stop button and a final report.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

namespace trelvane {

/// What the tab's controls show. Idle: normal cursor, Start enabled, Stop
/// disabled. Checking and running: busy cursor, Start disabled, Stop enabled.
enum class BatchState { kIdle, kChecking, kRunning };

/// What a run needs from the window (or from a test). Every call comes from
/// the thread that called BatchRun::Start.
class BatchHost {
 public:
  virtual ~BatchHost() = default;

  /// The texts of the two directory edits and of the extension edit, and the
  /// "Include subdirectories" box. Read when the run gets to them: the
  /// directories once, the box anew for each extension item.
  virtual std::filesystem::path InputDirectoryText() = 0;
  virtual std::filesystem::path OutputDirectoryText() = 0;
  virtual std::string FileExtensionsText() = 0;
  virtual bool IncludeSubdirectories() = 0;
  /// Empty when the run can convert with the charsets chosen now; otherwise
  /// the message that asks for the missing choice. Asked once, at the start.
  virtual std::string MissingChoice() = 0;

  virtual void EnterState(BatchState state) = 0;
  /// Stop was clicked: disable Stop, enable Start; the cursor stays.
  virtual void ShowStopRequested() = 0;
  /// Empty the output box, then the results box.
  virtual void ClearMemos() = 0;
  /// A modal information message with an OK button. Texts are UTF-8 and
  /// carry "\r\n" between lines.
  virtual void ShowMessage(const std::string& text) = 0;
  /// Bar position 0..100 and the label under it.
  virtual void SetProgress(int position, const std::string& label) = 0;
  /// Converts one file with the charsets selected now. The run does not look
  /// at what it did: every call counts as one converted file.
  virtual void ConvertFile(const std::filesystem::path& input,
                           const std::filesystem::path& output) = 0;
  /// Lets the window handle pending events; a click on Stop, a new click on
  /// Start or closing the window can arrive here.
  virtual void ProcessEvents() = 0;
  /// Add the report to the results box, put its caret at the start and give
  /// the focus to the input directory button.
  virtual void ReportCompletion(const std::string& text) = 0;
};

/// The run and its stop flag. One object per tab; at most one run of it is in
/// progress at a time.
class BatchRun {
 public:
  /// Click on Start. Does nothing when a run of this object is still in
  /// progress (a click that arrives while an earlier run unwinds after Stop).
  /// Any exception from the host ends the run with a message and the idle
  /// state; nothing leaves this function unless showing that message fails.
  void Start(BatchHost& host);

  /// Click on Stop: the run in progress, if any, ends after the file being
  /// converted; the buttons swap at once.
  void Stop(BatchHost& host);

  /// The stop flag alone, for closing the window. Safe from any thread and
  /// from a signal handler.
  void RequestStop() noexcept { stop_requested_.store(true); }

  bool running() const noexcept { return running_; }
  bool stop_requested() const noexcept { return stop_requested_.load(); }

 private:
  void Run(BatchHost& host);

  std::atomic<bool> stop_requested_{false};
  bool running_ = false;
};

}  // namespace trelvane
