/*
 * Turns the charset, line-ending and --careful arguments of the command line into the values a
 * conversion takes. One table pairs accepted names with a charset and, where a name means one, a
 * code page; the parser searches it and the help text is built from it. Names are folded to one
 * spelling on both sides before they are compared. The functions that take a hint print the usage
 * error themselves and return nothing, so a caller has only to stop.
 */
#include "charset_names.h"

#include "report.h"

#include <array>

namespace trelvane::cli {
namespace {

// Several rows may share a charset and differ in the code page, as "772" and "774" do. A row that
// is not listed is still accepted; it merely stays out of the help.
struct NamedCharset {
  std::string_view name;
  CharsetIndex charset;
  bool listed;                        // shown in the help (and offered by shell completion)
  std::optional<CodePage> code_page;  // the one the name means, for --all-characters
};

// Besides these, each charset's short name and its index are accepted. Names
// are compared without case, '-' and '_', so that iconv's spellings (UTF8,
// ISO_8859-4, WINDOWS-1257, CP772) all work.
constexpr std::array<NamedCharset, 33> kNames = {{
    {"auto", kAutodetect, true, std::nullopt},
    {"ascii", kAscii, true, CodePage::kAscii},
    {"us-ascii", kAscii, false, CodePage::kAscii},
    {"775", kCp775, true, CodePage::kCp775},
    {"772", kCp775, true, CodePage::kCp772},
    {"774", kCp775, true, CodePage::kCp774},
    {"cp775", kCp775, true, CodePage::kCp775},
    {"cp772", kCp775, false, CodePage::kCp772},
    {"cp774", kCp775, false, CodePage::kCp774},
    {"ibm775", kCp775, true, CodePage::kCp775},
    {"ibm772", kCp775, false, CodePage::kCp772},
    {"ibm774", kCp775, false, CodePage::kCp774},
    {"770", kCp770, true, CodePage::kCp770},
    {"cp770", kCp770, false, CodePage::kCp770},
    {"ibm770", kCp770, false, CodePage::kCp770},
    {"kbl", kKbl, true, CodePage::kCp771},
    {"771", kKbl, true, CodePage::kCp771},
    {"773", kKbl, true, CodePage::kCp773},
    {"cp771", kKbl, false, CodePage::kCp771},
    {"cp773", kKbl, false, CodePage::kCp773},
    {"ibm771", kKbl, false, CodePage::kCp771},
    {"ibm773", kKbl, false, CodePage::kCp773},
    {"1257", kWindows1257, true, CodePage::kWindows1257},
    {"windows-1257", kWindows1257, true, CodePage::kWindows1257},
    {"cp1257", kWindows1257, true, CodePage::kWindows1257},
    {"iso-8859-13", kWindows1257, true, CodePage::kIso8859_13},
    {"latin-7", kWindows1257, true, CodePage::kIso8859_13},
    {"l7", kWindows1257, false, CodePage::kIso8859_13},
    {"iso-8859-4", kIso8859_4, true, CodePage::kIso8859_4},
    {"latin-4", kIso8859_4, true, CodePage::kIso8859_4},
    {"l4", kIso8859_4, false, CodePage::kIso8859_4},
    {"utf-8-bom", kUtf8Bom, true, std::nullopt},
    {"utf-8", kUtf8, true, std::nullopt},
}};

// Lower case, without '-' and '_': "ISO_8859-4" and "iso8859-4" are one name.
std::string Folded(std::string_view text) {
  std::string folded;
  for (const char c : text) {
    if (c == '-' || c == '_') continue;
    // Plain ASCII arithmetic, independent of the locale; digits, '/' and the bytes of non-ASCII
    // letters pass unchanged, so "WINDOWS-1257" becomes "windows1257".
    folded += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return folded;
}

}  // namespace

std::optional<CharsetName> ParseCharsetName(std::string_view text) {
  // One digit is an index and names no code page: with indexes 0 to 7, "7" is taken here, while
  // "8" goes on to the name search. "775" is longer than one character and so is found in the
  // table.
  if (text.size() == 1 && text[0] >= '0' && text[0] < '0' + kCharsetCount)
    return CharsetName{text[0] - '0', std::nullopt};
  const std::string folded = Folded(text);
  if (folded.empty()) return std::nullopt;
  // The table comes before the short names, so a name found in both keeps its code page.
  for (const NamedCharset& named : kNames)
    if (folded == Folded(named.name)) return CharsetName{named.charset, named.code_page};
  for (CharsetIndex charset = kAutodetect; charset < kCharsetCount; ++charset)
    if (folded == Folded(CharsetShortName(charset))) return CharsetName{charset, std::nullopt};
  return std::nullopt;
}

ConversionOptions ConversionOf(bool all_characters, const CharsetName& from, const CharsetName& to,
                               LineEndings line_endings) {
  ConversionOptions conversion;
  conversion.line_endings = line_endings;
  conversion.all_characters = all_characters;
  conversion.input_code_page = from.code_page;
  conversion.output_code_page = to.code_page;
  return conversion;
}

std::string_view RefusedCharsetReason(std::string_view text) {
  const std::string folded = Folded(text);
  // The list holds folded spellings because it is compared with folded text; an entry with '-' or
  // a capital would never match. The view returned points at a string literal and stays valid.
  for (std::string_view name : {"iso885910", "latin6", "l6"})
    if (folded == name)
      return "ISO-8859-10 has other codes than ISO-8859-4 for Š Ū Ž š ū ž; "
             "use iso-8859-4 only for ISO-8859-4 files";
  return {};
}

std::string CharsetNamesHelp() {
  std::string help = "  auto          detect the input charset (input only)\n";
  for (CharsetIndex charset = 0; charset < kCharsetCount; ++charset) {
    // The row for kAscii reads as its index, then ", ascii"; "us-ascii" is accepted but not
    // listed.
    std::string line = "  " + std::to_string(charset);
    for (const NamedCharset& named : kNames)
      if (named.charset == charset && named.listed) line += ", " + std::string(named.name);
    help += line + "\n";
  }
  return help;
}

std::optional<CharsetName> CharsetArgument(const std::string& text, const char* option, bool input_side,
                                           std::string_view hint) {
  const std::optional<CharsetName> name = ParseCharsetName(text);
  if (name && (input_side || name->charset != kAutodetect)) return name;
  std::string message;
  // A name that was parsed gets here only as "auto" on the output side. Other text gets the
  // specific reason where there is one, and the general message otherwise.
  if (name)
    message = "\"auto\" is for the input only (" + std::string(option) + ")";
  else if (const std::string_view reason = RefusedCharsetReason(text); !reason.empty())
    message = "charset \"" + text + "\" is not accepted (" + option + "): " + std::string(reason);
  else
    message = "unknown charset \"" + text + "\" (" + option + ")";
  UsageError(message, hint);
  return std::nullopt;
}

std::optional<LineEndings> LineEndingsArgument(const std::string& text, std::string_view hint) {
  const std::optional<LineEndings> line_endings = ParseLineEndings(text);
  if (!line_endings)
    UsageError("unknown line endings \"" + text + "\" (--line-endings): keep, lf or crlf", hint);
  return line_endings;
}

std::optional<SourceCharset> CarefulInput(CharsetIndex from, bool careful, std::string_view hint) {
  if (!careful) return SourceCharset(from);
  // An explicit "--from auto" gives kAutodetect too and so goes together with --careful; a named
  // charset leaves nothing to detect and is refused.
  if (from == kAutodetect) return SourceCharset::Careful();
  UsageError("--careful is for a detected input charset; leave out --from", hint);
  return std::nullopt;
}

}  // namespace trelvane::cli
