// Converting one file: read it, detect its charset when asked, then either
// copy it unchanged (same charset) or convert it along its path. Outputs are
// written beside their target and renamed into place only when complete, so
// a failure never costs the old output, nor the input converted in place.
// Files of any size stream through in blocks; memory stays bounded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

#include "trelvane/backup.h"
#include "trelvane/careful_detect.h"
#include "trelvane/charsets.h"
#include "trelvane/convert.h"
#include "trelvane/detect.h"
#include "trelvane/source_charset.h"

namespace trelvane {

/// A named file, or the process's standard input (on the input side) or
/// standard output (on the output side). "-" is an ordinary file name here.
struct FileEndpoint {
  std::filesystem::path path;
  bool standard_stream = false;

  static FileEndpoint Named(std::filesystem::path name) { return {std::move(name), false}; }
  static FileEndpoint StandardStream() { return {{}, true}; }
};

enum class FileError {
  kNone,
  kInputMissing,          // no file of that name, or a directory
  kInputUnreadable,       // it exists but cannot be opened or read
  kOutputNotWritable,     // the converted output could not be created, written or put in place
  kCopyFailed,            // the unchanged copy (equal charsets) could not be made
  kInvalidCharset,        // input neither detected nor 0..7, or output not 0..7; no file was touched
  kRefused,               // refuse_losses: it would lose or change characters, or the
                          // charset looks wrong (losses, likely_charset); nothing written
  kOutputNotRegularFile,  // regular_files_only: the output name leads to a folder, a pipe,
                          // a device or a socket; nothing was opened
};

struct ConvertFileResult {
  CharsetIndex input_charset = kAutodetect;  // the one used: detected, or as given
  bool detected = false;                     // detection ran and chose input_charset
  bool careful = false;                      // careful detection was asked for (and ran, if detected)
  CharsetScores scores{};                    // of that detection (all 0 when a BOM decided)
  CharsetIndex output_charset = kAscii;
  ConversionPath path = ConversionPath::kNone;  // kNone: equal charsets, copied unchanged
  bool left_alone = false;                      // kNone with the output the input file itself: nothing copied
  std::int64_t replaced_letter_count = 0;       // ReplacedLetterCount, also after a failure
  LossReport losses;              // of the conversion (none for an unchanged copy), also after a failure
  LineEndingReport line_endings;  // what the line-ending choice changed; never a loss
  // Another charset the input plainly is, when the one used looks wrong:
  // UTF-8 (6 when it opens with a byte order mark) for well-formed UTF-8
  // with characters beyond ASCII read as a single-byte charset; for input
  // read as UTF-8 that is not well-formed UTF-8 and has more letters in a
  // single-byte charset than UTF-8 letters, the single-byte charset that
  // careful detection finds. kAutodetect: none (and after an unchanged
  // copy). The conversion itself is as chosen.
  CharsetIndex likely_charset = kAutodetect;
  FileError error = FileError::kNone;
  std::error_code system_error;  // the operating system's reason, when there is one

