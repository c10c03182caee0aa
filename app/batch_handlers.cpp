// The "Batch convert" tab's buttons and check box.
#include <QCheckBox>
#include <QLineEdit>

#include "Trelvane_unit.h"
#include "batch_host.h"
#include "trelvane/directory_picks.h"
#include "ui_Trelvane_unit.h"

namespace trelvane {

void TTrelvaneForm::StartBatchConversionButtonClick() {
  // A click that arrives while an earlier run unwinds returns at once.
  if (!batch_runner_.running()) WindowBatchHost(*this).Run(batch_runner_);
  if (close_after_batch_run_ && !batch_runner_.running()) {
    close_after_batch_run_ = false;
    close();
  }
}

void TTrelvaneForm::StopBatchConversionButtonClick() { WindowBatchHost(*this).Stop(batch_runner_); }

void TTrelvaneForm::OpenInputDirectoryButtonClick() {
  OpenInputDirectory(
      platform_.ChooseDirectory(this, tr("Select input directory"), state_.InputDialogDirectory));
}

void TTrelvaneForm::OpenInputDirectory(const QString& chosen) {
  const std::optional<InputDirectoryPick> pick = PickInputDirectory(chosen.toStdString(), NativePathStyle());
  if (!pick) return;
  state_.InputDialogDirectory = QString::fromStdString(pick->input_directory);
  ui_->InputDirectoryNameEdit->setText(state_.InputDialogDirectory);
  state_.OutputDialogDirectory = QString::fromStdString(pick->output_directory);
  ui_->OutputDirectoryNameEdit->setText(state_.OutputDialogDirectory);
}

void TTrelvaneForm::OpenOutputDirectoryButtonClick() {
  const QString chosen =
      platform_.ChooseDirectory(this, tr("Select output directory"), state_.OutputDialogDirectory);
  state_.OutputDialogDirectory = QString::fromStdString(PickOutputDirectory(chosen.toStdString(), NativePathStyle()));
  ui_->OutputDirectoryNameEdit->setText(state_.OutputDialogDirectory);
}

void TTrelvaneForm::IncludeSubdirectoriesCheckBoxChange() {
  state_.IncludeSubdirectories = ui_->IncludeSubdirectoriesCheckBox->isChecked();
}

}  // namespace trelvane
