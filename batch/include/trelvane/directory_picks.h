// What the two directory pickers of the "Batch convert" tab make of the
// directory a dialog gave back. Pure text functions; the window applies them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "trelvane/path_style.h"

namespace trelvane {

/// The text with a trailing delimiter: unchanged when it already ends with
/// one, otherwise with the style's separator appended (also to an empty
/// text; the pickers never pass one).
std::string EndWithDelimiter(std::string_view text, PathStyle style);

/// Result of an input pick: the new texts of InputDirectoryNameEdit and
/// InputDialogDirectory (`input_directory`), and of OutputDirectoryNameEdit
/// and OutputDialogDirectory (`output_directory`), replacing what they held.
struct InputDirectoryPick {
  std::string input_directory;
  std::string output_directory;
};

/// The input dialog gave back `chosen` (empty: cancelled, nothing changes).
/// The output directory proposed is `chosen` followed by "_out", formed
/// before any delimiter is added: C:\Data\Letters gives C:\Data\Letters\ and
/// C:\Data\Letters_out\; the root D:\ gives D:\ and D:\_out\.
std::optional<InputDirectoryPick> PickInputDirectory(std::string_view chosen, PathStyle style);

/// The output dialog gave back `chosen`. The result goes into both
/// OutputDirectoryNameEdit and OutputDialogDirectory, also when it is empty
/// (a cancelled dialog empties both).
std::string PickOutputDirectory(std::string_view chosen, PathStyle style);

}  // namespace trelvane
