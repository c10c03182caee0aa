/*
 * Splits an INI text into lines that each keep their own ending, and edits single lines so that
 * joining them gives back the rest unchanged. Find locates a key and the bounds of its value;
 * Value cuts that range out and SetValue overwrites it, or inserts a new line when nothing is
 * found. The ReadIni functions build on Value and add quotes, numbers and defaults, while
 * IniTextForWriting prepares a text so that it survives this reading.
 */
#include "trelvane/ini_document.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <span>

#include "trelvane/byte_order_mark.h"

namespace trelvane {
namespace {

std::span<const std::uint8_t> BytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view text, std::size_t from) {
  while (from < text.size() && IsBlank(text[from])) ++from;
  return from;
}

// Never goes below `begin`, so the lengths its callers compute by subtraction cannot wrap.
std::size_t TrimEnd(std::string_view text, std::size_t begin, std::size_t end) {
  while (end > begin && IsBlank(text[end - 1])) --end;
  return end;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t begin = SkipBlanks(text, 0);
  return text.substr(begin, TrimEnd(text, begin, text.size()) - begin);
}

// Changes only A to Z, whatever the locale; the bytes of UTF-8 letters must match exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// Only a mark at the start of a line counts: in "key=a ;b" the value is "a ;b".
bool IsComment(std::string_view line) {
  const std::size_t first = SkipBlanks(line, 0);
  return first < line.size() && (line[first] == ';' || line[first] == '#');
}

// The section a header line opens, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::size_t first = SkipBlanks(line, 0);
  if (first >= line.size() || line[first] != '[') return std::nullopt;
  const std::size_t close = line.find(']', first + 1);
  // Without a closing bracket the name runs to the end of the line. Anything after the bracket is
  // ignored, so "[ab] x" opens "ab".
  const std::size_t end = close == std::string_view::npos ? line.size() : close;
  return Trimmed(line.substr(first + 1, end - first - 1));
}

// The size test keeps a lone quote from pairing with itself.
bool HasEnclosingQuotes(std::string_view text) {
  return text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.front() == text.back();
}

}  // namespace

IniDocument::IniDocument(std::string_view text) {
  if (StartsWithByteOrderMark(BytesOf(text))) {
    // Remembered so that Text() can put the mark back; left in the text, it would hide a header on
    // the first line.
    byte_order_mark_ = true;
    text.remove_prefix(sizeof kByteOrderMark);
  }
  // A line ends at CR LF, LF or a lone CR (files from old Mac editors).
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines_.push_back({std::string(text), {}});
      break;
    }
    const std::size_t ending_size = text.substr(end, 2) == "\r\n" ? 2 : 1;
    lines_.push_back({std::string(text.substr(0, end)), std::string(text.substr(end, ending_size))});
    text.remove_prefix(end + ending_size);
  }
}

