#include "batch_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

#include "Trelvane_unit.h"
#include "file_names.h"
#include "memo.h"
#include "trelvane/single_command.h"
#include "ui_Trelvane_unit.h"
#include "window_texts.h"

namespace trelvane {

namespace fs = std::filesystem;

fs::path WindowBatchHost::InputDirectoryText() {
  form_.State().InputDirectory = form_.Controls().InputDirectoryNameEdit->text();
  return PathFromText(form_.State().InputDirectory);
}

fs::path WindowBatchHost::OutputDirectoryText() {
  form_.State().OutputDirectory = form_.Controls().OutputDirectoryNameEdit->text();
  return PathFromText(form_.State().OutputDirectory);
}

std::string WindowBatchHost::FileExtensionsText() {
  form_.State().FileExtensions = form_.Controls().FileExtensionsEdit->text();
  return form_.State().FileExtensions.toStdString();
}

bool WindowBatchHost::IncludeSubdirectories() { return form_.State().IncludeSubdirectories; }

std::string WindowBatchHost::MissingChoice() {
  const Ui::TTrelvaneForm& ui = form_.Controls();
  return std::string(
      MissingCharsetMessage(InputCharsetFromListPosition(ui.InputFileFormatComboBox->currentIndex()),
                            OutputCharsetFromListPosition(ui.OutputFileFormatComboBox->currentIndex())));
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

void WindowBatchHost::ShowStopRequested() {
  form_.Controls().StopBatchConversionButton->setEnabled(false);
  form_.Controls().StartBatchConversionButton->setEnabled(true);
}

void WindowBatchHost::ClearMemos() {
  form_.Controls().OutputMemo->clear();
  form_.Controls().ResultsMemo->clear();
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

void WindowBatchHost::ConvertFile(const fs::path& input, const fs::path& output) {
  form_.ConvertFile(input, output);
  const ConvertFileResult& result = form_.LastConvertFileResult();
  if (result.ok() && result.path != ConversionPath::kNone &&
      (result.losses.any() || result.likely_charset != kAutodetect))
    ++lossy_file_count_;
}

void WindowBatchHost::ProcessEvents() { form_.PlatformLayer().ProcessPendingEvents(); }

void WindowBatchHost::ReportCompletion(const std::string& text) {
  Ui::TTrelvaneForm& ui = form_.Controls();
  AppendMemoLine(*ui.ResultsMemo, WindowText(text));
  // Said only when there are such files: a clean run ends with the completion line.
  if (lossy_file_count_ > 0)
    AppendMemoLine(*ui.ResultsMemo,
                   WindowText(std::string(kFilesWithCharactersLeftOut) + std::to_string(lossy_file_count_)));
  QTextCursor caret = ui.ResultsMemo->textCursor();
  caret.movePosition(QTextCursor::Start);
  ui.ResultsMemo->setTextCursor(caret);
  ui.ResultsMemo->setFocus();
  ui.OpenInputDirectoryButton->setFocus();
}

}  // namespace trelvane
