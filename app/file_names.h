// File names between the window's texts and the file system.
#pragma once

#include <QString>

#include <filesystem>
#include <system_error>

namespace trelvane {

/// The file a text of the window names: on POSIX its UTF-8 bytes, on
/// Windows its UTF-16.
inline std::filesystem::path PathFromText(const QString& text) {
#ifdef _WIN32
  return std::filesystem::path(text.toStdWString());
#else
  return std::filesystem::path(text.toStdString());
#endif
}

/// A file name as the window shows it. Bytes that are not UTF-8 show as
/// replacement characters; the file is never named by this text again.
inline QString TextFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.native());
#else
  return QString::fromStdString(path.native());
#endif
}

/// A NUL would cut a name short on its way to the system, so that another
/// file's name would be used; no file has such a name.
inline bool HasNul(const std::filesystem::path& name) {
  return name.native().find(std::filesystem::path::value_type{}) != std::filesystem::path::string_type::npos;
}

/// Only a regular file (or a link to one) counts. A directory is none, and
/// a pipe or a device could block the window or never end.
inline bool IsExistingFile(const std::filesystem::path& name) {
  if (name.empty() || HasNul(name)) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(name, error);
}

}  // namespace trelvane
