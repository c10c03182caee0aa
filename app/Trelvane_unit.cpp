/*
 * Builds the main window and passes what its controls signal to the panel or tab object that does
 * the work. The constructor creates those objects, connects the signals and only then loads the
 * settings and fills the controls; on closing, the values go back into settings_ and from there to
 * the same file. A batch run handles window events while it is still on the stack, so a close
 * request can arrive in the middle of one. closeEvent then only asks the run to stop, and
 * StartBatchConversionButtonClick closes the window after the run has returned.
 */
#include "Trelvane_unit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "about_tab.h"
#include "batch_tab.h"
#include "captions.h"
#include "centring.h"
#include "conversion_panel.h"
#include "file_drops.h"
#include "single_file_tab.h"
#include "ui_Trelvane_unit.h"

namespace trelvane {

TTrelvaneForm::TTrelvaneForm(Platform& platform, const SettingsLocation& settings_location, QWidget* parent)
    : QWidget(parent),
      platform_(platform),
      settings_location_(settings_location),
      ui_(std::make_unique<Ui::TTrelvaneForm>()) {
  // The widgets must exist before the panel and the tabs are built: BatchTab, for one, binds
  // references to them in its constructor.
  ui_->setupUi(this);
  // The panel comes before the two tabs that are handed a reference to it. Members are destroyed
  // in reverse order of declaration, so the tabs also go before the panel, and the panel before
  // settings_ and ui_.
  panel_ = std::make_unique<ConversionPanel>(*ui_, settings_);
  single_ = std::make_unique<SingleFileTab>(*ui_, *this, platform_, settings_, *panel_,
                                            [this] { return Showing(ui_->TabSheetSingle); });
  // The batch tab is told whether the "Single file" page shows, not its own page:
  // BatchTab::FileDone uses the answer to decide whether the memos follow the run.
  batch_ = std::make_unique<BatchTab>(*ui_, *this, platform_, settings_, *panel_,
                                      [this] { return Showing(ui_->TabSheetSingle); });
  about_ = std::make_unique<AboutTab>(*ui_, platform_);

  NameControlsAfterCaptions(*this);
  LayOutControls();
  ConnectHandlers();
  ConnectKeys();
  AcceptFileDrops();
  // Filling the controls can already fire the handlers connected above. A check box that changes
  // in BatchTab::Fill, for example, emits toggled, which ends in a call through batch_, so the
  // tabs must exist by now.
  FormCreate();
}

// Defaulted here and not in the header, where the tab, panel and Ui classes are only declared:
// unique_ptr needs the complete types to delete them.
TTrelvaneForm::~TTrelvaneForm() = default;

TrelvaneFormState TTrelvaneForm::State() const {
  TrelvaneFormState state;
  // Copies settings_, not the controls: extensions typed since the last run started are not in it
  // until BatchTab::Store has run.
  state.Settings = settings_;
  state.ReplacedLetterCount = single_->ReplacedLetterCount();
  state.DefaultFileExtensions = QString::fromLatin1(kDefaultFileExtensions);
  state.InputDirectory = batch_->InputDirectory();
  state.OutputDirectory = batch_->OutputDirectory();
  state.InputDialogDirectory = batch_->InputDialogDirectory();
  state.OutputDialogDirectory = batch_->OutputDialogDirectory();
  state.IniFileName = ini_file_name_;
  return state;
}

bool TTrelvaneForm::Showing(const QWidget* page) const {
  return ui_->TrelvanePageControl->currentWidget() == page;
}

void TTrelvaneForm::ConnectHandlers() {
  // currentIndexChanged, like toggled on the check boxes below, is emitted for changes made by
  // code as well as by the user, so these handlers also run while the controls are being filled.
  connect(ui_->InputFileFormatComboBox, &QComboBox::currentIndexChanged, this,
          &TTrelvaneForm::InputFileFormatComboBoxChange);
  connect(ui_->OutputFileFormatComboBox, &QComboBox::currentIndexChanged, this,
          &TTrelvaneForm::OutputFileFormatComboBoxChange);
  // Every choice proposes a name, also of the entry already selected.
  connect(ui_->OutputFileComboBox, &QComboBox::activated, this, &TTrelvaneForm::OutputFileComboBoxChange);
  connect(ui_->OpenOutputFileCheckBox, &QCheckBox::toggled, this,
          &TTrelvaneForm::OpenOutputFileCheckBoxChange);
  connect(ui_->AllCharactersCheckBox, &QCheckBox::toggled, this, &TTrelvaneForm::AllCharactersCheckBoxChange);
  connect(ui_->LineEndingsComboBox, &QComboBox::currentIndexChanged, this,
          &TTrelvaneForm::LineEndingsComboBoxChange);
  connect(ui_->IncludeSubdirectoriesCheckBox, &QCheckBox::toggled, this,
          &TTrelvaneForm::IncludeSubdirectoriesCheckBoxChange);

  connect(ui_->OpenInputFileButton, &QPushButton::clicked, this, &TTrelvaneForm::OpenInputFileButtonClick);
  connect(ui_->ConvertSingleFileButton, &QPushButton::clicked, this,
          &TTrelvaneForm::ConvertSingleFileButtonClick);
  connect(ui_->OpenOutputFileButton, &QPushButton::clicked, this, &TTrelvaneForm::OpenOutputFileButtonClick);
  connect(ui_->StartBatchConversionButton, &QPushButton::clicked, this,
          &TTrelvaneForm::StartBatchConversionButtonClick);
  connect(ui_->StopBatchConversionButton, &QPushButton::clicked, this,
          &TTrelvaneForm::StopBatchConversionButtonClick);
  connect(ui_->OpenInputDirectoryButton, &QPushButton::clicked, this,
          &TTrelvaneForm::OpenInputDirectoryButtonClick);
  connect(ui_->OpenOutputDirectoryButton, &QPushButton::clicked, this,
          &TTrelvaneForm::OpenOutputDirectoryButtonClick);
}

void TTrelvaneForm::AcceptFileDrops() {
  setAcceptDrops(true);
  FileDropFilter::Takers takers;
  takers.file = [this](const QString& path) { OpenInputFile(path); };
  takers.folders_welcome = [this] { return Showing(ui_->TabSheetBatchConvert); };
  takers.folder = [this](const QString& path) { OpenInputDirectory(path); };
  // A file dropped anywhere on the window is the input file; a folder
  // dropped while the "Batch convert" tab shows is the input directory.
  auto* filter = new FileDropFilter(std::move(takers), this);
  // An event filter sees only the events of the objects it is installed on, so the window and each
  // control that handles drops itself need it separately.
  installEventFilter(filter);
  for (QLineEdit* edit : {ui_->InputFileNameEdit, ui_->InputDirectoryNameEdit, ui_->OutputDirectoryNameEdit,
                          ui_->FileExtensionsEdit})
    edit->installEventFilter(filter);
  // A read-only memo refuses drops itself instead of leaving them to the
  // window.
  for (QPlainTextEdit* memo : {ui_->ResultsMemo, ui_->OutputMemo, ui_->AboutMemo}) {
    memo->installEventFilter(filter);
    // In a scroll area such as QPlainTextEdit, drag and drop events arrive at the viewport, so a
    // filter on the memo alone would miss them.
    memo->viewport()->installEventFilter(filter);
  }
}

void TTrelvaneForm::FormCreate() {
  ui_->TrelvanePageControl->setCurrentWidget(ui_->TabSheetSingle);
  panel_->ClearMemos();

  // The name is kept because FormClose writes to this same file.
  ini_file_name_ = LocateSettingsFile(settings_location_);
  settings_ = LoadSettings(ini_file_name_);

  // Each Fill comes after LoadSettings: BatchTab::Fill copies from settings_ into its controls and
  // would otherwise show the defaults.
  batch_->Fill();
  panel_->Fill();
  single_->Fill();
  about_->Fill(ini_file_name_);
}

void TTrelvaneForm::FormShow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // The area's own x and y are passed on too, since a screen need not start at 0,0 on the desktop.
  // Without a primary screen the window stays where it is.
  const QRect area = screen->geometry();
  const WindowPosition position =
      CentredOnScreen(area.x(), area.y(), area.width(), area.height(), width(), height());
  move(position.left, position.top);
}