  bool ok() const { return error == FileError::kNone; }
  /// The charset used once it is known (given or detected); before that,
  /// the detection asked for.
  SourceCharset source() const {
    return detected || !careful ? SourceCharset(input_charset) : SourceCharset::Careful();
  }
  /// The conversion left out or changed characters, or the charset used
  /// looks wrong: what refuse_losses refuses and what a report warns of.
  bool lossy() const { return losses.any() || likely_charset != kAutodetect; }
};

/// Bytes of input processed so far, out of `total` (0 when unknown, as for a
/// pipe). Every reading of the input counts: a detection is read along with
/// the conversion into a replaced output or with the count, and on its own
/// before a conversion written in place. When the whole input gives another
/// charset than its first block, the conversion is read once more and
/// `total` grows by the input's size.
using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct ConvertFileOptions {
  ProgressCallback progress;  // called after every block read
  /// Whole-code-page conversion, the code pages meant and the line endings.
  /// With the first, equal charsets are copied unchanged only when their
  /// code pages are equal too; with the last other than kKeep, never
  /// (they go the path kLineEndings).
  ConversionOptions conversion;
  /// Counts first, writing nothing, and refuses (kRefused) a conversion that
  /// would lose or change a character or whose charset looks wrong. The
  /// input is read once more for that; a stream is kept meanwhile (in a
  /// scratch file past a few MiB).
  bool refuse_losses = false;
  /// Only counts: detection, losses and the likely charset as a conversion
  /// would give them; no output is opened or written.
  bool dry_run = false;
  /// Only regular files (or links to them) are opened, so that a pipe that
  /// nobody writes or reads cannot stall the caller: an input name that
  /// leads to a pipe, a device or a socket is kInputUnreadable; an output
  /// name that leads to anything but a regular file is kOutputNotRegularFile
  /// (reason: a folder's "is a directory", else "not supported"). A missing
  /// output is made as usual.
  bool regular_files_only = false;
  /// The old bytes of the output file, prepared by the caller: when the
  /// output is replaced, they take the backup's name right before the new
  /// bytes take the output's name. If they cannot, the output is left as it
  /// was (kOutputNotWritable or kCopyFailed, and backup->keep_failed()).
  Backup* backup = nullptr;
};

/// The reason given when an output written in place (standard output, a
/// descriptor name such as /dev/stdout) is the input file itself: it is
/// refused before anything is read, as kOutputNotWritable.
std::error_code OutputIsInputError();

/// Converts `input` from `input_charset` (or the charset its detection
/// finds; careful detection gives the careful scores) into
/// `output` in `output_charset`. Equal charsets copy the file unchanged:
/// the output's missing directory is created and the modification time
/// kept; a file is never copied onto itself (it is then left alone, and that
/// counts as done). A conversion does not create missing directories. An
/// existing output without write permission bits is refused. An output name
/// that is a symbolic link is written through to its target; a replaced
/// output keeps its permission bits and reaches the disk before the rename.
/// A new output file gets the input's permission bits less the umask, as cp
/// gives them (read from standard input: 0666 less the umask); where the
/// back end has no modes (Windows), what its folder gives a new file.
/// Standard output, a name for an open descriptor (/dev/stdout, /dev/fd/N)
/// and an existing pipe or device are written in place. Never throws.
[[nodiscard]] ConvertFileResult ConvertFile(const FileEndpoint& input, const FileEndpoint& output,
                                            SourceCharset input_charset, CharsetIndex output_charset,
                                            const ConvertFileOptions& options = {});

inline ConvertFileResult ConvertFile(const std::filesystem::path& input, const std::filesystem::path& output,
                                     SourceCharset input_charset, CharsetIndex output_charset,
                                     const ConvertFileOptions& options = {}) {
  return ConvertFile(FileEndpoint::Named(input), FileEndpoint::Named(output), input_charset, output_charset,
                     options);
}

struct DetectFileResult {
  CharsetIndex charset = kAscii;  // the vote of DetectCharset
  CharsetScores scores{};
  std::optional<CarefulDetection> careful;  // when asked for
  FileError error = FileError::kNone;       // kNone, kInputMissing or kInputUnreadable
  std::error_code system_error;

  bool ok() const { return error == FileError::kNone; }
};

/// Detects the charset of a whole file, reading it once; with `careful`,
/// also carefully.
[[nodiscard]] DetectFileResult DetectFile(const FileEndpoint& input, const ProgressCallback& progress = {},
                                          bool careful = false);

/// Removes the temporary files of outputs still being written and the hidden
/// copies of backups not yet named (Backup). Safe to call from a signal
/// handler, so that an interrupted program leaves none behind.
void RemovePendingTemporaryFiles() noexcept;

/// What a handler that ends the program calls: RemovePendingTemporaryFiles,
/// once the files other threads are creating exist, and with every later
/// creation held until the end, so that no thread leaves one behind. Safe in
/// a signal handler; the program is to end right after it.
void RemoveTemporaryFilesBeforeExit() noexcept;

}  // namespace trelvane
