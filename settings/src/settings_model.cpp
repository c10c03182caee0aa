/*
 * Moves values between SettingsValues and the document by running a generic lambda over the key
 * list, where each member's type picks the ReadSetting or WriteSetting overload. Saving first
 * reads the document the same way and compares, so a value equal to its default adds no line for
 * an absent key.
 */
#include "trelvane/settings_model.h"

namespace trelvane {
namespace {

int ReadSetting(const IniDocument& ini, std::string_view key, int fallback) {
  return ReadIniInteger(ini, kSettingsSection, key, fallback);
}
bool ReadSetting(const IniDocument& ini, std::string_view key, bool fallback) {
  return ReadIniBoolean(ini, kSettingsSection, key, fallback);
}
std::string ReadSetting(const IniDocument& ini, std::string_view key, const std::string& fallback) {
  return ReadIniText(ini, kSettingsSection, key, fallback);
}

}  // namespace

SettingsValues ReadSettings(const IniDocument& ini) {
  SettingsValues values;
  // Each member still holds its default here, so it serves as its own fallback.
  ForEachSetting([&](const SettingKey& key, auto& value) { value = ReadSetting(ini, key.name, value); },
                 values);
  return values;
}

void WriteSetting(IniDocument& ini, std::string_view key, int value) {
  ini.SetValue(kSettingsSection, key, std::to_string(value));
}
void WriteSetting(IniDocument& ini, std::string_view key, bool value) {
  ini.SetValue(kSettingsSection, key, value ? "1" : "0");
}
// A string literal passed as the value would pick the bool overload, so callers need a real
// std::string.
void WriteSetting(IniDocument& ini, std::string_view key, const std::string& value) {
  ini.SetValue(kSettingsSection, key, IniTextForWriting(value));
}

bool WriteChangedSettings(IniDocument& ini, const SettingsValues& values) {
  const SettingsValues stored = ReadSettings(ini);
  bool changed = false;
  ForEachSetting(
      [&](const SettingKey& key, const auto& value, const auto& stored_value) {
        if (key.saving == SettingSaving::kNever || value == stored_value) return;
        WriteSetting(ini, key.name, value);
        changed = true;
      },
      values, stored);
  return changed;
}

}  // namespace trelvane