void TTrelvaneForm::FormClose() {
  // Both Store calls must precede SaveSettings. BatchTab::Store, for example, moves the extensions
  // text and the check box into settings_, which is what gets written.
  panel_->Store();
  batch_->Store();
  last_settings_save_ = SaveSettings(ini_file_name_, settings_);
}

void TTrelvaneForm::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. Centring then would undo a move made by the user.
  if (!event->spontaneous()) FormShow();
  QWidget::showEvent(event);
}

void TTrelvaneForm::closeEvent(QCloseEvent* event) {
  // A run is still on the stack below this event: destroying the window now
  // would pull the controls from under it. Stop it, and close once it is out.
  if (batch_->Running()) {
    // Read by StartBatchConversionButtonClick, which is still waiting for the run further down the
    // stack.
    close_after_batch_run_ = true;
    batch_->RequestStop();
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
}

int TTrelvaneForm::ShowCentredMessage(const QString& text, MessageType type,
                                      QMessageBox::StandardButtons buttons, QWidget* form) {
  return platform_.ShowMessage(text, type, buttons, form);
}

void TTrelvaneForm::InputFileFormatComboBoxChange() { panel_->InputListChanged(); }
void TTrelvaneForm::OutputFileFormatComboBoxChange() { panel_->OutputListChanged(); }
void TTrelvaneForm::OpenOutputFileCheckBoxChange() { single_->OpenOutputFileBoxChanged(); }
void TTrelvaneForm::AllCharactersCheckBoxChange() { panel_->AllCharactersBoxChanged(); }
void TTrelvaneForm::LineEndingsComboBoxChange() { panel_->LineEndingsListChanged(); }
void TTrelvaneForm::OutputFileComboBoxChange() { single_->NamingListChanged(); }
void TTrelvaneForm::OpenInputFileButtonClick() { single_->OpenInputFileButtonClick(); }
void TTrelvaneForm::OpenInputFile(const QString& path) { single_->OpenInputFile(path); }
void TTrelvaneForm::ConvertSingleFileButtonClick() { single_->ConvertSingleFileButtonClick(); }
void TTrelvaneForm::OpenOutputFileButtonClick() { single_->OpenOutputFileButtonClick(); }

void TTrelvaneForm::ConvertFile(const std::filesystem::path& input, const std::filesystem::path& output) {
  single_->ConvertFile(input, output);
}

// The call into the batch tab returns only when the run is over. If Start is clicked again while a
// run unwinds, the inner call comes back with Running() still true and skips the close; the outer
// call performs it.
void TTrelvaneForm::StartBatchConversionButtonClick() {
  batch_->StartBatchConversionButtonClick();
  if (close_after_batch_run_ && !batch_->Running()) {
    // Cleared before close(), whose closeEvent now finds no run, saves the settings and accepts.
    close_after_batch_run_ = false;
    close();
  }
}

void TTrelvaneForm::StopBatchConversionButtonClick() { batch_->StopBatchConversionButtonClick(); }
void TTrelvaneForm::OpenInputDirectoryButtonClick() { batch_->OpenInputDirectoryButtonClick(); }
void TTrelvaneForm::OpenInputDirectory(const QString& directory) { batch_->OpenInputDirectory(directory); }
void TTrelvaneForm::OpenOutputDirectoryButtonClick() { batch_->OpenOutputDirectoryButtonClick(); }
void TTrelvaneForm::IncludeSubdirectoriesCheckBoxChange() { batch_->IncludeSubdirectoriesBoxChanged(); }
bool TTrelvaneForm::BatchStopRequested() const { return batch_->StopRequested(); }

}  // namespace trelvane
