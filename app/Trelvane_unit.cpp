#include "Trelvane_unit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>

#include <string_view>

#include "about_links.h"
#include "about_page.h"
#include "captions.h"
#include "centring.h"
#include "memo.h"
#include "trelvane/output_naming.h"
#include "ui_Trelvane_unit.h"
#include "window_texts.h"

namespace trelvane {
namespace {

constexpr std::string_view kNamingEntries[] = {
    "filename + _out + original file extention",
    "filename + _out.txt",
    "filename + .ffdata (ABBYY eFormFiller format)",
};

// Removes all entries; unlike QComboBox's own adding, no entry is selected
// afterwards and no change handler runs.
void SetListEntries(QComboBox& list, const QStringList& entries) {
  const QSignalBlocker quiet(list);
  list.clear();
  list.addItems(entries);
  list.setCurrentIndex(-1);
}

QString ItemText(CharsetIndex charset) { return WindowText(CharsetItemText(charset)); }

}  // namespace

void SelectListPosition(QComboBox& list, std::int64_t position) {
  if (position < -1 || position >= list.count()) return;
  const QSignalBlocker quiet(list);
  list.setCurrentIndex(static_cast<int>(position));
}

TTrelvaneForm::TTrelvaneForm(Platform& platform, const SettingsLocation& settings_location, QWidget* parent)
    : QWidget(parent),
      platform_(platform),
      settings_location_(settings_location),
      ui_(std::make_unique<Ui::TTrelvaneForm>()) {
  ui_->setupUi(this);
  NameControlsAfterCaptions(*this);
  LayOutControls();
  ConnectHandlers();
  ConnectKeys();
  AcceptFileDrops();
  FormCreate();
}

TTrelvaneForm::~TTrelvaneForm() = default;

void TTrelvaneForm::ConnectHandlers() {
  connect(ui_->InputFileFormatComboBox, &QComboBox::currentIndexChanged, this,
          &TTrelvaneForm::InputFileFormatComboBoxChange);
  connect(ui_->OutputFileFormatComboBox, &QComboBox::currentIndexChanged, this,
          &TTrelvaneForm::OutputFileFormatComboBoxChange);
  // Every choice proposes a name, also of the entry already selected.
  connect(ui_->OutputFileComboBox, &QComboBox::activated, this, &TTrelvaneForm::OutputFileComboBoxChange);
  connect(ui_->OpenOutputFileCheckBox, &QCheckBox::toggled, this, &TTrelvaneForm::OpenOutputFileCheckBoxChange);
  connect(ui_->AllCharactersCheckBox, &QCheckBox::toggled, this, &TTrelvaneForm::AllCharactersCheckBoxChange);
  connect(ui_->IncludeSubdirectoriesCheckBox, &QCheckBox::toggled, this,
          &TTrelvaneForm::IncludeSubdirectoriesCheckBoxChange);

  connect(ui_->OpenInputFileButton, &QPushButton::clicked, this, &TTrelvaneForm::OpenInputFileButtonClick);
  connect(ui_->ConvertSingleFileButton, &QPushButton::clicked, this, &TTrelvaneForm::ConvertSingleFileButtonClick);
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

void TTrelvaneForm::FormCreate() {
  ui_->TrelvanePageControl->setCurrentWidget(ui_->TabSheetSingle);

  state_.DefaultFileExtensions = QString::fromLatin1(kDefaultFileExtensions);
  state_.InputDirectory.clear();
  state_.InputDialogDirectory.clear();
  state_.OutputDirectory.clear();
  state_.OutputDialogDirectory.clear();
  state_.FileExtensions.clear();

  ui_->OutputMemo->clear();
  ui_->ResultsMemo->clear();

  state_.IniFileName = LocateSettingsFile(settings_location_);
  ApplySettings(LoadSettings(state_.IniFileName), state_);

  ui_->FileExtensionsEdit->setText(state_.FileExtensions);
  ui_->IncludeSubdirectoriesCheckBox->setChecked(state_.IncludeSubdirectories);

  QStringList input_entries{ItemText(kAutodetect)};
  QStringList output_entries;
  for (CharsetIndex charset = 0; charset < kCharsetCount; ++charset) {
    input_entries << ItemText(charset);
    output_entries << ItemText(charset);
  }
  // Last, so that the eight charsets keep "position = index + 1", the rule
  // by which input_charset_select is stored.
  input_entries << ItemText(kCarefulAutodetect);

  SetListEntries(*ui_->InputFileFormatComboBox, input_entries);
  if (state_.EFormFillerMode) state_.InputCharset = kKbl;
  SelectListPosition(*ui_->InputFileFormatComboBox, std::int64_t{state_.InputCharset} + 1);

  SetListEntries(*ui_->OutputFileFormatComboBox, output_entries);
  if (state_.EFormFillerMode) state_.OutputCharset = kUtf8Bom;
  SelectListPosition(*ui_->OutputFileFormatComboBox, state_.OutputCharset);

  QStringList naming_entries{WindowText(kNamingEntries[0]), WindowText(kNamingEntries[1])};
  if (state_.EFormFillerMode) naming_entries << WindowText(kNamingEntries[2]);
  SetListEntries(*ui_->OutputFileComboBox, naming_entries);
  SelectListPosition(*ui_->OutputFileComboBox, state_.EFormFillerMode ? static_cast<int>(NamingMode::kFfdata) : state_.AutoNamingMode);
  OutputFileComboBoxChange();

  ui_->OpenOutputFileCheckBox->setChecked(state_.OpenAfterConversion);
  ui_->AllCharactersCheckBox->setChecked(state_.AllCharacters);
  ui_->OutputFileNameEdit->clear();
  FillAboutPage();
}

void TTrelvaneForm::FillAboutPage() {
  const AboutFacts facts = ThisBuildAboutFacts(state_.IniFileName);
  SetMemoLines(*ui_->AboutMemo, AboutLines(facts));
  MakeWebAddressesClickable(*ui_->AboutMemo, {facts.maker_url, facts.online_url},
                            [this](const QString& address) { platform_.OpenWebAddress(address); });
}

void TTrelvaneForm::FormShow() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->geometry();
  const WindowPosition position =
      CentredOnScreen(area.x(), area.y(), area.width(), area.height(), width(), height());
  move(position.left, position.top);
}

void TTrelvaneForm::FormClose() {
  state_.InputCharset = ui_->InputFileFormatComboBox->currentIndex() - 1;
  state_.OutputCharset = ui_->OutputFileFormatComboBox->currentIndex();
  state_.FileExtensions = ui_->FileExtensionsEdit->text();
  state_.IncludeSubdirectories = ui_->IncludeSubdirectoriesCheckBox->isChecked();

  last_settings_save_ = SaveSettings(state_.IniFileName, SettingsOf(state_));
}

void TTrelvaneForm::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();
  QWidget::showEvent(event);
}

