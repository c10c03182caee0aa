// Plain functions of a batch run, for the run itself and for the front ends
// that present it. None of them keeps state; all are safe to call at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "trelvane/messages.h"

namespace trelvane {

/// The form in which a run uses a directory it was given: absolute, with
/// symbolic links, doubled separators, "." and ".." resolved as the
/// operating system resolves them, and no trailing separator (a root keeps
/// its own). The directory must exist; otherwise `error` is set and the
/// result is empty.
std::filesystem::path NormaliseRunDirectory(const std::filesystem::path& text, std::error_code& error);

/// The input directory of a run in the form NormaliseRunDirectory gives;
/// empty when `text` names no directory.
std::filesystem::path ResolveInputDirectory(const std::filesystem::path& text);

/// The output directory of a run in the form NormaliseRunDirectory gives. A
/// missing one is created with every missing level above it, and gets the
/// permission bits of `like` (the input directory) less the umask, as cp -r
/// gives them; the levels above get the default bits. With `create` false
/// nothing is created and the path is only resolved as it would be. Empty
/// when it cannot serve, with `error` set when the system said why.
std::filesystem::path ResolveOutputDirectory(const std::filesystem::path& text, bool create,
                                             std::error_code& error, const std::filesystem::path& like = {});

/// The output path of a found file: its place below `input_directory`,
/// repeated below `output_directory`. Both directories should be in the form
/// NormaliseRunDirectory gives. Empty when `found` does not lie strictly
/// below `input_directory` after lexical normalisation, so that the result
/// always lies strictly inside `output_directory`.
std::optional<std::filesystem::path> MirrorOutputPath(const std::filesystem::path& input_directory,
                                                      const std::filesystem::path& output_directory,
                                                      const std::filesystem::path& found);

/// True when `directory`, with every symbolic link in it resolved, is `root`
/// or lies below it (`root` in the form NormaliseRunDirectory gives). A link
/// inside the output tree that leads elsewhere fails this. Of a directory
/// that does not exist yet, the part that exists is resolved and the rest
/// taken as written. A path that cannot be resolved at all (unreadable)
/// passes: nothing can be written there anyway.
bool ResolvesInside(const std::filesystem::path& directory, const std::filesystem::path& root);

/// Creates the directory that is to hold `output_file`, with every missing
/// level above it, when it does not exist yet. Each level made gets the
/// permission bits of the folder at the same place above `input_file` less
/// the umask, as cp -r gives them (the default bits where there is none);
/// existing folders are left as they are. Safe to run from several threads
/// for the same directory.
std::error_code EnsureParentDirectory(const std::filesystem::path& output_file,
                                      const std::filesystem::path& input_file = {});

/// The file mask that an extension item stands for: "*." and the item
/// unchanged ("" gives "*.", "*" gives "*.*").
std::string MaskForExtensionItem(std::string_view item);

/// Position of the progress bar after `done` of `total` files of an item:
/// floor(done * 100 / total) with both numbers, the product and the quotient
/// in single precision. (So an item of more than about 670,000 files can
/// end at 99.)
int ProgressPercent(std::int64_t done, std::int64_t total);

/// "Conversion progress: 33 % of "txt" extension files".
Message ProgressLabel(int percent, std::string_view item);

/// The report that ends a run: the number of files written (converted or
/// copied), then the number of skipped files and their names, if any.
Message CompletionReport(std::int64_t converted_file_count,
                         const std::vector<std::filesystem::path>& skipped_files = {});

/// "Number of skipped files: 2" and one line per name.
Message SkippedFilesReport(const std::vector<std::filesystem::path>& skipped_files);

/// A path as a message argument: its UTF-8 text, or, for a name that has
/// none (on Windows, one with an unpaired UTF-16 surrogate), the phrase
/// "(unprintable path)", which the window translates. On POSIX the bytes
/// are passed through unchanged; the path itself is never rebuilt from
/// this text.
MessageArgument PathArgument(const std::filesystem::path& path);

/// The same in English.
std::string PathText(const std::filesystem::path& path);

}  // namespace trelvane
