// The "Single file" tab's buttons, the window's file conversion around the
// Qt-free core, and files dropped on the window.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "Trelvane_unit.h"
#include "file_names.h"
#include "memo.h"
#include "qt_platform.h"
#include "trelvane/single_command.h"
#include "ui_Trelvane_unit.h"
#include "window_texts.h"

namespace trelvane {
namespace {

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A NUL would cut the name short on its way to the system, so that another
// file's name would be used; no file has such a name.
bool HasNul(const std::filesystem::path& name) {
  return name.native().find(std::filesystem::path::value_type{}) != std::filesystem::path::string_type::npos;
}

// Only a regular file (or a link to one) counts. A directory is none, and
// a pipe or a device could block the window or never end.
bool IsExistingFile(const std::filesystem::path& name) {
  if (name.empty() || HasNul(name)) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

void EnableSingleFileButtons(Ui::TTrelvaneForm& ui, bool enabled) {
  ui.ConvertSingleFileButton->setEnabled(enabled);
  ui.OpenInputFileButton->setEnabled(enabled);
  ui.OpenOutputFileButton->setEnabled(enabled);
}

// Shows the beginning of a UTF-8 output, at most kPreviewByteLimit bytes of
// it and no overlong line, and says so when it shows less than the file.
// Only a regular file is read: a pipe at the output name would block the
// window.
void ShowOutputPreview(QPlainTextEdit& memo, const std::filesystem::path& output) {
  if (!IsExistingFile(output)) return;
  std::ifstream file(output, std::ios::binary);
  QByteArray bytes(static_cast<qsizetype>(kPreviewByteLimit), '\0');
  file.read(bytes.data(), bytes.size());
  bytes.truncate(static_cast<qsizetype>(file.gcount()));
  const bool more_follows = file && file.peek() != std::ifstream::traits_type::eof();
  const PreviewExtent extent =
      PreviewExtentOf(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                static_cast<std::size_t>(bytes.size())),
                      more_follows);
  // A byte order mark at the start is taken as one, not shown as a character.
  QString text =
      WithQtLineBreaks(QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(extent.length)));
  // The last line's break ends it; it starts no empty line of its own.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  if (extent.cut) text += QLatin1Char('\n') + WindowText(kPreviewCutNote);
  memo.setPlainText(text);
}

struct DraggedPath {
  QString path;
  bool directory = false;
};

// The one local file or folder a drag carries; none for several, or for
// anything that is not on this machine.
std::optional<DraggedPath> DraggedLocalPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  if (path.isEmpty()) return std::nullopt;
  return DraggedPath{QDir::toNativeSeparators(path), QFileInfo(path).isDir()};
}

// Never a move: the file manager would take that as leave to delete the
// original once the drop is done.
std::optional<Qt::DropAction> TakingAction(Qt::DropActions possible) {
  if (possible.testFlag(Qt::CopyAction)) return Qt::CopyAction;
  if (possible.testFlag(Qt::LinkAction)) return Qt::LinkAction;
  return std::nullopt;
}

// Takes a file dropped anywhere on the window as the input file, and a
// folder dropped while the "Batch convert" tab shows as the input directory.
// The edits would otherwise paste its URL as text.
class FileDropFilter final : public QObject {
 public:
  explicit FileDropFilter(TTrelvaneForm& form) : QObject(&form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::optional<DraggedPath> dragged = DraggedLocalPath(drop->mimeData());
        const std::optional<Qt::DropAction> action = TakingAction(drop->possibleActions());
        const bool batch_tab =
            form_.Controls().TrelvanePageControl->currentWidget() == form_.Controls().TabSheetBatchConvert;
        if (!dragged || !action || (dragged->directory && !batch_tab))
          return QObject::eventFilter(watched, event);
        drop->setDropAction(*action);
        drop->accept();
        if (event->type() == QEvent::Drop) {
          if (dragged->directory)
            form_.OpenInputDirectory(dragged->path);
          else
            form_.OpenInputFile(dragged->path);
        }
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  TTrelvaneForm& form_;
};

}  // namespace

