// The whole-code-page tables: the code point of every byte of each code
// page, as the system's iconv decodes it (generated once, committed).
#pragma once

#include <array>
#include <cstdint>

#include "trelvane/code_pages.h"

namespace trelvane::detail {

/// Marks a byte that the code page leaves undefined.
inline constexpr char16_t kNoCharacter = 0xFFFF;

using CodePageTable = std::array<char16_t, 256>;
using CodePageTables = std::array<CodePageTable, kCodePageCount>;

/// Indexed by CodePage.
extern const CodePageTables kCodePageTables;

}  // namespace trelvane::detail
