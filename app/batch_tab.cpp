// The "Batch convert" tab: its buttons and check box, and the run it
// starts, which it observes.
#include "batch_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <exception>
#include <utility>

#include "conversion_panel.h"
#include "file_names.h"
#include "platform.h"
#include "trelvane/batch_paths.h"
#include "trelvane/conversion_report.h"
#include "trelvane/directory_picks.h"
#include "trelvane/extension_list.h"
#include "trelvane/single_command.h"
#include "ui_Trelvane_unit.h"
#include "window_texts.h"

namespace trelvane {

// Keeps references and copies none of the objects, so the form, the settings, the panel and the
// widgets must outlive the tab. The pointers in `ui` are dereferenced here, which requires setupUi
// to have run.
BatchTab::BatchTab(Ui::TTrelvaneForm& ui, QWidget& form, Platform& platform, SettingsValues& settings,
                   ConversionPanel& panel, std::function<bool()> single_tab_showing)
    : form_(form),
      platform_(platform),
      settings_(settings),
      panel_(panel),
      single_tab_showing_(std::move(single_tab_showing)),
      input_directory_edit_(*ui.InputDirectoryNameEdit),
      output_directory_edit_(*ui.OutputDirectoryNameEdit),
      extensions_edit_(*ui.FileExtensionsEdit),
      subdirectories_box_(*ui.IncludeSubdirectoriesCheckBox),
      progress_bar_(*ui.ConvertProgressBar),
      progress_label_(*ui.ConvertProgressLabel),
      start_button_(*ui.StartBatchConversionButton),
      stop_button_(*ui.StopBatchConversionButton),
      open_input_directory_button_(*ui.OpenInputDirectoryButton),
      open_output_directory_button_(*ui.OpenOutputDirectoryButton) {}

// Only the extensions and the check box come from the settings; the remembered directories start
// empty. If setChecked changes the box, its toggled signal leads back to
// IncludeSubdirectoriesBoxChanged, which writes the same value again.
void BatchTab::Fill() {
  input_directory_.clear();
  input_dialog_directory_.clear();
  output_directory_.clear();
  output_dialog_directory_.clear();
  extensions_edit_.setText(QString::fromStdString(settings_.FileExtensions));
  subdirectories_box_.setChecked(settings_.IncludeSubdirectories);
}

// The extensions reach the settings here and in Run, not while they are being typed, so without
// this call an edit made after the last run would not be saved.
void BatchTab::Store() {
  settings_.FileExtensions = extensions_edit_.text().toStdString();
  IncludeSubdirectoriesBoxChanged();
}

void BatchTab::StartBatchConversionButtonClick() {
  // A click that arrives while an earlier run unwinds returns at once.
  if (!runner_.running()) Run();
}

// RequestStop only asks, and the run may still be unwinding when Start becomes enabled again. A
// click on Start in that gap is dropped by the running() test in StartBatchConversionButtonClick.
void BatchTab::StopBatchConversionButtonClick() {
  runner_.RequestStop();
  stop_button_.setEnabled(false);
  start_button_.setEnabled(true);
}

// The dialog's answer takes the same route as a dropped folder, so both propose an output
// directory. The dialog opens with the directory picked last.
void BatchTab::OpenInputDirectoryButtonClick() {
  OpenInputDirectory(platform_.ChooseDirectory(&form_, WindowText(MessageId::kSelectInputDirectoryTitle),
                                               input_dialog_directory_));
}

// One pick sets both edits and the starting points of both dialogs, so it replaces an output
// directory chosen earlier. Without a pick all four stay as they were. input_directory_ and
// output_directory_ are left alone here; Run takes them from the edits.
void BatchTab::OpenInputDirectory(const QString& chosen) {
  const std::optional<InputDirectoryPick> pick = PickInputDirectory(chosen.toStdString(), NativePathStyle());
  if (!pick) return;
  input_dialog_directory_ = QString::fromStdString(pick->input_directory);
  input_directory_edit_.setText(input_dialog_directory_);
  output_dialog_directory_ = QString::fromStdString(pick->output_directory);
  output_directory_edit_.setText(output_dialog_directory_);
}

void BatchTab::OpenOutputDirectoryButtonClick() {
  const QString chosen = platform_.ChooseDirectory(&form_, WindowText(MessageId::kSelectOutputDirectoryTitle),
                                                   output_dialog_directory_);
  // The result of PickOutputDirectory, not the dialog's raw answer, becomes both the text of the
  // edit and the start of the next dialog. The input side is not affected.
  output_dialog_directory_ =
      QString::fromStdString(PickOutputDirectory(chosen.toStdString(), NativePathStyle()));
  output_directory_edit_.setText(output_dialog_directory_);
}

void BatchTab::IncludeSubdirectoriesBoxChanged() {
  settings_.IncludeSubdirectories = subdirectories_box_.isChecked();
}

namespace fs = std::filesystem;

// The directories and extensions are read once, before the runner starts, so typing in the edits
// during the run does not change it. The charsets and the check box are not in the request: the
// runner asks for them through Conversion and IncludeSubdirectories.
void BatchTab::Run() {
  EnterState(BatchState::kChecking);
  panel_.ClearMemos();

  input_directory_ = input_directory_edit_.text();
  output_directory_ = output_directory_edit_.text();
  settings_.FileExtensions = extensions_edit_.text().toStdString();
  BatchRequest request;
  request.input_text = PathFromText(input_directory_);
  request.output_text = PathFromText(output_directory_);
  request.items = SplitExtensionList(settings_.FileExtensions);

  // An error no step handles would leave the tab busy with Start disabled;
  // report it and give the user the tab back instead.
  std::exception_ptr failure;
  // Everything up to the final report happens inside this call, by way of the observer methods.
  // The early return leaves the buttons alone, since the callbacks that end a run have already
  // entered kIdle.
  try {
    runner_.Run(request, *this);
    return;
  } catch (...) {
    failure = std::current_exception();
  }
  ShowMessage(BatchStoppedText(failure), MessageType::kError);
  EnterState(BatchState::kIdle);
}

// Takes what the panel's lists show at the moment of the call, so the result can differ from what
// was selected when Start was clicked if the runner asks later.
BatchConversion BatchTab::Conversion() {
  BatchConversion conversion;
  conversion.from = panel_.ShownInputCharset();
  conversion.to = panel_.ShownOutputCharset();
  conversion.options.conversion = panel_.ChosenConversion();
  return conversion;
}

bool BatchTab::IncludeSubdirectories() { return settings_.IncludeSubdirectories; }

// The checks end in kIdle in two ways: most show a message and reach the call at the bottom, while
// a missing input directory gets there through Finished and returns early.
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

// Comes after the checks, so from here on the bar and label belong to the new run; until then they
// still show the previous one.
void BatchTab::WalkStarting() {
  EnterState(BatchState::kRunning);
  SetProgress(0, WindowText(MessageId::kProgressNone));
}

void BatchTab::InvalidItem(const std::string& /*item*/, const std::string& mask) {
  ShowMessage({MessageId::kInvalidFileMask, {mask}});
  EnterState(BatchState::kIdle);
}

void BatchTab::UnreadableDirectories(const std::vector<UnreadableDirectory>& list) {
  ShowMessage(UnreadableDirectoriesMessage(list));
}

void BatchTab::FileSkipped(const BatchJob& job) {
  if (job.notice) ShowMessage(*job.notice);
}

// Builds up to two reports from the same result. The batch style supplies the message boxes,
// whichever tab shows; the window style is used for the memos, and only while the "Single file"
// page is the current one.
void BatchTab::FileDone(const BatchJob& job, const ConvertFileResult& result) {
  const ConversionReport report =
      ReportConversion(result, ReportStyle::kWindowBatch,
                       {TextFromPath(job.input).toStdString(), TextFromPath(job.output).toStdString()});
  for (const ReportLine& line : report.lines) ShowMessage(line.message);
  // With the "Single file" tab shown, its memos follow the run as they
  // follow a conversion there: the detected charset and a UTF-8 result.
  if (!single_tab_showing_()) return;
  // Cleared for each file, so the memos show the latest file and do not pile up the whole run.
  panel_.ClearMemos();
  const ConversionReport shown =
      ReportConversion(result, ReportStyle::kWindow,
                       {TextFromPath(job.input).toStdString(), TextFromPath(job.output).toStdString()});
  // Of the window-style report only the detected charset goes into the results box; its other
  // lines are left out.
  for (const ReportLine& line : shown.lines)
    if (line.message.id == MessageId::kAutodetectedCharset) panel_.AppendResult(WindowText(line.message));
  // Both conditions are needed for a preview. With a UTF-8 output charset but output_is_result
  // false, for example, the preview is not loaded and the memo stays as ClearMemos left it.
  if (shown.output_is_result && IsUtf8(result.output_charset)) panel_.ShowPreviewOf(job.output);
}

void BatchTab::Progress(int percent, const std::string& item) {
  SetProgress(percent, WindowText(ProgressLabel(percent, item)));
}

// Handlers started from here run while Run is still on the stack. A click on Stop therefore
// reaches runner_ in the middle of a run, and anything that would destroy the tab must wait until
// Run has returned.
void BatchTab::BetweenFiles() { platform_.ProcessPendingEvents(); }

// Appends to the results box without clearing it, so lines already there, such as the detected
// charset from FileDone, stay above the report.
void BatchTab::Finished(const BatchCounts& counts) {
  panel_.AppendResult(WindowText(CompletionReport(counts.written, counts.skipped)));
  for (const auto& line : CountLines(counts)) panel_.AppendResult(WindowText(line));
  panel_.ResultsFromTheStart();
  open_input_directory_button_.setFocus();
  EnterState(BatchState::kIdle);
}

// The one place that sets cursor and buttons together. StopBatchConversionButtonClick swaps the
// buttons on its own and leaves the busy cursor until the run ends here with kIdle.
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

void BatchTab::ShowMessage(const Message& message) { ShowMessageBox(platform_, message, &form_); }

// The text must be set before sizeHint is asked, or the width would fit the previous label. Only
// the width changes; the height is kept.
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
