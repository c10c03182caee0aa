// The charset names the command line accepts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "trelvane/charsets.h"
#include "trelvane/code_pages.h"
#include "trelvane/convert.h"
#include "trelvane/source_charset.h"

namespace trelvane::cli {

/// What a --from or --to argument names.
struct CharsetName {
  CharsetIndex charset = kAutodetect;
  /// For whole-code-page conversion: "772", "cp774", "iso-8859-13"... name
  /// one; an index, a short name ("772/774/775"), "auto" and the UTF-8
  /// names name none (the charset's default then).
  std::optional<CodePage> code_page;
};

/// "auto" (kAutodetect), an index 0..7, or a name; case, '-' and '_' do
/// not matter. Nothing for an unknown name.
std::optional<CharsetName> ParseCharsetName(std::string_view text);

/// The conversion that --all-characters, the --from/--to names and
/// --line-endings ask for.
ConversionOptions ConversionOf(bool all_characters, const CharsetName& from, const CharsetName& to,
                               LineEndings line_endings);

/// The choice --line-endings names; after a usage error on standard error,
/// nullopt.
std::optional<LineEndings> LineEndingsArgument(const std::string& text, std::string_view hint);

/// The help of --line-endings, for convert and batch.
inline constexpr const char* kLineEndingsHelp =
    "keep (default), lf or crlf (also unix, dos): end each line with LF or\n"
    "CR LF and drop a final Ctrl+Z (0x1A); counted, never a loss";

/// How --all-characters reads the names of the combined charsets.
inline constexpr std::string_view kCodePageHelp =
    "With --all-characters every character is converted, so the name of a\n"
    "combined charset also chooses its code page: 772, 774 or 775; 771 (kbl) or\n"
    "773; windows-1257 (1257, cp1257) or iso-8859-13 (latin-7). An index, a short\n"
    "name and a detected charset mean 775, 771 and windows-1257.\n";

/// Why a name that looks plausible is still refused; empty for the others.
std::string_view RefusedCharsetReason(std::string_view text);

/// What a --from/--to argument names, or nothing after printing the usage
/// error (naming `option`, followed by `hint`). "auto" is accepted only on
/// the input side.
std::optional<CharsetName> CharsetArgument(const std::string& text, const char* option, bool input_side,
                                           std::string_view hint);

/// The input side of --from with --careful: careful detection when the
/// charset is to be detected; nothing after printing the usage error when
/// --from names a charset.
std::optional<SourceCharset> CarefulInput(CharsetIndex from, bool careful, std::string_view hint);

/// One line per charset: its index and the names accepted for it.
std::string CharsetNamesHelp();

}  // namespace trelvane::cli
