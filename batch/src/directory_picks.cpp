#include "trelvane/directory_picks.h"

namespace trelvane {

std::string EndWithDelimiter(std::string_view text, PathStyle style) {
  std::string result(text);
  const char last = text.empty() ? '\0' : text.back();
  switch (style) {
    case PathStyle::kWindows:
      if (last != '\\' && last != '/') result += '\\';
      break;
    case PathStyle::kPosix:
      if (last != '/') result += '/';
      break;
  }
  return result;
}

std::optional<InputDirectoryPick> PickInputDirectory(std::string_view chosen, PathStyle style) {
  if (chosen.empty()) return std::nullopt;
  std::string proposed(chosen);
  proposed += "_out";
  return InputDirectoryPick{EndWithDelimiter(chosen, style), EndWithDelimiter(proposed, style)};
}

std::string PickOutputDirectory(std::string_view chosen, PathStyle style) {
  if (chosen.empty()) return {};
  return EndWithDelimiter(chosen, style);
}

}  // namespace trelvane
