// The "Batch convert" tab's buttons and check box.
#include <QCheckBox>

#include "Trelvane_unit.h"
#include "ui_Trelvane_unit.h"

namespace trelvane {

void TTrelvaneForm::StartBatchConversionButtonClick() {}

void TTrelvaneForm::StopBatchConversionButtonClick() {}

void TTrelvaneForm::OpenInputDirectoryButtonClick() {}

void TTrelvaneForm::OpenOutputDirectoryButtonClick() {}

void TTrelvaneForm::IncludeSubdirectoriesCheckBoxChange() {
  state_.IncludeSubdirectories = ui_->IncludeSubdirectoriesCheckBox->isChecked();
}

}  // namespace trelvane
