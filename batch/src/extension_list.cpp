#include "trelvane/extension_list.h"

#include <cstddef>

namespace trelvane {
namespace {

constexpr char kDelimiter = ';';
constexpr char kQuote = '"';

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::vector<std::string> SplitExtensionList(std::string_view text) {
  std::vector<std::string> items;
  const std::size_t size = text.size();
  std::size_t i = 0;
  const auto skip_blanks = [&] {
    while (i < size && IsBlank(text[i])) ++i;
  };

  skip_blanks();
  while (i < size) {
    std::string item;
    if (text[i] == kQuote) {
      ++i;
      while (i < size) {
        if (text[i] == kQuote) {
          if (i + 1 < size && text[i + 1] == kQuote) {
            item += kQuote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      const std::size_t start = i;
      while (i < size && !IsBlank(text[i]) && text[i] != kDelimiter) ++i;
      item.assign(text.substr(start, i - start));
    }
    items.push_back(std::move(item));

    skip_blanks();
    if (i < size && text[i] == kDelimiter) {
      ++i;
      // Only a separator at the very end adds an item here; "txt; " ends
      // after txt. A ';' right after the blanks is an empty item of the loop.
      if (i == size) items.emplace_back();
      skip_blanks();
    }
  }
  return items;
}

}  // namespace trelvane
