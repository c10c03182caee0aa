// Extension lists and file masks against plain references written from the
// rules in extension_list.h and file_mask.h: a character-by-character
// splitter, and a table-driven matcher over code points with its own UTF-8
// decoding and its case pairs taken from the C library.
//
// Input: an extension list, then after the first LF, names separated by LF.
// The first line is also tried as a mask of its own.
#include <clocale>
#include <cstdint>
#include <cwctype>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "trelvane/batch_paths.h"
#include "trelvane/extension_list.h"
#include "trelvane/file_mask.h"

namespace {

using namespace trelvane;
using fuzz::Hex;

// ---------------------------------------------------------------------------
// Splitting, as a small state machine over the characters.

std::vector<std::string> ReferenceSplit(std::string_view text) {
  enum class State { kBeforeItem, kAfterItem, kAfterSeparator };
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  std::vector<std::string> items;
  State state = State::kBeforeItem;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (blank(c)) {
      ++i;
      continue;
    }
    if (state == State::kAfterItem) {
      if (c == ';') {
        state = State::kAfterSeparator;
        ++i;
        continue;
      }
      state = State::kBeforeItem;  // "txt c": a blank alone also separates
    }
    if (state == State::kAfterSeparator && c == ';') {
      items.emplace_back();  // an empty item between two separators
      ++i;
      continue;
    }
    std::string item;
    if (c == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          item += '"';
          i += 2;
        } else if (text[i] == '"') {
          ++i;
          break;
        } else {
          item += text[i++];
        }
      }
    } else {
      while (i < text.size() && !blank(text[i]) && text[i] != ';') item += text[i++];
    }
    items.push_back(item);
    state = State::kAfterItem;
  }
  // A separator that ends the text (blanks after it do not count as an item).
  if (state == State::kAfterSeparator) {
    std::size_t last = text.size();
    while (last > 0 && blank(text[last - 1])) --last;
    if (last == text.size()) items.emplace_back();
  }
  return items;
}

// ---------------------------------------------------------------------------
// Masks.

constexpr char32_t kRawByte = 0x200000;  // a byte outside valid UTF-8, apart from every character

std::u32string Decode(std::string_view text) {
  std::u32string out;
  std::size_t i = 0;
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  while (i < text.size()) {
    const unsigned char b = byte(i);
    int length = b < 0x80                 ? 1
                 : b >= 0xC2 && b <= 0xDF ? 2
                 : b >= 0xE0 && b <= 0xEF ? 3
                 : b >= 0xF0 && b <= 0xF4 ? 4
                                          : 0;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) {
        length = 0;
        break;
      }
      c = c << 6 | (byte(i + k) & 0x3F);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (length > 1 && (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) length = 0;
    if (length == 0) {
      out.push_back(kRawByte + b);
      ++i;
    } else {
      out.push_back(c);
      i += static_cast<std::size_t>(length);
    }
  }
  return out;
}

// Case partners of ASCII, Latin-1 and Latin Extended-A, where the C
// library's lower and upper case map to each other (so İ, ı, ſ, µ and ß have
// none).
struct CaseTable {
  char32_t lower[0x180];
  char32_t upper[0x180];
  CaseTable() {
    for (char32_t c = 0; c < 0x180; ++c) lower[c] = upper[c] = c;
    for (char32_t c = 0; c < 0x180; ++c) {
      const auto l = static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
      if (l != c && l < 0x180 && static_cast<char32_t>(std::towupper(static_cast<wint_t>(l))) == c) {
        lower[c] = l;
        upper[l] = c;
      }
    }
  }
};

const CaseTable& Cases() {
  static const CaseTable table = [] {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) fuzz::Fail("the C.UTF-8 locale is missing");
    return CaseTable();
  }();
  return table;
}

char32_t LowerOf(char32_t c) { return c < 0x180 ? Cases().lower[c] : c; }
char32_t UpperOf(char32_t c) { return c < 0x180 ? Cases().upper[c] : c; }

