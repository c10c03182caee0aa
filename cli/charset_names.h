// The charset names the command line accepts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "trelvane/charsets.h"

namespace trelvane::cli {

/// "auto" (kAutodetect), an index 0..7, or a name; case-insensitive.
/// Nothing for an unknown name.
std::optional<CharsetIndex> ParseCharset(std::string_view text);

/// Why a name that looks plausible is still refused; empty for the others.
std::string_view RefusedCharsetReason(std::string_view text);

/// The charset of a --from/--to argument, or nothing after printing the
/// usage error (naming `option`, followed by `hint`). "auto" is accepted
/// only on the input side.
std::optional<CharsetIndex> CharsetArgument(const std::string& text, const char* option,
                                            bool input_side, std::string_view hint);

/// One line per charset: its index and the names accepted for it.
std::string CharsetNamesHelp();

}  // namespace trelvane::cli
