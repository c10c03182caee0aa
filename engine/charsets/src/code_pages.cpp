#include "trelvane/code_pages.h"

#include "code_page_tables.h"

namespace trelvane {

std::optional<char32_t> CodePointOfByte(CodePage page, std::uint8_t byte) {
  const char16_t code_point = detail::kCodePageTables[static_cast<int>(page)][byte];
  if (code_point == detail::kNoCharacter) return std::nullopt;
  return code_point;
}

}  // namespace trelvane
