// Trelvane.ini: where it lies, what it holds, and how closing the window
// writes back only what changed.
#pragma once

#include <QString>

#include <cstdint>

#include "trelvane/charsets.h"

namespace trelvane {

/// The two folders the settings file may live in.
struct SettingsLocation {
  QString executable_directory;  // a Trelvane.ini already here wins
  QString user_data_directory;   // the per-user local application-data folder
};

/// The folders of the running program and of the current user.
SettingsLocation DefaultSettingsLocation();

/// Full path of the settings file: next to the executable when a file is
/// there, else in "Mirolta/Trelvane/" below the per-user folder (created
/// here), else next to the executable after all.
QString LocateSettingsFile(const SettingsLocation& location);

inline constexpr char kDefaultFileExtensions[] = "txt;xml;c;h";

/// The values the file keeps, with the defaults of an absent key.
struct StoredSettings {
  CharsetIndex InputCharset = kAutodetect;
  CharsetIndex OutputCharset = kUtf8Bom;
  std::int32_t AutoNamingMode = 0;
  bool OpenAfterConversion = false;
  QString FileExtensions = QString::fromLatin1(kDefaultFileExtensions);
  bool IncludeSubdirectories = false;
  bool EFormFillerMode = false;  // read, never written
};

/// The settings in the file, defaults for whatever is absent or unreadable.
StoredSettings LoadSettings(const QString& ini_file_name);

enum class SaveOutcome {
  kNothingChanged,
  kWritten,
  kNotReadable,  // left alone: rewriting it could lose what we cannot read
  kWriteFailed,  // the old file, if any, is untouched
};

/// Reads the file afresh and writes each value that differs from it, the
/// whole file replaced in one step. EFormFillerMode is never written.
SaveOutcome SaveSettings(const QString& ini_file_name, const StoredSettings& current);

}  // namespace trelvane
