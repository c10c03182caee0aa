// The concrete code pages behind the single-byte charsets, for conversion
// that keeps every character. Three catalogue entries stand for several code
// pages with the same 18 letter codes (772/774/775, 771/773/KBL,
// Windows-1257 / ISO-8859-13); they differ in the other characters, so a
// conversion of every character needs one of them.
#pragma once

#include <optional>
#include <string_view>

#include "trelvane/charsets.h"

namespace trelvane {

enum class CodePage : std::uint8_t {
  kAscii,
  kCp770,
  kCp771,
  kCp772,
  kCp773,
  kCp774,
  kCp775,
  kWindows1257,
  kIso8859_13,
  kIso8859_4,
};
inline constexpr int kCodePageCount = 10;

/// The catalogue entry a code page belongs to.
constexpr CharsetIndex CharsetOfCodePage(CodePage page) {
  switch (page) {
    case CodePage::kAscii:
      return kAscii;
    case CodePage::kCp770:
      return kCp770;
    case CodePage::kCp771:
    case CodePage::kCp773:
      return kKbl;
    case CodePage::kCp772:
    case CodePage::kCp774:
    case CodePage::kCp775:
      return kCp775;
    case CodePage::kWindows1257:
    case CodePage::kIso8859_13:
      return kWindows1257;
    case CodePage::kIso8859_4:
      return kIso8859_4;
  }
  return kAscii;
}

/// The code page a single-byte entry stands for unless one is chosen:
/// 775 for 772/774/775, 771 (KBL) for 771/773/KBL, Windows-1257 for
/// Windows-1257 / ISO-8859-13. Nothing for the UTF-8 entries.
constexpr std::optional<CodePage> DefaultCodePage(CharsetIndex charset) {
  switch (charset) {
    case kAscii:
      return CodePage::kAscii;
    case kCp775:
      return CodePage::kCp775;
    case kCp770:
      return CodePage::kCp770;
    case kKbl:
      return CodePage::kCp771;
    case kWindows1257:
      return CodePage::kWindows1257;
    case kIso8859_4:
      return CodePage::kIso8859_4;
    default:
      return std::nullopt;
  }
}

/// `chosen` when it belongs to `charset`, else the entry's default.
constexpr std::optional<CodePage> CodePageFor(CharsetIndex charset, std::optional<CodePage> chosen) {
  if (chosen && CharsetOfCodePage(*chosen) == charset) return chosen;
  return DefaultCodePage(charset);
}

/// The code page's usual name, as iconv knows it ("CP775", "ISO-8859-13").
constexpr std::string_view CodePageName(CodePage page) {
  switch (page) {
    case CodePage::kAscii:
      return "ASCII";
    case CodePage::kCp770:
      return "CP770";
    case CodePage::kCp771:
      return "CP771";
    case CodePage::kCp772:
      return "CP772";
    case CodePage::kCp773:
      return "CP773";
    case CodePage::kCp774:
      return "CP774";
    case CodePage::kCp775:
      return "CP775";
    case CodePage::kWindows1257:
      return "WINDOWS-1257";
    case CodePage::kIso8859_13:
      return "ISO-8859-13";
    case CodePage::kIso8859_4:
      return "ISO-8859-4";
  }
  return {};
}

/// The code point of a byte of the code page; nothing for a byte the code
/// page leaves undefined (ASCII 0x80..0xFF, five Windows-1257 gaps...).
std::optional<char32_t> CodePointOfByte(CodePage page, std::uint8_t byte);

}  // namespace trelvane
