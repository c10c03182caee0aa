#include "trelvane/path_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace trelvane {

#ifdef _WIN32

std::filesystem::path PathFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int wide_size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wide_size);
  return std::filesystem::path(std::move(wide));
}

std::string Utf8Name(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int narrow_size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(narrow_size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), narrow_size, nullptr, nullptr);
  return text;
}

#else

std::filesystem::path PathFromUtf8(std::string_view text) { return std::filesystem::path(text); }

std::string Utf8Name(const std::filesystem::path& path) { return path.string(); }

#endif

}  // namespace trelvane
