#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <string>
#include <type_traits>

#include "trelvane/ini_document.h"

namespace trelvane {
namespace {

constexpr char kSettingsFileName[] = "Trelvane.ini";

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

SettingsValues LoadSettings(const QString& ini_file_name) {
  return ReadSettings(IniDocument(ReadSettingsText(ini_file_name).text));
}

SaveOutcome SaveSettings(const QString& ini_file_name, const SettingsValues& current) {
  const FileText file = ReadSettingsText(ini_file_name);
  if (!file.readable) return SaveOutcome::kNotReadable;
  IniDocument ini(file.text);
  // A text the window shows just as the file holds it counts as unchanged,
  // also where the file's bytes are no UTF-8 (shown with replacement marks).
  SettingsValues values = current;
  const SettingsValues stored = ReadSettings(ini);
  ForEachSetting(
      [](const SettingKey&, auto& value, const auto& stored_value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
          if (QString::fromStdString(value) == QString::fromStdString(stored_value)) value = stored_value;
        }
      },
      values, stored);
  if (!WriteChangedSettings(ini, values)) return SaveOutcome::kNothingChanged;
  return WriteSettingsText(ini_file_name, ini.Text()) ? SaveOutcome::kWritten : SaveOutcome::kWriteFailed;
}

}  // namespace trelvane