void TTrelvaneForm::AcceptFileDrops() {
  setAcceptDrops(true);
  auto* filter = new FileDropFilter(*this);
  installEventFilter(filter);
  for (QLineEdit* edit : {ui_->InputFileNameEdit, ui_->InputDirectoryNameEdit,
                          ui_->OutputDirectoryNameEdit, ui_->FileExtensionsEdit})
    edit->installEventFilter(filter);
  // A read-only memo refuses drops itself instead of leaving them to the
  // window.
  for (QPlainTextEdit* memo : {ui_->ResultsMemo, ui_->OutputMemo, ui_->AboutMemo}) {
    memo->installEventFilter(filter);
    memo->viewport()->installEventFilter(filter);
  }
}

void TTrelvaneForm::ConvertFile(const std::filesystem::path& input, const std::filesystem::path& output) {
  // The lists as they are now.
  const CharsetIndex input_charset =
      InputCharsetFromListPosition(ui_->InputFileFormatComboBox->currentIndex());
  const CharsetIndex output_charset =
      OutputCharsetFromListPosition(ui_->OutputFileFormatComboBox->currentIndex());
  last_convert_file_ = {};
  last_convert_file_.input_charset = input_charset;
  last_convert_file_.output_charset = output_charset;
  if (!IsExistingFile(input)) {
    last_convert_file_.error = FileError::kInputMissing;
  } else if (!MissingCharsetMessage(input_charset, output_charset).empty()) {
    last_convert_file_.error = FileError::kInvalidCharset;
  } else if (HasNul(output)) {
    last_convert_file_.error = FileError::kOutputNotWritable;
  } else {
    // Read at every call as the lists are; the window's code pages are the defaults.
    ConvertFileOptions options;
    options.conversion.all_characters = ui_->AllCharactersCheckBox->isChecked();
    last_convert_file_ = trelvane::ConvertFile(input, output, input_charset, output_charset, options);
  }
  ShowFileConversion(input, output, last_convert_file_);
}

void TTrelvaneForm::ShowFileConversion(const std::filesystem::path& input, const std::filesystem::path& output,
                                       const ConvertFileResult& result) {
  state_.ReplacedLetterCount = 0;
  const bool single_tab = ui_->TrelvanePageControl->currentWidget() == ui_->TabSheetSingle;
  if (single_tab) {
    ui_->OutputMemo->clear();
    ui_->ResultsMemo->clear();
  }
  const auto message = [this](const QString& text) {
    ShowCentredMessage(text, MessageType::kInformation, QMessageBox::Ok, this);
  };

  // Missing, unreadable, or gone since it was found: nothing was written,
  // and the charsets stay as the previous call left them.
  if (result.error == FileError::kInputMissing || result.error == FileError::kInputUnreadable) {
    message(WindowText(Utf8(kUnableToOpenInputFile) + TextFromPath(input)));
    return;
  }

  state_.InputCharset = result.input_charset;
  state_.OutputCharset = result.output_charset;
  if (result.error == FileError::kInvalidCharset) {
    message(WindowText(MissingCharsetMessage(result.input_charset, result.output_charset)));
    return;
  }
  state_.ReplacedLetterCount = result.replaced_letter_count;

  if (result.input_charset == result.output_charset) {
    // A copy that could not be made is said, not passed over in silence.
    if (!result.ok()) message(WindowText(kUnableToWriteOutputFile));
    return;
  }

  if (result.detected && single_tab) {
    AppendMemoLine(*ui_->ResultsMemo,
                   WindowText(Utf8(kAutodetectedCharset) +
                              ui_->InputFileFormatComboBox->itemText(InputListPosition(result.input_charset))));
  }
  if (!result.ok()) {
    // The old output, if any, is intact and is no result of this call, so
    // it is not shown as one.
    message(WindowText(kUnableToWriteOutputFile));
    return;
  }
  if (single_tab && IsUtf8(result.output_charset)) ShowOutputPreview(*ui_->OutputMemo, output);
}

