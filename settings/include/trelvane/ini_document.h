// An INI file edited in place: reading finds a key of a section, writing
// changes only that key's value or adds one line, and every other byte of
// the file (comments, blank lines, other sections, line endings, lines we
// do not understand) comes back out unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvane {

class IniDocument {
 public:
  IniDocument() = default;
  explicit IniDocument(std::string_view text);

  /// The trimmed value of the first `key` in the first section that holds
  /// it; names match without regard to ASCII case. Nothing when absent.
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  /// Replaces the value of the key Value() would read, or adds the key after
  /// the last key of the section, or adds the section at the end.
  void SetValue(std::string_view section, std::string_view key, std::string_view value);

  std::string Text() const;

 private:
  struct Line {
    std::string text;  // without its line ending
    std::string ending;
  };
  struct Location {
    std::size_t line;
    std::size_t value_begin;
    std::size_t value_end;
  };

  std::optional<Location> Find(std::string_view section, std::string_view key) const;
  std::string NewLineEnding() const;

  bool byte_order_mark_ = false;
  std::vector<Line> lines_;
};

/// Text value as stored: one pair of enclosing quotes (double or single)
/// removed; `fallback` when the key is absent.
std::string ReadIniText(const IniDocument& ini, std::string_view section, std::string_view key,
                        std::string_view fallback);

/// Decimal 32-bit integer; `fallback` when absent or not a valid integer.
int ReadIniInteger(const IniDocument& ini, std::string_view section, std::string_view key, int fallback);

/// `fallback` when absent or empty; otherwise true exactly when the value
/// begins with '1'.
bool ReadIniBoolean(const IniDocument& ini, std::string_view section, std::string_view key, bool fallback);

/// The value written for a text so that ReadIniText gives it back: line
/// breaks and NULs cannot be stored and are dropped; a value that would lose
/// blanks at its ends or a pair of quotes on reading is put in quotes.
std::string IniTextForWriting(std::string_view text);

}  // namespace trelvane
