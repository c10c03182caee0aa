// The window without a mouse: Enter in a file name converts, Ctrl+O opens
// the input file dialog, Escape stops a running batch. Captions carry their
// own Alt-key mnemonics.
#include <QLineEdit>
#include <QShortcut>
#include <QTabWidget>

#include "Trelvane_unit.h"
#include "batch_tab.h"
#include "single_file_tab.h"
#include "ui_Trelvane_unit.h"

namespace trelvane {

void TTrelvaneForm::ConnectKeys() {
  Ui::TTrelvaneForm& ui = *ui_;
  for (QLineEdit* name : {ui.InputFileNameEdit, ui.OutputFileNameEdit}) {
    connect(name, &QLineEdit::returnPressed, this, [this] {
      if (single_->Ready()) ConvertSingleFileButtonClick();
    });
  }
  connect(new QShortcut(QKeySequence::Open, this), &QShortcut::activated, this, [this] {
    if (!single_->Ready()) return;
    // The chosen file goes to the "Single file" tab: show it.
    ui_->TrelvanePageControl->setCurrentWidget(ui_->TabSheetSingle);
    OpenInputFileButtonClick();
  });
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] {
    if (batch_->Running()) StopBatchConversionButtonClick();
  });
}

}  // namespace trelvane
