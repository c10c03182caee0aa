// Output naming, for any input name in both path styles: the name pieces
// follow the positional rules, fit back together, and every proposal is
// built from them as the naming modes say. On POSIX a proposal is the input
// with "_out" put in front of its extension, in the same directory.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "trelvane/output_naming.h"

namespace {

using namespace trelvane;
using fuzz::Hex;

struct Pieces {
  std::string directory, name, extension, stem;
};

// Positions counted from 1, as the rules are written.
Pieces ReferencePieces(std::string_view s, PathStyle style) {
  const bool windows = style == PathStyle::kWindows;
  const auto directory_separator = [&](char c) { return c == '/' || (windows && c == '\\'); };
  const auto separator = [&](char c) { return directory_separator(c) || (windows && c == ':'); };
  const auto at = [&](std::size_t position) { return s[position - 1]; };

  std::size_t p = 0;
  for (std::size_t k = 1; k <= s.size(); ++k)
    if (separator(at(k))) p = k;
  Pieces pieces;
  const bool drop_last = p > 1 && directory_separator(at(p)) && !separator(at(p - 1));
  pieces.directory = std::string(s.substr(0, drop_last ? p - 1 : p));
  pieces.name = std::string(s.substr(p));

  std::size_t q = 0;
  for (std::size_t k = 1; k <= s.size(); ++k)
    if (separator(at(k)) || at(k) == '.') q = k;
  if (q > 1 && at(q) == '.' && !directory_separator(at(q - 1)))
    pieces.extension = std::string(s.substr(q - 1));
  pieces.stem = pieces.name.substr(0, pieces.name.size() - pieces.extension.size());
  return pieces;
}

const char* StyleName(PathStyle style) { return style == PathStyle::kWindows ? "windows" : "posix"; }

void CheckStyle(std::string_view input, PathStyle style) {
  const std::string what = std::string(StyleName(style)) + " [" + Hex(input) + "]";
  const Pieces want = ReferencePieces(input, style);
  FUZZ_CHECK(DirectoryPart(input, style) == want.directory, what + " directory");
  FUZZ_CHECK(NamePart(input, style) == want.name, what + " name");
  FUZZ_CHECK(Extension(input, style) == want.extension, what + " extension");
  FUZZ_CHECK(Stem(input, style) == want.stem, what + " stem");

  // The pieces fit together.
  FUZZ_CHECK(input.ends_with(want.name) && want.name == want.stem + want.extension, what);
  FUZZ_CHECK(input.starts_with(want.directory), what);
  FUZZ_CHECK(want.extension.empty() ||
                 (want.extension[0] == '.' && want.extension.find('.', 1) == std::string::npos),
             what + " extension holds a second dot");

  const std::string_view without_extension = input.substr(0, input.size() - want.extension.size());
  for (int mode = -2; mode <= 4; ++mode) {
    const std::optional<NamingMode> naming = NamingModeAt(mode);
    const std::optional<std::string> proposal = ProposeOutputFileName(input, naming, style);
    const std::string mode_what = what + " mode " + std::to_string(mode);
    if (input.empty()) {
      FUZZ_CHECK(proposal == std::string(), mode_what + ": an empty input proposes an empty name");
      continue;
    }
    if (!naming) {
      FUZZ_CHECK(!proposal, mode_what + ": no entry selected proposes nothing");
      continue;
    }
    FUZZ_CHECK(proposal.has_value(), mode_what);
    const std::string ending = *naming == NamingMode::kOutSuffix ? "_out" + want.extension
                               : *naming == NamingMode::kOutTxt  ? "_out.txt"
                                                                 : ".ffdata";
    if (*naming == NamingMode::kFfdata) {
      FUZZ_CHECK(*proposal == std::string(without_extension) + ending, mode_what + ": " + *proposal);
      continue;
    }
    FUZZ_CHECK(*proposal != input, mode_what + ": the proposal would overwrite the input");
    if (style == PathStyle::kWindows) {
      // Windows names: the backslash always goes in, also after "C:\" or before a bare stem.
      FUZZ_CHECK(*proposal == want.directory + "\\" + want.stem + ending, mode_what + ": " + *proposal);
    } else {
      // Same directory as the input, bare names included.
      FUZZ_CHECK(*proposal == std::string(without_extension) + ending, mode_what + ": " + *proposal);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  CheckStyle(input, PathStyle::kWindows);
  CheckStyle(input, PathStyle::kPosix);
  // Without '\' and ':' the two styles read a name alike.
  if (input.find_first_of("\\:") == std::string_view::npos) {
    for (const auto piece : {&DirectoryPart, &NamePart, &Extension, &Stem})
      FUZZ_CHECK(piece(input, PathStyle::kWindows) == piece(input, PathStyle::kPosix),
                 "styles disagree on [" + Hex(input) + "]");
  }
  return 0;
}
