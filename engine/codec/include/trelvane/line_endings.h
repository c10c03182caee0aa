// The line-ending choice of a conversion: keep every byte, or end lines as
// Unix (LF) or DOS (CR LF) programs expect them.
//
// The rule reads the converted text, the bytes as they are written: a line
// ending is a 0x0A (LF) or a 0x0D 0x0A (CR LF) of the output. Every charset
// and code page here has CR, LF and 0x1A at those bytes and at no other, a
// UTF-8 sequence never holds them, and no character becomes one of them
// ('?' stands for a character without a place), so these are the input's own
// CR, LF and 0x1A characters on every path, kernel and mode. Reading the
// output rather than the input matters only where a conversion leaves a
// character out: a NUL between a CR and an LF, dropped on the way into
// UTF-8, leaves a CR LF that the rule then sees, and a 0x1A followed only
// by characters left out is the last byte written.
//
// - kLf: each CR LF becomes LF;
// - kCrLf: each LF without a CR right before it becomes CR LF;
// - with either, a 0x1A that is the output's last byte (the DOS end-of-file
//   mark) is dropped; a 0x1A anywhere else stays, and so does a lone CR.
// A UTF-8 byte order mark holds none of these bytes, so it stays first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace trelvane {

enum class LineEndings {
  kKeep,  // every byte as the conversion gives it
  kLf,
  kCrLf,
};

/// "keep", "lf" or "crlf", as the command line and the settings file spell them.
std::string_view LineEndingsName(LineEndings line_endings);
/// The choice a name stands for: those three, and "unix" (lf) and "dos"
/// (crlf), in any case; nullopt for any other name.
std::optional<LineEndings> ParseLineEndings(std::string_view name);

/// What the line-ending rule changed in one conversion.
struct LineEndingReport {
  std::int64_t changed = 0;   // line endings rewritten (CR LF to LF, or LF to CR LF)
  bool mark_dropped = false;  // the final 0x1A was dropped

  bool any() const { return changed != 0 || mark_dropped; }
  friend bool operator==(const LineEndingReport&, const LineEndingReport&) = default;
};

}  // namespace trelvane