void TTrelvaneForm::ConvertSingleFileButtonClick() {
  const auto message = [this](std::string_view text) {
    ShowCentredMessage(WindowText(text), MessageType::kInformation, QMessageBox::Ok, this);
  };
  const QString input_name = ui_->InputFileNameEdit->text();
  if (input_name.isEmpty()) {
    message(kPleaseSelectInputFile);
    return;
  }
  const std::filesystem::path input = PathFromText(input_name);
  if (!IsExistingFile(input)) {
    message(kInputFileDoesNotExist);
    return;
  }

  EnableSingleFileButtons(*ui_, false);
  setCursor(Qt::WaitCursor);
  {
    // Whatever leaves the conversion, the tab comes back usable.
    struct Restore {
      TTrelvaneForm& form;
      ~Restore() {
        EnableSingleFileButtons(form.Controls(), true);
        form.unsetCursor();
      }
    } restore{*this};
    // The conversion lets no events through, so show the disabled buttons
    // (and with them the hourglass) before it starts.
    for (QPushButton* button :
         {ui_->ConvertSingleFileButton, ui_->OpenInputFileButton, ui_->OpenOutputFileButton})
      button->repaint();
    ConvertFile(input, PathFromText(ui_->OutputFileNameEdit->text()));
  }

  SingleFileOutcome outcome = SingleFileOutcome::kWritten;
  switch (last_convert_file_.error) {
    case FileError::kNone:
      break;
    case FileError::kOutputNotWritable:
    case FileError::kCopyFailed:
      outcome = SingleFileOutcome::kNotWritten;
      break;
    default:
      outcome = SingleFileOutcome::kInputNotRead;
      break;
  }
  const SingleFileReport report =
      SingleFileCommandReport(state_.InputCharset, state_.OutputCharset, state_.ReplacedLetterCount, outcome,
                              ui_->OpenOutputFileCheckBox->isChecked());
  if (!report.line.empty()) AppendMemoLine(*ui_->ResultsMemo, WindowText(report.line));
  // What the conversion lost beyond the letter rules, and a charset that
  // looks wrong; a clean conversion adds nothing.
  const ConvertFileResult& result = last_convert_file_;
  if (outcome == SingleFileOutcome::kWritten && result.path != ConversionPath::kNone && result.lossy()) {
    if (result.likely_charset != kAutodetect)
      AppendMemoLine(*ui_->ResultsMemo,
                     WindowText(LikelyCharsetLine(result.input_charset, result.likely_charset)));
    if (result.losses.any())
      AppendMemoLine(*ui_->ResultsMemo, WindowText(std::string(kCharactersLeftOutOrChanged) +
                                                   std::to_string(result.losses.total())));
  }

  QTextCursor caret = ui_->ResultsMemo->textCursor();
  caret.setPosition(0);
  ui_->ResultsMemo->setTextCursor(caret);
  ui_->ResultsMemo->setFocus();
  ui_->OpenInputFileButton->setFocus();

  // Whether the desktop could open it is not the program's concern.
  if (report.open_output) platform_.OpenDocument(ui_->OutputFileNameEdit->text());
}

void TTrelvaneForm::OpenInputFileButtonClick() {
  const std::optional<QString> chosen = platform_.ChooseFileToOpen(this, WindowFilter(kInputFileFilter));
  if (chosen) OpenInputFile(*chosen);
}

void TTrelvaneForm::OpenInputFile(const QString& path) {
  ui_->InputFileNameEdit->setText(path);
  OutputFileComboBoxChange();
}

void TTrelvaneForm::OpenOutputFileButtonClick() {
  const std::optional<QString> chosen =
      platform_.ChooseFileToSave(this, WindowFilter(OutputFileFilter(state_.EFormFillerMode)));
  if (chosen) ui_->OutputFileNameEdit->setText(*chosen);
}

}  // namespace trelvane
