// What the two directory pickers of the "Batch convert" tab make of the
// directory a dialog gave back. Pure text functions; the window applies them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trelvane {

/// Which separator rules a directory text follows. Windows: '\' and '/' both
/// end a directory, '\' is the one appended. POSIX: only '/' (a '\' is an
/// ordinary file-name character). (Kept apart from the single-file naming's
/// PathStyle so that batch/ does not depend on single/.)
enum class BatchPathStyle { kWindows, kPosix };

#ifdef _WIN32
inline constexpr BatchPathStyle kNativeBatchPathStyle =
    BatchPathStyle::kWindows;
#else
inline constexpr BatchPathStyle kNativeBatchPathStyle = BatchPathStyle::kPosix;
#endif

/// The text with a trailing delimiter: unchanged when it already ends with
/// one, otherwise with the style's separator appended (also to an empty
/// text; the pickers never pass one).
std::string EndWithDelimiter(std::string_view text, BatchPathStyle style);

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
std::optional<InputDirectoryPick> PickInputDirectory(std::string_view chosen,
                                                     BatchPathStyle style);

/// The output dialog gave back `chosen`. The result goes into both
/// OutputDirectoryNameEdit and OutputDialogDirectory, also when it is empty
/// (a cancelled dialog empties both).
std::string PickOutputDirectory(std::string_view chosen, BatchPathStyle style);

}  // namespace trelvane
