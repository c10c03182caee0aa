// Proposing an output file name from an input file name. Plain string work:
// nothing here looks at the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "trelvane/charsets.h"
#include "trelvane/path_style.h"

namespace trelvane {

/// The entries of the naming list, by position.
enum class NamingMode {
  kOutSuffix = 0,  // filename + _out + original extension
  kOutTxt = 1,     // filename + _out.txt
  kFfdata = 2,     // filename + .ffdata (eFormFiller only)
};

/// The mode at a naming list position; none for -1 (no entry selected) and
/// for a position past the entries.
constexpr std::optional<NamingMode> NamingModeAt(int position) {
  if (position < 0 || position > static_cast<int>(NamingMode::kFfdata)) return std::nullopt;
  return static_cast<NamingMode>(position);
}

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

/// The output name that `naming_mode` proposes for `input_name`. An empty
/// input proposes an empty output in every mode; no mode (no entry
/// selected) proposes nothing, so the output name stays.
std::optional<std::string> ProposeOutputFileName(std::string_view input_name,
                                                 std::optional<NamingMode> naming_mode, PathStyle style);

/// The output charset that goes with a naming mode in eFormFiller mode:
/// .ffdata files are plain UTF-8, the other modes turn plain UTF-8 into
/// UTF-8 with a byte order mark and keep any other charset.
constexpr CharsetIndex EFormFillerOutputCharset(std::optional<NamingMode> naming_mode, CharsetIndex current) {
  if (!naming_mode) return current;
  if (*naming_mode == NamingMode::kFfdata) return kUtf8;
  return current == kUtf8 ? kUtf8Bom : current;
}

}  // namespace trelvane
