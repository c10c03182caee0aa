// The settings file, whatever its bytes: parsing and printing gives the
// bytes back; reading the keys, writing them and reading again gives the
// same values; writing new values reads them back; and no line that is not
// one of ours is lost or changed on the way.
//
// The keys and reading rules are those of app/settings.cpp (its reading
// function is private to it, so they are repeated here).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "ini_document.h"

namespace {

using namespace trelvane;
using fuzz::Hex;
using fuzz::Rng;

constexpr char kSection[] = "Trelvane";
constexpr const char* kIntegerKeys[] = {"input_charset_select", "output_charset_select",
                                        "autofilenaming_charset_select"};
constexpr const char* kBooleanKeys[] = {"open_file_after_conversion_select", "include_subdirectories"};
constexpr char kExtensionsKey[] = "file_extensions";
constexpr char kEFormFillerKey[] = "eFormFiller";  // read, never written

struct Values {
  int integers[3] = {-1, 6, 0};
  bool booleans[2] = {false, false};
  std::string extensions = "txt;xml;c;h";
  bool eformfiller = false;

  bool operator==(const Values&) const = default;
};

Values Read(const IniDocument& ini) {
  Values v;
  for (int k = 0; k < 3; ++k) v.integers[k] = ReadIniInteger(ini, kSection, kIntegerKeys[k], v.integers[k]);
  for (int k = 0; k < 2; ++k) v.booleans[k] = ReadIniBoolean(ini, kSection, kBooleanKeys[k], v.booleans[k]);
  v.extensions = ReadIniText(ini, kSection, kExtensionsKey, v.extensions);
  v.eformfiller = ReadIniBoolean(ini, kSection, kEFormFillerKey, v.eformfiller);
  return v;
}

// As closing the window writes them.
void Write(IniDocument& ini, const Values& v) {
  for (int k = 0; k < 3; ++k) ini.SetValue(kSection, kIntegerKeys[k], std::to_string(v.integers[k]));
  for (int k = 0; k < 2; ++k) ini.SetValue(kSection, kBooleanKeys[k], v.booleans[k] ? "1" : "0");
  ini.SetValue(kSection, kExtensionsKey, IniTextForWriting(v.extensions));
}

std::string Describe(const Values& v) {
  std::string text;
  for (int k = 0; k < 3; ++k) text += std::to_string(v.integers[k]) + " ";
  for (int k = 0; k < 2; ++k) text += std::to_string(v.booleans[k]) + " ";
  return text + "[" + Hex(v.extensions) + "] " + std::to_string(v.eformfiller);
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
  for (const char* ours : kIntegerKeys)
    if (SameName(key, ours)) return true;
  for (const char* ours : kBooleanKeys)
    if (SameName(key, ours)) return true;
  return SameName(key, kExtensionsKey);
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

Values RandomValues(Rng& rng, std::string_view text) {
  Values v;
  for (int& value : v.integers) {
    switch (rng.Below(3)) {
      case 0: value = static_cast<int>(rng.Below(10)) - 1; break;
      case 1: value = static_cast<int>(static_cast<std::uint32_t>(rng.Next())); break;
      default: value = rng.Below(2) == 0 ? -2147483647 - 1 : 2147483647; break;
    }
  }
  for (bool& value : v.booleans) value = rng.Below(2) == 1;
  // Any bytes of the input, quotes, blanks and line breaks included.
  const std::size_t start = text.empty() ? 0 : rng.Below(text.size());
  v.extensions = std::string(text.substr(start, rng.Below(64)));
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const IniDocument ini(text);
  FUZZ_CHECK(ini.Text() == text, "parsing and printing changed the file: " + Hex(ini.Text()));
  const Values stored = Read(ini);

  // Read, write the same values, read again.
  IniDocument same = ini;
  Write(same, stored);
  const std::string same_text = same.Text();
  const IniDocument reread(same_text);
  Values expected = stored;
  expected.extensions = Storable(stored.extensions);
  const Values again = Read(reread);
  FUZZ_CHECK(again == expected, "read back " + Describe(again) + "\n want " + Describe(expected) +
                                    "\n file " + Hex(same_text, 200));
  FUZZ_CHECK(OtherLines(same_text) == OtherLines(text), "other lines changed: " + Hex(same_text, 200));
  // Writing what the file already says changes nothing more.
  IniDocument twice(same_text);
  Write(twice, expected);
  FUZZ_CHECK(twice.Text() == same_text, "a second write of the same values changed the file");

  // New values, some of them made of the file's own bytes.
  Rng rng(size * 0x9E3779B97F4A7C15ULL + (size > 0 ? data[size / 2] : 0));
  IniDocument changed = ini;
  Values wanted = RandomValues(rng, text);
  Write(changed, wanted);
  const std::string changed_text = changed.Text();
  wanted.extensions = Storable(wanted.extensions);
  wanted.eformfiller = stored.eformfiller;
  const Values got = Read(IniDocument(changed_text));
  FUZZ_CHECK(got == wanted, "read back " + Describe(got) + "\n want " + Describe(wanted) +
                                "\n file " + Hex(changed_text, 200));
  FUZZ_CHECK(OtherLines(changed_text) == OtherLines(text),
             "other lines changed: " + Hex(changed_text, 200));
  return 0;
}
