#include "trelvane/file_mask.h"

#include <cstdint>

#include "trelvane/utf8_sequence.h"

namespace trelvane {
namespace {

// A byte that is not part of valid UTF-8 becomes a value above the Unicode
// range, so it survives, matches only the same byte and never a letter.
constexpr char32_t kRawByteBase = 0x110000;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// offsets (optional) receives the byte offset of every character.
void DecodeUtf8(std::string_view text, std::u32string& out, std::vector<std::size_t>* offsets) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const std::size_t length = Utf8SequenceLength(bytes + i, size - i);
    out.push_back(length == 0 ? kRawByteBase + bytes[i] : Utf8CodePoint(bytes + i, length));
    if (offsets != nullptr) offsets->push_back(i);
    i += length == 0 ? 1 : length;
  }
}

// Windows names are UTF-16; an unpaired surrogate stays a character of its own.
void DecodeUtf16(std::wstring_view text, std::u32string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t unit = static_cast<char16_t>(text[i]);
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
      const char32_t next = static_cast<char16_t>(text[i + 1]);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.push_back(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    out.push_back(unit);
  }
}

// The overload for the platform's native character type is the one used.
[[maybe_unused]] void DecodeNativeText(std::string_view text, std::u32string& out) {
  DecodeUtf8(text, out, nullptr);
}
[[maybe_unused]] void DecodeNativeText(std::wstring_view text, std::u32string& out) {
  DecodeUtf16(text, out);
}

std::u32string DecodeNative(const std::filesystem::path& name) {
  std::u32string out;
  const std::filesystem::path::string_type& native = name.native();
  out.reserve(native.size());
  DecodeNativeText(native, out);
  return out;
}

// Upper-case letter -> lower-case partner, for the blocks whose pairs are
// simple: ASCII, Latin-1 and Latin Extended-A. Dotted/dotless i (U+0130,
// U+0131) and the long s have no simple partner and stay as they are.
char32_t Fold(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 32;
  if (c < 0x100 || c > 0x17E) return c;
  if (c == 0x178) return 0xFF;
  const bool even_upper = (c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179);
  if (even_upper && c % 2 == 0) return c + 1;
  if (odd_upper && c % 2 == 1) return c + 1;
  return c;
}

// The inverse of Fold.
char32_t Upper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c < 0xE0) return c;
  if (c <= 0xFE) return c == 0xF7 ? c : c - 32;
  if (c == 0xFF) return 0x178;
  if (c < 0x101 || c > 0x17E) return c;
  const char32_t partner = c - 1;
  return Fold(partner) == c ? partner : c;
}

}  // namespace

FileMaskParse FileMask::Parse(std::string_view mask) {
  FileMaskParse result;
  std::u32string chars;
  std::vector<std::size_t> offsets;
  DecodeUtf8(mask, chars, &offsets);

  FileMask compiled;
  compiled.text_ = std::string(mask);
  std::size_t end = chars.size();
  if (end >= 2 && chars[end - 2] == '.' && chars[end - 1] == '*') {
    compiled.ending_ = Ending::kAnyExtension;
    end -= 2;
  } else if (end >= 1 && chars[end - 1] == '.' && (end == 1 || chars[end - 2] != '.')) {
    compiled.ending_ = Ending::kNoExtension;
    end -= 1;
  }

  for (std::size_t i = 0; i < end; ++i) {
    const char32_t c = chars[i];
    if (c == '*') {
      // A run of stars is one star; it keeps the matcher's backtracking short.
      if (compiled.tokens_.empty() || compiled.tokens_.back().kind != TokenKind::kAnyRun) {
        compiled.tokens_.push_back({TokenKind::kAnyRun, 0, 0});
      }
    } else if (c == '?') {
      compiled.tokens_.push_back({TokenKind::kAnyOne, 0, 0});
    } else if (c == '[') {
      const std::size_t open = i;
      CharacterSet set;
      std::size_t j = i + 1;
      if (j < end && chars[j] == '!') {
        set.negated = true;
        ++j;
      }
      bool closed = false;
      while (j < end) {
        if (chars[j] == ']') {
          closed = true;
          break;
        }
        const char32_t low = chars[j];
        if (j + 2 < end && chars[j + 1] == '-' && chars[j + 2] != ']') {
          set.ranges.push_back({low, chars[j + 2]});
          j += 3;
        } else {
          set.ranges.push_back({low, low});
          ++j;
        }
      }
      if (!closed) {
        result.error = MaskError::kUnclosedBracket;
        result.error_offset = offsets[open];
        return result;
      }
      compiled.tokens_.push_back({TokenKind::kSet, 0, compiled.sets_.size()});
      compiled.sets_.push_back(std::move(set));
      i = j;
    } else {
      compiled.tokens_.push_back({TokenKind::kLiteral, Fold(c), 0});
    }
  }
  result.mask = std::move(compiled);
  return result;
}

bool FileMask::MatchesToken(const Token& token, char32_t c) const {
  switch (token.kind) {
    case TokenKind::kLiteral:
      return Fold(c) == token.literal;
    case TokenKind::kAnyOne:
      return true;
    case TokenKind::kSet: {
      const CharacterSet& set = sets_[token.set_index];
      const char32_t folded = Fold(c);
      const char32_t upper = Upper(c);
      bool member = false;
      for (const Range& r : set.ranges) {
        const auto in = [&r](char32_t x) { return x >= r.low && x <= r.high; };
        if (in(c) || in(folded) || in(upper)) {
          member = true;
          break;
        }
      }
      return member != set.negated;
    }
    case TokenKind::kAnyRun:
      break;
  }
  return false;
}

bool FileMask::MatchSequence(const std::u32string& name) const {
  // Greedy matching that, on a mismatch, lets the last '*' take one more
  // character. Every other token takes exactly one, so this is complete.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t t = 0;
  std::size_t s = 0;
  std::size_t star_token = kNone;
  std::size_t star_name = 0;
  const std::size_t token_count = tokens_.size();
  while (s < name.size()) {
    if (t < token_count && tokens_[t].kind == TokenKind::kAnyRun) {
      star_token = t++;
      star_name = s;
    } else if (t < token_count && MatchesToken(tokens_[t], name[s])) {
      ++t;
      ++s;
    } else if (star_token != kNone) {
      t = star_token + 1;
      s = ++star_name;
    } else {
      return false;
    }
  }
  while (t < token_count && tokens_[t].kind == TokenKind::kAnyRun) ++t;
  return t == token_count;
}

bool FileMask::Matches(const std::filesystem::path& file_name) const {
  std::u32string name = DecodeNative(file_name);
  const std::size_t dot = name.rfind(U'.');
  switch (ending_) {
    case Ending::kPlain:
      break;
    case Ending::kAnyExtension:
      if (dot != std::u32string::npos) name.resize(dot);
      break;
    case Ending::kNoExtension:
      if (dot != std::u32string::npos) return false;
      break;
  }
  return MatchSequence(name);
}

}  // namespace trelvane
