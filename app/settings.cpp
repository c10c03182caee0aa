#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>
#include <string>

#include "ini_document.h"

namespace trelvane {
namespace {

constexpr char kSettingsFileName[] = "Trelvane.ini";
constexpr char kSection[] = "Trelvane";

constexpr char kInputCharsetKey[] = "input_charset_select";
constexpr char kOutputCharsetKey[] = "output_charset_select";
constexpr char kAutoNamingKey[] = "autofilenaming_charset_select";
constexpr char kOpenAfterConversionKey[] = "open_file_after_conversion_select";
constexpr char kFileExtensionsKey[] = "file_extensions";
constexpr char kIncludeSubdirectoriesKey[] = "include_subdirectories";
constexpr char kEFormFillerKey[] = "eFormFiller";

// Far more than any settings file; anything bigger is not ours to parse.
constexpr qint64 kMaximumFileSize = 4 * 1024 * 1024;

QString WithTrailingSlash(QString directory) {
  if (!directory.endsWith(QLatin1Char('/'))) directory += QLatin1Char('/');
  return directory;
}

struct FileText {
  bool readable = true;
  std::string text;  // empty for an absent file
};

FileText ReadSettingsText(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return {};
  if (!info.isFile() || info.size() > kMaximumFileSize) return {false, {}};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {false, {}};
  const QByteArray bytes = file.read(kMaximumFileSize + 1);
  // A NUL means UTF-16 or no text at all: keys added to it would be garbage.
  if (file.error() != QFileDevice::NoError || bytes.size() > kMaximumFileSize || bytes.contains('\0'))
    return {false, {}};
  return {true, bytes.toStdString()};
}

bool WriteSettingsText(const QString& path, const std::string& text) {
  // Replacing by rename would get round a file the user made read-only.
  const QFileInfo existing(path);
  if (existing.exists() && !existing.isWritable()) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

StoredSettings ReadAll(const IniDocument& ini) {
  StoredSettings settings;
  settings.InputCharset = ReadIniInteger(ini, kSection, kInputCharsetKey, settings.InputCharset);
  settings.OutputCharset = ReadIniInteger(ini, kSection, kOutputCharsetKey, settings.OutputCharset);
  settings.AutoNamingMode = ReadIniInteger(ini, kSection, kAutoNamingKey, settings.AutoNamingMode);
  settings.OpenAfterConversion =
      ReadIniBoolean(ini, kSection, kOpenAfterConversionKey, settings.OpenAfterConversion);
  settings.FileExtensions = QString::fromStdString(
      ReadIniText(ini, kSection, kFileExtensionsKey, settings.FileExtensions.toStdString()));
  settings.IncludeSubdirectories =
      ReadIniBoolean(ini, kSection, kIncludeSubdirectoriesKey, settings.IncludeSubdirectories);
  settings.EFormFillerMode = ReadIniBoolean(ini, kSection, kEFormFillerKey, settings.EFormFillerMode);
  return settings;
}

}  // namespace

SettingsLocation DefaultSettingsLocation() {
  return {QCoreApplication::applicationDirPath(),
          QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)};
}

QString LocateSettingsFile(const SettingsLocation& location) {
  const QString beside_executable =
      WithTrailingSlash(location.executable_directory) + QLatin1String(kSettingsFileName);
  if (QFileInfo(beside_executable).isFile()) return beside_executable;
  if (location.user_data_directory.isEmpty()) return beside_executable;
  const QString user_directory =
      WithTrailingSlash(location.user_data_directory) + QLatin1String("Mirolta/Trelvane/");
  if (!QDir().mkpath(user_directory)) return beside_executable;
  return user_directory + QLatin1String(kSettingsFileName);
}

StoredSettings LoadSettings(const QString& ini_file_name) {
  const FileText file = ReadSettingsText(ini_file_name);
  return ReadAll(IniDocument(file.text));
}

SaveOutcome SaveSettings(const QString& ini_file_name, const StoredSettings& current) {
  const FileText file = ReadSettingsText(ini_file_name);
  if (!file.readable) return SaveOutcome::kNotReadable;
  IniDocument ini(file.text);
  const StoredSettings stored = ReadAll(ini);

  bool changed = false;
  auto write = [&](const char* key, const std::string& value) {
    ini.SetValue(kSection, key, value);
    changed = true;
  };
  auto boolean = [](bool value) { return std::string(value ? "1" : "0"); };

  if (stored.InputCharset != current.InputCharset)
    write(kInputCharsetKey, std::to_string(current.InputCharset));
  if (stored.OutputCharset != current.OutputCharset)
    write(kOutputCharsetKey, std::to_string(current.OutputCharset));
  if (stored.AutoNamingMode != current.AutoNamingMode)
    write(kAutoNamingKey, std::to_string(current.AutoNamingMode));
  if (stored.OpenAfterConversion != current.OpenAfterConversion)
    write(kOpenAfterConversionKey, boolean(current.OpenAfterConversion));
  if (stored.FileExtensions != current.FileExtensions)
    write(kFileExtensionsKey, IniTextForWriting(current.FileExtensions.toStdString()));
  if (stored.IncludeSubdirectories != current.IncludeSubdirectories)
    write(kIncludeSubdirectoriesKey, boolean(current.IncludeSubdirectories));

  if (!changed) return SaveOutcome::kNothingChanged;
  return WriteSettingsText(ini_file_name, ini.Text()) ? SaveOutcome::kWritten : SaveOutcome::kWriteFailed;
}

}  // namespace trelvane
