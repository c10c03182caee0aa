// Proposing an output file name from an input file name. Plain string work:
// nothing here looks at the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "trelvane/charsets.h"
#include "trelvane/path_style.h"

namespace trelvane {

/// Entries of the naming list, by position.
inline constexpr int kNamingOutSuffix = 0;  // filename + _out + original extension
inline constexpr int kNamingOutTxt = 1;     // filename + _out.txt
inline constexpr int kNamingFfdata = 2;     // filename + .ffdata (eFormFiller only)

/// The directory holding the name, without its trailing separator except
/// where dropping it would change the meaning ("C:\", "\\", "/").
std::string DirectoryPart(std::string_view name, PathStyle style);

/// Everything after the last separator (the whole name when there is none).
std::string NamePart(std::string_view name, PathStyle style);

/// From the last dot of the name part to the end, dot included; empty when
/// there is no dot, or the only dot begins the name part (".profile").
std::string Extension(std::string_view name, PathStyle style);

/// The name part without its extension.
std::string Stem(std::string_view name, PathStyle style);

/// The output name that naming mode `naming_mode` proposes for `input_name`.
/// An empty input proposes an empty output in every mode; a mode outside
/// 0..2 (no entry selected) proposes nothing, so the output name stays.
std::optional<std::string> ProposeOutputFileName(std::string_view input_name, int naming_mode,
                                                 PathStyle style);

/// The output charset that goes with a naming mode in eFormFiller mode:
/// .ffdata files are plain UTF-8, the other modes turn plain UTF-8 into
/// UTF-8 with a byte order mark and keep any other charset.
constexpr CharsetIndex EFormFillerOutputCharset(int naming_mode, CharsetIndex current) {
  if (naming_mode == kNamingFfdata) return kUtf8;
  if ((naming_mode == kNamingOutSuffix || naming_mode == kNamingOutTxt) && current == kUtf8)
    return kUtf8Bom;
  return current;
}

}  // namespace trelvane