// Goes on through later sections of the same name, so a key missing from the first can still be
// found in the second.
std::optional<IniDocument::Location> IniDocument::Find(std::string_view section, std::string_view key) const {
  bool in_section = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = lines_[i].text;
    if (const auto name = SectionName(line)) {
      in_section = SameName(*name, section);
      continue;
    }
    if (!in_section || IsComment(line)) continue;
    // The first '=' ends the key, so a value may contain more of them.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (!SameName(Trimmed(line.substr(0, equals)), key)) continue;
    const std::size_t value_begin = SkipBlanks(line, equals + 1);
    // In "key = a b " the value runs from 6 to 9, giving "a b"; for "key=" both bounds are 4 and
    // the value is empty.
    return Location{i, value_begin, TrimEnd(line, value_begin, line.size())};
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const {
  const auto found = Find(section, key);
  if (!found) return std::nullopt;
  return lines_[found->line].text.substr(found->value_begin, found->value_end - found->value_begin);
}

// Follows the first line that has an ending; the platform decides only when no line has one.
std::string IniDocument::NewLineEnding() const {
  for (const Line& line : lines_)
    if (!line.ending.empty()) return line.ending;
#ifdef _WIN32
  return "\r\n";
#else
  return "\n";
#endif
}

// The value goes in as given, so it must hold no line breaks; IniTextForWriting removes them.
void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  if (const auto found = Find(section, key)) {
    lines_[found->line].text.replace(found->value_begin, found->value_end - found->value_begin, value);
    return;
  }
  const std::string ending = NewLineEnding();
  std::string new_line(key);
  new_line += '=';
  new_line += value;

  // After the last key line of the first section of that name.
  std::optional<std::size_t> insert_after;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::string_view line = lines_[i].text;
    const auto name = SectionName(line);
    if (!insert_after) {
      // Starting at the header puts the key right below it when the section has no keys yet.
      if (name && SameName(*name, section)) insert_after = i;
      continue;
    }
    if (name) break;
    if (!IsComment(line) && line.find('=') != std::string_view::npos) insert_after = i;
  }

  if (insert_after) {
    Line& previous = lines_[*insert_after];
    // A last line without an ending needs one now, or the new line would run on from it. This has
    // to happen before the insert, which may move the lines and leave `previous` dangling.
    if (previous.ending.empty()) previous.ending = ending;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*insert_after) + 1, {new_line, ending});
    return;
  }
  if (!lines_.empty()) {
    if (lines_.back().ending.empty()) lines_.back().ending = ending;
    // Sets the new section apart with an empty line unless the text already ends in a blank one.
    if (!Trimmed(lines_.back().text).empty()) lines_.push_back({{}, ending});
  }
  std::string header(1, '[');
  header += section;
  header += ']';
  lines_.push_back({std::move(header), ending});
  lines_.push_back({new_line, ending});
}

std::string IniDocument::Text() const {
  std::string text;
  if (byte_order_mark_) text.assign(std::begin(kByteOrderMark), std::end(kByteOrderMark));
  for (const Line& line : lines_) {
    text += line.text;
    text += line.ending;
  }
  return text;
}

std::string ReadIniText(const IniDocument& ini, std::string_view section, std::string_view key,
                        std::string_view fallback) {
  std::optional<std::string> value = ini.Value(section, key);
  if (!value) return std::string(fallback);
  if (HasEnclosingQuotes(*value)) return value->substr(1, value->size() - 2);
  return *value;
}

int ReadIniInteger(const IniDocument& ini, std::string_view section, std::string_view key, int fallback) {
  // Separates an absent key from an empty value, though both end in the fallback.
  if (!ini.Value(section, key)) return fallback;
  const std::string text = ReadIniText(ini, section, key, {});
  std::string_view digits = text;
  // from_chars takes a '-' but no '+'; a sign must be followed by a digit.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  // "+5" gives 5, while "++5" and "+-5" are refused.
  if (digits.empty() || digits.starts_with('+') || (digits.starts_with('-') && text.starts_with('+')))
    return fallback;
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be used up: "12x" stops early and 99999999999 does not fit, so both give
  // the fallback.
  if (error != std::errc() || end != digits.data() + digits.size()) return fallback;
  return value;
}

bool ReadIniBoolean(const IniDocument& ini, std::string_view section, std::string_view key, bool fallback) {
  const std::string text = ReadIniText(ini, section, key, {});
  // A pair of quotes with nothing between them counts as empty too.
  if (text.empty()) return fallback;
  return text.front() == '1';
}

std::string IniTextForWriting(std::string_view text) {
  std::string value;
  value.reserve(text.size() + 2);
  for (char c : text)
    if (c != '\r' && c != '\n' && c != '\0') value += c;
  const bool loses_blanks = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  // The added pair is the one ReadIniText strips, so a text that already has quotes gets a second
  // pair and keeps its own.
  if (loses_blanks || HasEnclosingQuotes(value)) return '"' + value + '"';
  return value;
}

}  // namespace trelvane
