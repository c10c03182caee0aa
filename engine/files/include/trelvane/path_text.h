// File names as UTF-8 text, the way the front ends take them in and show
// them. On Windows a std::filesystem::path made from a std::string reads its
// bytes in the C library's locale (not UTF-8), and path::string() writes in
// it, so every name with a letter beyond ASCII would be lost; these convert
// through UTF-16 instead. Elsewhere they pass the bytes through unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trelvane {

/// The file name a UTF-8 text stands for.
std::filesystem::path PathFromUtf8(std::string_view text);

/// A file name as UTF-8 text; on Windows a lone UTF-16 surrogate, which no
/// UTF-8 text can hold, becomes U+FFFD.
std::string Utf8Name(const std::filesystem::path& path);

}  // namespace trelvane
