// File-name masks of the batch file search: "*.txt", "*.*", "*.", "[a-c]?.h".
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvane {

enum class MaskError {
  kNone,
  kUnclosedBracket,  // a '[' without a closing ']'
};

struct FileMaskParse;

/// A compiled mask, matched against a file name without its directory.
///
/// '*' stands for any run of characters, '?' for exactly one, "[...]" for one
/// character of a set of characters and ranges ("[a-cx]"); "[!...]" for one
/// character outside it. The first ']' closes a set, so "[]" matches nothing;
/// a '-' first or last in a set is an ordinary member. Matching ignores case
/// for ASCII, Latin-1 and Latin Extended-A letters (all Lithuanian ones).
///
/// Two endings are rules rather than characters: a mask ending in ".*" is
/// matched, without them, against the name with its extension removed, so any
/// extension or none is accepted ("*.*" matches every name); a mask ending in
/// a single '.' matches, without it, only names that have no extension ("*."
/// matches "README" but not "a.txt"). The extension is the part of the name
/// from its last '.'; a name without '.' has none.
///
/// Names are compared in their native form: on POSIX a byte that is not part
/// of valid UTF-8 is a character of its own and matches only itself (or '?').
/// Matching is const and safe from several threads at once.
class FileMask {
 public:
  /// Compiles a mask given as UTF-8 text.
  static FileMaskParse Parse(std::string_view mask);

  /// True when the file name (no directory) matches.
  bool Matches(const std::filesystem::path& file_name) const;

  const std::string& text() const { return text_; }

 private:
  enum class Ending { kPlain, kAnyExtension, kNoExtension };
  enum class TokenKind { kLiteral, kAnyOne, kAnyRun, kSet };
  struct Range {
    char32_t low;
    char32_t high;
  };
  struct Token {
    TokenKind kind;
    char32_t literal;       // kLiteral: case-folded character
    std::size_t set_index;  // kSet: index into sets_
  };
  struct CharacterSet {
    bool negated = false;
    std::vector<Range> ranges;
  };

  FileMask() = default;
  bool MatchSequence(const std::u32string& name) const;
  bool MatchesToken(const Token& token, char32_t c) const;

  std::string text_;
  Ending ending_ = Ending::kPlain;
  std::vector<Token> tokens_;
  std::vector<CharacterSet> sets_;
};

/// Outcome of FileMask::Parse: the mask, or why it is not one.
struct FileMaskParse {
  std::optional<FileMask> mask;
  MaskError error = MaskError::kNone;
  std::size_t error_offset = 0;  // byte offset of the offending '['

  bool ok() const { return mask.has_value(); }
};

}  // namespace trelvane
