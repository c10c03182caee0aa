// File names between the window's texts and the file system.
#pragma once

#include <QString>

#include <filesystem>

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

}  // namespace trelvane
