// The "Batch convert" tab as the observer of the run it starts.
#include "batch_tab.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <exception>

#include "conversion_panel.h"
#include "file_names.h"
#include "platform.h"
#include "trelvane/batch_paths.h"
#include "trelvane/extension_list.h"
#include "trelvane/single_command.h"
#include "window_texts.h"

namespace trelvane {

namespace fs = std::filesystem;

// Makes one whole run: runner_ calls back into this object through the observer methods below and
// returns when it is done. A normal return does not touch the buttons, because CheckFailed,
// InvalidItem and Finished enter kIdle themselves.
void BatchTab::Run() {
  EnterState(BatchState::kChecking);
  panel_.ClearMemos();

  input_directory_ = input_directory_edit_.text();
  output_directory_ = output_directory_edit_.text();
  // Stored in the settings as well as used for the request, so a run also updates what will be
  // saved on closing.
  settings_.FileExtensions = extensions_edit_.text().toStdString();
  BatchRequest request;
  request.input_text = PathFromText(input_directory_);
  request.output_text = PathFromText(output_directory_);
  request.items = SplitExtensionList(settings_.FileExtensions);

  // An error no step handles would leave the tab busy with Start disabled;
  // report it and give the user the tab back instead.
  std::exception_ptr failure;
  try {
    runner_.Run(request, *this);
    return;
  } catch (...) {
    // Keeping the exception lets the message be shown after the catch block has ended, when it no
    // longer counts as being handled.
    failure = std::current_exception();
  }
  ShowMessage(BatchStoppedText(failure), MessageType::kError);
  EnterState(BatchState::kIdle);
}

// Asked for by the runner through the observer interface, not put into the request by Run.
BatchConversion BatchTab::Conversion() { return window_.conversion(); }

bool BatchTab::IncludeSubdirectories() { return settings_.IncludeSubdirectories; }

void BatchTab::CheckFailed(BatchCheck check, const fs::path& text, const std::error_code& /*reason*/) {
  switch (check) {
    case BatchCheck::kNoInputCharset:
      ShowMessage({MessageId::kPleaseSelectInputCharset, {}});
      break;
    case BatchCheck::kNoOutputCharset:
      ShowMessage({MessageId::kPleaseSelectOutputCharset, {}});
      break;
    case BatchCheck::kNoInputDirectory:
      ShowMessage({MessageId::kPleaseSelectInputDirectory, {}});
      break;
    case BatchCheck::kInputDirectoryMissing:
      // The one failed check that still ends with a report, of no files.
      ShowMessage(InputDirectoryMissingMessage(text));
      // Value-initialised counts, so the report is built from zeros. Finished also enters kIdle,
      // hence the return past the call at the end.
      Finished({});
      return;
    case BatchCheck::kNoOutputDirectory:
      ShowMessage({MessageId::kPleaseSelectOutputDirectory, {}});
      break;
    case BatchCheck::kOutputDirectoryFailed:
      ShowMessage(OutputDirectoryFailedMessage(text));
      break;
  }
  EnterState(BatchState::kIdle);
}

void BatchTab::CreatingOutputDirectory(const fs::path& text) {
  ShowMessage(OutputDirectoryAnnouncement(text));
}

void BatchTab::WalkStarting() {
  // Progress is reset here and not in Run, so a run that fails its checks leaves the bar and label
  // of the previous one standing.
  EnterState(BatchState::kRunning);
  SetProgress(0, WindowText(MessageId::kProgressNone));
}

// Goes back to idle without a completion report, unlike a missing input directory.
void BatchTab::InvalidItem(const std::string& /*item*/, const std::string& mask) {
  ShowMessage({MessageId::kInvalidFileMask, {mask}});
  EnterState(BatchState::kIdle);
}

void BatchTab::UnreadableDirectories(const std::vector<UnreadableDirectory>& list) {
  ShowMessage(UnreadableDirectoriesMessage(list));
}

void BatchTab::FileSkipped(const BatchJob& job) {
  // The notice is optional; a job without one is passed over without a message box.
  if (job.notice) ShowMessage(*job.notice);
}

void BatchTab::FileDone(const BatchJob& job, const ConvertFileResult& result) {
  window_.show_file(job.input, job.output, result);
}

void BatchTab::Progress(int percent, const std::string& item) {
  SetProgress(percent, WindowText(ProgressLabel(percent, item)));
}

// The run occupies the thread that handles the window's events, so this is where a waiting click
// on Stop or a request to close gets its turn. Their handlers run on top of the unfinished run.
void BatchTab::BetweenFiles() { platform_.ProcessPendingEvents(); }

void BatchTab::Finished(const BatchCounts& counts) {
  panel_.AppendResult(WindowText(CompletionReport(counts.written, counts.skipped)));
  for (const auto& line : CountLines(counts)) panel_.AppendResult(WindowText(line));
  panel_.ResultsFromTheStart();
  // Focus moves before EnterState disables the Stop button, which would lose it if it had it.
  open_input_directory_button_.setFocus();
  EnterState(BatchState::kIdle);
}

// kChecking and kRunning look the same in the controls; only kIdle differs.
void BatchTab::EnterState(BatchState state) {
  const bool idle = state == BatchState::kIdle;
  if (idle) {
    form_.unsetCursor();
  } else {
    form_.setCursor(Qt::WaitCursor);
  }
  start_button_.setEnabled(idle);
  stop_button_.setEnabled(!idle);
}

void BatchTab::ShowMessage(const QString& text, MessageType type) {
  platform_.ShowMessage(text, type, QMessageBox::Ok, &form_);
}

void BatchTab::ShowMessage(const Message& message) {
  // The message id alone decides between the error and the information style of the box.
  ShowMessage(WindowText(message), IsError(message.id) ? MessageType::kError : MessageType::kInformation);
}

void BatchTab::SetProgress(int position, const QString& label) {
  progress_bar_.setValue(position);
  QLabel& caption = progress_label_;
  caption.setText(label);
  // The label sizes itself to its text, as every label of the window does,
  // and a screen reader hears what it shows, not the "0 %" of a fresh window.
  caption.resize(caption.sizeHint().width(), caption.height());
  caption.setAccessibleName(caption.text());
}

}  // namespace trelvane
