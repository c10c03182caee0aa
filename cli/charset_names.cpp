#include "charset_names.h"

#include "report.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace trelvane::cli {
namespace {

struct NamedCharset {
  std::string_view name;
  CharsetIndex charset;
};

// Besides these, each charset's short name and its index are accepted.
constexpr std::array<NamedCharset, 19> kNames = {{
    {"auto", kAutodetect},
    {"ascii", kAscii},
    {"775", kCp775},
    {"772", kCp775},
    {"774", kCp775},
    {"cp775", kCp775},
    {"ibm775", kCp775},
    {"770", kCp770},
    {"kbl", kKbl},
    {"771", kKbl},
    {"773", kKbl},
    {"1257", kWindows1257},
    {"windows-1257", kWindows1257},
    {"cp1257", kWindows1257},
    {"iso-8859-13", kWindows1257},
    {"iso-8859-4", kIso8859_4},
    {"latin-4", kIso8859_4},
    {"utf-8-bom", kUtf8Bom},
    {"utf-8", kUtf8},
}};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::optional<CharsetIndex> ParseCharset(std::string_view text) {
  if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + kCharsetCount) return text[0] - '0';
  for (const NamedCharset& named : kNames)
    if (EqualIgnoringCase(text, named.name)) return named.charset;
  for (CharsetIndex charset = kAutodetect; charset < kCharsetCount; ++charset)
    if (EqualIgnoringCase(text, CharsetShortName(charset))) return charset;
  return std::nullopt;
}

std::string_view RefusedCharsetReason(std::string_view text) {
  for (std::string_view name : {"iso-8859-10", "latin-6", "latin6"})
    if (EqualIgnoringCase(text, name))
      return "ISO-8859-10 has other codes than ISO-8859-4 for Š Ū Ž š ū ž; "
             "use iso-8859-4 only for ISO-8859-4 files";
  return {};
}

std::string CharsetNamesHelp() {
  std::string help = "  auto          detect the input charset (input only)\n";
  for (CharsetIndex charset = 0; charset < kCharsetCount; ++charset) {
    std::string line = "  " + std::to_string(charset);
    for (const NamedCharset& named : kNames)
      if (named.charset == charset) line += ", " + std::string(named.name);
    help += line + "\n";
  }
  return help;
}

std::optional<CharsetIndex> CharsetArgument(const std::string& text, const char* option,
                                            bool input_side, std::string_view hint) {
  const std::optional<CharsetIndex> charset = ParseCharset(text);
  if (charset && (input_side || *charset != kAutodetect)) return charset;
  std::string message;
  if (charset)
    message = "\"auto\" is for the input only (" + std::string(option) + ")";
  else if (const std::string_view reason = RefusedCharsetReason(text); !reason.empty())
    message = "charset \"" + text + "\" is not accepted (" + option + "): " + std::string(reason);
  else
    message = "unknown charset \"" + text + "\" (" + option + ")";
  UsageError(message, hint);
  return std::nullopt;
}

}  // namespace trelvane::cli