struct Element {
  enum Kind { kChar, kOne, kRun, kSet } kind;
  char32_t c = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

enum class Ending { kPlain, kAnyExtension, kNoExtension };

struct ReferenceMask {
  Ending ending = Ending::kPlain;
  std::vector<Element> elements;
};

std::optional<ReferenceMask> ReferenceParse(std::string_view text) {
  std::u32string m = Decode(text);
  ReferenceMask mask;
  const std::size_t n = m.size();
  if (n >= 2 && m[n - 2] == U'.' && m[n - 1] == U'*') {
    mask.ending = Ending::kAnyExtension;
    m.resize(n - 2);
  } else if (n >= 1 && m[n - 1] == U'.' && !(n >= 2 && m[n - 2] == U'.')) {
    mask.ending = Ending::kNoExtension;
    m.resize(n - 1);
  }
  for (std::size_t i = 0; i < m.size(); ++i) {
    Element e;
    if (m[i] == U'*') {
      e.kind = Element::kRun;
    } else if (m[i] == U'?') {
      e.kind = Element::kOne;
    } else if (m[i] == U'[') {
      e.kind = Element::kSet;
      std::size_t j = i + 1;
      if (j < m.size() && m[j] == U'!') {
        e.negated = true;
        ++j;
      }
      const std::size_t close = m.find(U']', j);
      if (close == std::u32string::npos) return std::nullopt;
      // Between the brackets: a-b is a range unless the '-' is first or last.
      for (std::size_t k = j; k < close;) {
        if (k + 2 < close && m[k + 1] == U'-') {
          e.ranges.push_back({m[k], m[k + 2]});
          k += 3;
        } else {
          e.ranges.push_back({m[k], m[k]});
          k += 1;
        }
      }
      i = close;
    } else {
      e.kind = Element::kChar;
      e.c = m[i];
    }
    mask.elements.push_back(e);
  }
  return mask;
}

bool ElementTakes(const Element& e, char32_t c) {
  switch (e.kind) {
    case Element::kChar:
      return LowerOf(e.c) == LowerOf(c);
    case Element::kOne:
      return true;
    case Element::kSet: {
      bool member = false;
      for (const auto& [low, high] : e.ranges)
        for (const char32_t x : {c, LowerOf(c), UpperOf(c)})
          if (low <= x && x <= high) member = true;
      return member != e.negated;
    }
    case Element::kRun:
      break;
  }
  return false;
}

// Dynamic programming: can the first i elements take the first j characters?
bool ReferenceMatch(const std::vector<Element>& elements, const std::u32string& name) {
  std::vector<char> row(name.size() + 1, 0), next(name.size() + 1, 0);
  row[0] = 1;
  for (const Element& e : elements) {
    std::fill(next.begin(), next.end(), 0);
    for (std::size_t j = 0; j <= name.size(); ++j) {
      if (e.kind == Element::kRun) {
        next[j] = row[j] || (j > 0 && next[j - 1]);
      } else if (j > 0) {
        next[j] = row[j - 1] && ElementTakes(e, name[j - 1]);
      }
    }
    row.swap(next);
  }
  return row[name.size()] != 0;
}

bool ReferenceMatches(const ReferenceMask& mask, std::string_view file_name) {
  std::u32string name = Decode(file_name);
  const std::size_t dot = name.rfind(U'.');
  if (mask.ending == Ending::kAnyExtension && dot != std::u32string::npos) name.resize(dot);
  if (mask.ending == Ending::kNoExtension && dot != std::u32string::npos) return false;
  return ReferenceMatch(mask.elements, name);
}

void CheckMask(std::string_view mask_text, const std::vector<std::string_view>& names) {
  const FileMaskParse parse = FileMask::Parse(mask_text);
  const std::optional<ReferenceMask> reference = ReferenceParse(mask_text);
  FUZZ_CHECK(parse.ok() == reference.has_value(),
             "mask [" + Hex(mask_text) + "] parsed " + (parse.ok() ? "fine" : "as an error"));
  if (!parse.ok()) {
    FUZZ_CHECK(parse.error == MaskError::kUnclosedBracket && parse.error_offset < mask_text.size() &&
                   mask_text[parse.error_offset] == '[',
               "mask [" + Hex(mask_text) + "] error offset " + std::to_string(parse.error_offset));
    return;
  }
  FUZZ_CHECK(parse.mask->text() == mask_text, "mask text");
  for (const std::string_view name : names) {
    const bool got = parse.mask->Matches(std::filesystem::path(std::string(name)));
    FUZZ_CHECK(got == ReferenceMatches(*reference, name),
               "mask [" + Hex(mask_text) + "] name [" + Hex(name) + "] matched: " + (got ? "yes" : "no"));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reference matcher is quadratic; file names and masks are short.
  if (size > 4096) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = std::min(text.find('\n'), text.size());
  const std::string_view list = text.substr(0, line_end);

  std::vector<std::string_view> names;
  for (std::size_t start = line_end + 1; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    names.push_back(text.substr(start, end - start));
    start = end + 1;
  }

  const std::vector<std::string> items = SplitExtensionList(list);
  const std::vector<std::string> expected = ReferenceSplit(list);
  std::string got_text;
  for (const std::string& item : items) got_text += "[" + Hex(item) + "] ";
  FUZZ_CHECK(items == expected, "list [" + Hex(list) + "] split into " + got_text);

  for (const std::string& item : items) {
    const std::string mask = MaskForExtensionItem(item);
    FUZZ_CHECK(mask == "*." + item, "mask for item [" + Hex(item) + "]");
    CheckMask(mask, names);
  }
  CheckMask(list, names);
  return 0;
}
