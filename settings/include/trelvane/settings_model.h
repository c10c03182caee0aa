// The keys of Trelvane.ini, each declared once: reading, saving and the
// settings fuzz target all go through this list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "trelvane/charsets.h"
#include "trelvane/ini_document.h"

namespace trelvane {

/// All keys lie in this section.
inline constexpr char kSettingsSection[] = "Trelvane";

/// The extensions a batch run takes when nobody chose others: the window's
/// first start and trelvane-cli batch without --extensions.
inline constexpr char kDefaultFileExtensions[] = "txt;xml;c;h";

enum class SettingSaving {
  kWhenChanged,  // closing writes it when it differs from the file
  kNever,        // only the file can set it
};

// Every key, in the order it is read: the member of SettingsValues that
// holds its value, the value's type (integer, boolean or text), the key in
// the file, the default for an absent or unreadable value, and whether
// closing writes it. A new key is one more line. InputCharset is the input
// list's position less one: -1 autodetect, 0..7 the charsets, 8 careful
// autodetect (SourceOfInputListPosition).
#define TRELVANE_SETTINGS(KEY)                                                              \
  KEY(InputCharset, std::int32_t, "input_charset_select", kAutodetect, kWhenChanged)        \
  KEY(OutputCharset, CharsetIndex, "output_charset_select", kUtf8Bom, kWhenChanged)         \
  KEY(AutoNamingMode, std::int32_t, "autofilenaming_charset_select", 0, kWhenChanged)       \
  KEY(OpenAfterConversion, bool, "open_file_after_conversion_select", false, kWhenChanged)  \
  KEY(FileExtensions, std::string, "file_extensions", kDefaultFileExtensions, kWhenChanged) \
  KEY(IncludeSubdirectories, bool, "include_subdirectories", false, kWhenChanged)           \
  KEY(AllCharacters, bool, "convert_all_characters", false, kWhenChanged)                   \
  KEY(LineEndingsChoice, std::int32_t, "line_endings", 0, kWhenChanged)                     \
  KEY(EFormFillerMode, bool, "eFormFiller", false, kNever)

/// The values the file keeps; a default-made one holds the defaults. Texts
/// are UTF-8.
struct SettingsValues {
#define TRELVANE_SETTINGS_MEMBER(member, type, key, default_value, saving) type member = default_value;
  TRELVANE_SETTINGS(TRELVANE_SETTINGS_MEMBER)
#undef TRELVANE_SETTINGS_MEMBER

  bool operator==(const SettingsValues&) const = default;
};

struct SettingKey {
  std::string_view name;
  SettingSaving saving;
};

/// Calls visit(key, values.<member>...) for every key, in the order the
/// keys are read; the members of several SettingsValues come side by side.
template <typename Visit, typename... Values>
void ForEachSetting(Visit&& visit, Values&... values) {
#define TRELVANE_SETTINGS_VISIT(member, type, key, default_value, saving) \
  visit(SettingKey{key, SettingSaving::saving}, values.member...);
  TRELVANE_SETTINGS(TRELVANE_SETTINGS_VISIT)
#undef TRELVANE_SETTINGS_VISIT
}

/// The values `ini` holds; the default for every key absent or unreadable
/// (an integer that is not one, an empty boolean). No range is checked.
SettingsValues ReadSettings(const IniDocument& ini);

/// Stores one value: integers in decimal, booleans as "1" or "0", texts so
/// that reading gives them back (see IniTextForWriting).
void WriteSetting(IniDocument& ini, std::string_view key, int value);
void WriteSetting(IniDocument& ini, std::string_view key, bool value);
void WriteSetting(IniDocument& ini, std::string_view key, const std::string& value);

/// What closing the window does to the file: writes every key that is saved
/// and whose value in `values` differs from what `ini` gives for it (an
/// absent key compares as its default). False when nothing differed.
bool WriteChangedSettings(IniDocument& ini, const SettingsValues& values);

}  // namespace trelvane
