// trelvane-cli's JSON: one object on one line per conversion (convert
// --json) or file (detect --json), and the string rule both use.
#pragma once

#include <string>
#include <string_view>

#include "trelvane/file_convert.h"

namespace trelvane::cli {

/// One JSON object, on one line, for a ConvertFile call: the charset used,
/// whether it was detected, the letters replaced, the characters left out
/// and changed, the first offset, the likely charset, the status; with
/// `line_endings` (a choice other than keep), the line endings changed and
/// whether the end-of-file mark was removed.
std::string JsonReport(const ConvertFileResult& result, const FileEndpoint& input, const FileEndpoint& output,
                       bool line_endings = false);

/// `text` as a JSON string; bytes that are no valid UTF-8 become U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace trelvane::cli
