#include "batch_host.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>

#include "Trelvane_unit.h"
#include "memo.h"
#include "ui_Trelvane_unit.h"
#include "window_texts.h"

namespace trelvane {

namespace fs = std::filesystem;

QString TextFromPath(const fs::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

fs::path PathFromText(const QString& text) {
#ifdef _WIN32
  return fs::path(text.toStdWString());
#else
  return fs::path(QFile::encodeName(text).toStdString());
#endif
}

bool SurvivesAsText(const fs::path& path) { return PathFromText(TextFromPath(path)) == path; }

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

void WindowBatchHost::EnterState(BatchState state) {
  state_ = state;
  Ui::TTrelvaneForm& ui = form_.Controls();
  const bool idle = state == BatchState::kIdle;
  if (idle) {
    form_.unsetCursor();
  } else {
    form_.setCursor(Qt::WaitCursor);
  }
  ui.StartBatchConversionButton->setEnabled(idle);
  ui.StopBatchConversionButton->setEnabled(!idle);
  if (state == BatchState::kChecking) form_.State().StopRequested = false;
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
  // and a screen reader hears what it shows, not the designed "0 %".
  caption.resize(caption.sizeHint().width(), caption.height());
  caption.setAccessibleName(caption.text());
}

void WindowBatchHost::ConvertFile(const fs::path& input, const fs::path& output) {
  // The window's ConvertFile takes texts. A name that would not survive the
  // trip would have it read, or write, some other file.
  for (const fs::path* name : {&input, &output}) {
    if (!SurvivesAsText(*name)) {
      form_.ShowCentredMessage(
          TTrelvaneForm::tr("Error: this file name is not valid UTF-8:\r\n%1\r\nThe file is skipped.")
              .arg(TextFromPath(*name)),
          MessageType::kInformation, QMessageBox::Ok, &form_);
      return;
    }
  }
  form_.ConvertFile(TextFromPath(input), TextFromPath(output));
  // A file that vanished since the walk makes ConvertFile give the cursor
  // back as it does for the single-file command; the run is not over.
  if (state_ != BatchState::kIdle) form_.setCursor(Qt::WaitCursor);
}

void WindowBatchHost::ProcessEvents() { form_.PlatformLayer().ProcessPendingEvents(); }

void WindowBatchHost::ReportCompletion(const std::string& text) {
  Ui::TTrelvaneForm& ui = form_.Controls();
  AppendMemoLine(*ui.ResultsMemo, WindowText(text));
  QTextCursor caret = ui.ResultsMemo->textCursor();
  caret.movePosition(QTextCursor::Start);
  ui.ResultsMemo->setTextCursor(caret);
  ui.ResultsMemo->setFocus();
  ui.OpenInputDirectoryButton->setFocus();
}

}  // namespace trelvane
