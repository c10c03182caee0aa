// The "Single file" tab's buttons.
#include "Trelvane_unit.h"

namespace trelvane {

void TTrelvaneForm::OpenInputFileButtonClick() {}

void TTrelvaneForm::ConvertSingleFileButtonClick() {}

void TTrelvaneForm::OpenOutputFileButtonClick() {}

}  // namespace trelvane
