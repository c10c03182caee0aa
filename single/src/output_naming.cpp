#include "trelvane/output_naming.h"

namespace trelvane {
namespace {

bool IsDirectorySeparator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::kWindows && c == '\\');
}

bool IsSeparator(char c, PathStyle style) {
  return IsDirectorySeparator(c, style) || (style == PathStyle::kWindows && c == ':');
}

// 1-based position of the last separator (directory or drive), 0 if none.
std::size_t LastSeparatorPosition(std::string_view name, PathStyle style) {
  for (std::size_t i = name.size(); i > 0; --i)
    if (IsSeparator(name[i - 1], style)) return i;
  return 0;
}

}  // namespace

std::string DirectoryPart(std::string_view name, PathStyle style) {
  const std::size_t p = LastSeparatorPosition(name, style);
  if (p > 1 && IsDirectorySeparator(name[p - 1], style) && !IsSeparator(name[p - 2], style))
    return std::string(name.substr(0, p - 1));
  return std::string(name.substr(0, p));
}

std::string NamePart(std::string_view name, PathStyle style) {
  return std::string(name.substr(LastSeparatorPosition(name, style)));
}

std::string Extension(std::string_view name, PathStyle style) {
  std::size_t q = name.size();
  while (q > 0 && name[q - 1] != '.' && !IsSeparator(name[q - 1], style)) --q;
  // q is the 1-based position of the last separator or dot, 0 if none.
  if (q > 1 && name[q - 1] == '.' && !IsDirectorySeparator(name[q - 2], style))
    return std::string(name.substr(q - 1));
  return {};
}

std::string Stem(std::string_view name, PathStyle style) {
  std::string stem = NamePart(name, style);
  stem.resize(stem.size() - Extension(name, style).size());
  return stem;
}

std::optional<std::string> ProposeOutputFileName(std::string_view input_name,
                                                 std::optional<NamingMode> naming_mode, PathStyle style) {
  if (input_name.empty()) return std::string();
  if (!naming_mode) return std::nullopt;
  if (*naming_mode == NamingMode::kFfdata) {
    std::string proposal(input_name.substr(0, input_name.size() - Extension(input_name, style).size()));
    return proposal + ".ffdata";
  }

  std::string proposal = DirectoryPart(input_name, style);
  if (style == PathStyle::kWindows) {
    // Windows names: one backslash between directory part and stem, with no
    // exception: "C:\a.txt" gives "C:\\a_out.txt", a bare "a.txt" "\a_out.txt".
    proposal += '\\';
  } else if (!proposal.empty() && proposal.back() != '/') {
    // A bare "letter.txt" stays in the current directory instead of
    // becoming "/letter_out.txt" in the file-system root.
    proposal += '/';
  }
  proposal += Stem(input_name, style);
  proposal += *naming_mode == NamingMode::kOutSuffix ? "_out" + Extension(input_name, style) : "_out.txt";
  return proposal;
}

}  // namespace trelvane
