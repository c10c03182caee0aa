// The settings file, whatever its bytes: parsing and printing gives the
// bytes back; reading the keys, writing them and reading again gives the
// same values; writing new values reads them back; and no line that is not
// one of ours is lost or changed on the way.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "fuzz_support.h"
#include "trelvane/ini_document.h"
#include "trelvane/settings_model.h"

namespace {

using namespace trelvane;
using fuzz::Hex;
using fuzz::Rng;

template <typename T, typename Value>
constexpr bool kIs = std::is_same_v<std::decay_t<Value>, T>;

// Every saved key, as closing the window would write it if all had changed.
void Write(IniDocument& ini, const SettingsValues& values) {
  ForEachSetting(
      [&](const SettingKey& key, const auto& value) {
        if (key.saving == SettingSaving::kWhenChanged) WriteSetting(ini, key.name, value);
      },
      values);
}

std::string Describe(const SettingsValues& values) {
  std::string text;
  ForEachSetting(
      [&](const SettingKey&, const auto& value) {
        if constexpr (kIs<std::string, decltype(value)>)
          text += "[" + Hex(value) + "] ";
        else
          text += std::to_string(value) + " ";
      },
      values);
  return text;
}

// What a stored text can hold: line breaks and NULs are dropped on writing.
std::string Storable(std::string_view text) {
  std::string kept;
  for (const char c : text)
    if (c != '\r' && c != '\n' && c != '\0') kept += c;
  return kept;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Lines that writing our keys may add or change: our key lines, blank
// lines and our section header. Everything else must come out unchanged
// and in the same order.
bool OursToChange(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed == "[Trelvane]") return true;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = Trim(line.substr(0, equals));
  bool ours = false;
  ForEachSetting([&](const SettingKey& setting) {
    ours = ours || (setting.saving == SettingSaving::kWhenChanged && SameName(key, setting.name));
  });
  return ours;
}

// Lines broken at CR LF, LF or a lone CR, without the ones ours to change
// (nor the byte order mark, which stays in front of whatever comes first).
std::vector<std::string_view> OtherLines(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\n' && text[i] != '\r') continue;
    const std::string_view line = text.substr(start, i - start);
    if (!OursToChange(line)) lines.push_back(line);
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

// New values for every saved key; a text takes any bytes of the input,
// quotes, blanks and line breaks included.
SettingsValues RandomValues(Rng& rng, std::string_view text, const SettingsValues& stored) {
  SettingsValues values;
  ForEachSetting(
      [&](const SettingKey& key, auto& value, const auto& stored_value) {
        using Value = std::decay_t<decltype(value)>;
        if (key.saving == SettingSaving::kNever) {
          value = stored_value;
        } else if constexpr (std::is_same_v<Value, bool>) {
          value = rng.Below(2) == 1;
        } else if constexpr (std::is_same_v<Value, std::string>) {
          const std::size_t start = text.empty() ? 0 : rng.Below(text.size());
          value = std::string(text.substr(start, rng.Below(64)));
        } else {
          switch (rng.Below(3)) {
            case 0:
              value = static_cast<int>(rng.Below(10)) - 1;
              break;
            case 1:
              value = static_cast<int>(static_cast<std::uint32_t>(rng.Next()));
              break;
            default:
              value = rng.Below(2) == 0 ? -2147483647 - 1 : 2147483647;
              break;
          }
        }
      },
      values, stored);
  return values;
}

// What reading gives back after writing: line breaks and NULs are dropped
// from texts.
SettingsValues Stored(SettingsValues values) {
  ForEachSetting(
      [](const SettingKey&, auto& value) {
        if constexpr (kIs<std::string, decltype(value)>) value = Storable(value);
      },
      values);
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const IniDocument ini(text);
  FUZZ_CHECK(ini.Text() == text, "parsing and printing changed the file: " + Hex(ini.Text()));
  const SettingsValues stored = ReadSettings(ini);

  // Read, write the same values, read again.
  IniDocument same = ini;
  Write(same, stored);
  const std::string same_text = same.Text();
  const SettingsValues expected = Stored(stored);
  const SettingsValues again = ReadSettings(IniDocument(same_text));
  FUZZ_CHECK(again == expected, "read back " + Describe(again) + "\n want " + Describe(expected) +
                                    "\n file " + Hex(same_text, 200));
  FUZZ_CHECK(OtherLines(same_text) == OtherLines(text), "other lines changed: " + Hex(same_text, 200));
  // Writing what the file already says changes nothing more; closing finds nothing to write.
  IniDocument twice(same_text);
  Write(twice, expected);
  FUZZ_CHECK(twice.Text() == same_text, "a second write of the same values changed the file");
  FUZZ_CHECK(!WriteChangedSettings(twice, expected), "closing wrote values the file already holds");

  // New values, some of them made of the file's own bytes.
  Rng rng(size * 0x9E3779B97F4A7C15ULL + (size > 0 ? data[size / 2] : 0));
  IniDocument changed = ini;
  const SettingsValues wanted = RandomValues(rng, text, stored);
  Write(changed, wanted);
  const std::string changed_text = changed.Text();
  const SettingsValues got = ReadSettings(IniDocument(changed_text));
  FUZZ_CHECK(got == Stored(wanted), "read back " + Describe(got) + "\n want " + Describe(Stored(wanted)) +
                                        "\n file " + Hex(changed_text, 200));
  FUZZ_CHECK(OtherLines(changed_text) == OtherLines(text), "other lines changed: " + Hex(changed_text, 200));
  return 0;
}
