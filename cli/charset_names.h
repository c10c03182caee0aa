// The charset names the command line accepts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "trelvane/charsets.h"

namespace trelvane::cli {

/// "auto" (kAutodetect), an index 0..7, or a name; case, '-' and '_' do
/// not matter.
/// Nothing for an unknown name.
std::optional<CharsetIndex> ParseCharset(std::string_view text);

/// Why a name that looks plausible is still refused; empty for the others.
std::string_view RefusedCharsetReason(std::string_view text);

/// The charset of a --from/--to argument, or nothing after printing the
/// usage error (naming `option`, followed by `hint`). "auto" is accepted
/// only on the input side.
std::optional<CharsetIndex> CharsetArgument(const std::string& text, const char* option,
                                            bool input_side, std::string_view hint);

/// The names the help lists (and shell completion offers), "auto" first.
std::vector<std::string_view> CharsetNames();

/// One line per charset: its index and the names accepted for it.
std::string CharsetNamesHelp();

}  // namespace trelvane::cli
