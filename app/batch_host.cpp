#include "batch_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

#include <exception>

#include "Trelvane_unit.h"
#include "file_names.h"
#include "memo.h"
#include "trelvane/batch_paths.h"
#include "trelvane/extension_list.h"
#include "trelvane/single_command.h"
#include "ui_Trelvane_unit.h"
#include "window_texts.h"

namespace trelvane {

namespace fs = std::filesystem;

void WindowBatchHost::Run(BatchRunner& runner) {
  EnterState(BatchState::kChecking);
  Ui::TTrelvaneForm& ui = form_.Controls();
  ui.OutputMemo->clear();
  ui.ResultsMemo->clear();

  TrelvaneFormState& state = form_.State();
  state.InputDirectory = ui.InputDirectoryNameEdit->text();
  state.OutputDirectory = ui.OutputDirectoryNameEdit->text();
  state.FileExtensions = ui.FileExtensionsEdit->text();
  BatchRequest request;
  request.input_text = PathFromText(state.InputDirectory);
  request.output_text = PathFromText(state.OutputDirectory);
  request.items = SplitExtensionList(state.FileExtensions.toStdString());

  // An error no step handles would leave the tab busy with Start disabled;
  // report it and give the user the tab back instead.
  std::string failure;
  try {
    runner.Run(request, *this);
    return;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
    failure = "unknown error";
  }
  ShowMessage("Error: the batch conversion stopped\r\n" + failure);
  EnterState(BatchState::kIdle);
}

void WindowBatchHost::Stop(BatchRunner& runner) {
  runner.RequestStop();
  form_.Controls().StopBatchConversionButton->setEnabled(false);
  form_.Controls().StartBatchConversionButton->setEnabled(true);
}

BatchConversion WindowBatchHost::Conversion() {
  const Ui::TTrelvaneForm& ui = form_.Controls();
  BatchConversion conversion;
  conversion.from = InputCharsetFromListPosition(ui.InputFileFormatComboBox->currentIndex());
  conversion.to = OutputCharsetFromListPosition(ui.OutputFileFormatComboBox->currentIndex());
  // The window's code pages are the defaults.
  conversion.options.conversion.all_characters = ui.AllCharactersCheckBox->isChecked();
  return conversion;
}

bool WindowBatchHost::IncludeSubdirectories() { return form_.State().IncludeSubdirectories; }

void WindowBatchHost::CheckFailed(BatchCheck check, const fs::path& text, const std::error_code& /*reason*/) {
  switch (check) {
    case BatchCheck::kNoInputCharset:
      ShowMessage(std::string(kPleaseSelectInputCharset));
      break;
    case BatchCheck::kNoOutputCharset:
      ShowMessage(std::string(kPleaseSelectOutputCharset));
      break;
    case BatchCheck::kNoInputDirectory:
      ShowMessage("Please select input directory.");
      break;
    case BatchCheck::kInputDirectoryMissing:
      // The one failed check that still ends with a report, of no files.
      ShowMessage(InputDirectoryMissingMessage(text));
      Finished({});
      return;
    case BatchCheck::kNoOutputDirectory:
      ShowMessage("Please select output directory.");
      break;
    case BatchCheck::kOutputDirectoryFailed:
      ShowMessage(OutputDirectoryFailedMessage(text));
      break;
  }
  EnterState(BatchState::kIdle);
}

void WindowBatchHost::CreatingOutputDirectory(const fs::path& text) {
  ShowMessage(OutputDirectoryAnnouncement(text));
}

void WindowBatchHost::WalkStarting() {
  EnterState(BatchState::kRunning);
  SetProgress(0, "0 %");
}

void WindowBatchHost::InvalidItem(const std::string& /*item*/, const std::string& mask) {
  ShowMessage("Error: invalid file mask\r\n" + mask + "\r\nA '[' has no closing ']'.");
  EnterState(BatchState::kIdle);
}

void WindowBatchHost::UnreadableDirectories(const std::vector<UnreadableDirectory>& list) {
  ShowMessage(UnreadableDirectoriesMessage(list));
}

void WindowBatchHost::FileSkipped(const BatchJob& job) {
  if (!job.notice.empty()) ShowMessage(job.notice);
}

void WindowBatchHost::FileDone(const BatchJob& job, const ConvertFileResult& result) {
  form_.ShowFileConversion(job.input, job.output, result);
}

void WindowBatchHost::Progress(int percent, const std::string& item) {
  SetProgress(percent, ProgressLabel(percent, item));
}

void WindowBatchHost::BetweenFiles() { form_.PlatformLayer().ProcessPendingEvents(); }

void WindowBatchHost::Finished(const BatchCounts& counts) {
  Ui::TTrelvaneForm& ui = form_.Controls();
  AppendMemoLine(*ui.ResultsMemo, WindowText(CompletionReport(counts.written, counts.skipped)));
  // Each further line only when there are such files: a clean run reports
  // the converted files alone.
  if (counts.lossy > 0)
    AppendMemoLine(*ui.ResultsMemo,
                   WindowText(std::string(kFilesWithCharactersLeftOut) + std::to_string(counts.lossy)));
  if (counts.failed > 0)
    AppendMemoLine(*ui.ResultsMemo, WindowText(std::string(kNumberOfFailedFiles) + std::to_string(counts.failed)));
  QTextCursor caret = ui.ResultsMemo->textCursor();
  caret.movePosition(QTextCursor::Start);
  ui.ResultsMemo->setTextCursor(caret);
  ui.ResultsMemo->setFocus();
  ui.OpenInputDirectoryButton->setFocus();
  EnterState(BatchState::kIdle);
}

void WindowBatchHost::EnterState(BatchState state) {
  Ui::TTrelvaneForm& ui = form_.Controls();
  const bool idle = state == BatchState::kIdle;
  if (idle) {
    form_.unsetCursor();
  } else {
    form_.setCursor(Qt::WaitCursor);
  }
  ui.StartBatchConversionButton->setEnabled(idle);
  ui.StopBatchConversionButton->setEnabled(!idle);
}

void WindowBatchHost::ShowMessage(const std::string& text) {
  form_.ShowCentredMessage(WindowText(text), MessageType::kInformation, QMessageBox::Ok, &form_);
}

void WindowBatchHost::SetProgress(int position, const std::string& label) {
  form_.Controls().ConvertProgressBar->setValue(position);
  QLabel& caption = *form_.Controls().ConvertProgressLabel;
  caption.setText(WindowText(label));
  // The label sizes itself to its text, as every label of the window does,
  // and a screen reader hears what it shows, not the "0 %" of a fresh window.
  caption.resize(caption.sizeHint().width(), caption.height());
  caption.setAccessibleName(caption.text());
}

}  // namespace trelvane