void TTrelvaneForm::closeEvent(QCloseEvent* event) {
  // A run is still on the stack below this event: destroying the window now
  // would pull the controls from under it. Stop it, and close once it is out.
  if (batch_runner_.running()) {
    close_after_batch_run_ = true;
    batch_runner_.RequestStop();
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

void TTrelvaneForm::InputFileFormatComboBoxChange() {
  state_.InputCharset = ui_->InputFileFormatComboBox->currentIndex() - 1;
}

void TTrelvaneForm::OutputFileFormatComboBoxChange() {
  state_.OutputCharset = ui_->OutputFileFormatComboBox->currentIndex();
}

void TTrelvaneForm::OpenOutputFileCheckBoxChange() {
  state_.OpenAfterConversion = ui_->OpenOutputFileCheckBox->isChecked();
}

void TTrelvaneForm::AllCharactersCheckBoxChange() {
  state_.AllCharacters = ui_->AllCharactersCheckBox->isChecked();
}

void TTrelvaneForm::OutputFileComboBoxChange() {
  const int position = ui_->OutputFileComboBox->currentIndex();
  const std::optional<NamingMode> naming_mode = NamingModeAt(position);
  const std::optional<std::string> proposal =
      ProposeOutputFileName(ui_->InputFileNameEdit->text().toStdString(), naming_mode, NativePathStyle());
  if (proposal) ui_->OutputFileNameEdit->setText(QString::fromStdString(*proposal));

  // Only eFormFiller mode offers the third entry, and only it ties the
  // output charset to the naming mode.
  if (ui_->OutputFileComboBox->count() == 3) {
    state_.OutputCharset = EFormFillerOutputCharset(naming_mode, state_.OutputCharset);
    SelectListPosition(*ui_->OutputFileFormatComboBox, state_.OutputCharset);
  }
  state_.AutoNamingMode = position;
}

}  // namespace trelvane
