// The input side of a conversion: a charset given, or how to detect one.
#pragma once

#include <string_view>

#include "trelvane/charsets.h"

namespace trelvane {

/// How the input's charset is found.
enum class Detection {
  kGiven,    // it is named; nothing is detected
  kVote,     // DetectCharset's vote (detect.h)
  kCareful,  // careful detection (careful_detect.h)
};

/// A charset to read the input in, or the detection that finds it.
class SourceCharset {
 public:
  /// The charset given; kAutodetect stands for the vote, so that an index
  /// from a list or a table reads as the input side directly. Any other
  /// index outside 0..7 is a given charset that is none (refused as
  /// kInvalidCharset).
  constexpr SourceCharset(CharsetIndex charset)  // NOLINT(google-explicit-constructor)
      : detection_(charset == kAutodetect ? Detection::kVote : Detection::kGiven), charset_(charset) {}

  static constexpr SourceCharset Vote() { return SourceCharset(kAutodetect); }
  static constexpr SourceCharset Careful() { return SourceCharset(Detection::kCareful); }

  constexpr Detection detection() const { return detection_; }
  constexpr bool detected() const { return detection_ != Detection::kGiven; }
  constexpr bool careful() const { return detection_ == Detection::kCareful; }
  /// The charset given; kAutodetect when one is to be detected.
  constexpr CharsetIndex charset() const { return charset_; }
  /// Detection, or one of the eight charsets.
  constexpr bool valid() const { return detected() || IsCharset(charset_); }

  friend constexpr bool operator==(const SourceCharset&, const SourceCharset&) = default;

 private:
  constexpr explicit SourceCharset(Detection detection) : detection_(detection), charset_(kAutodetect) {}

  Detection detection_;
  CharsetIndex charset_;
};

/// The window's input list: "autodetect", the eight charsets in index
/// order, then "careful autodetect" (last, so that the charsets keep their
/// positions). The settings keep a position less one. Position -1 (nothing
/// selected), and any other outside 0..9, is a given charset that is none.
constexpr SourceCharset SourceOfInputListPosition(int position) {
  if (position == kCharsetCount + 1) return SourceCharset::Careful();
  return SourceCharset(position - 1);
}
constexpr int InputListPosition(SourceCharset source) {
  return source.careful() ? kCharsetCount + 1 : source.charset() + 1;
}

/// "autodetect", "careful autodetect", or the given charset's short name
/// (empty for none).
std::string_view SourceShortName(SourceCharset source);

/// The text under which the window's input list offers it: "Autodetect
/// Lithuanian charset", "Autodetect Lithuanian charset (careful)", or the
/// given charset's item text (empty for none).
std::string_view SourceItemText(SourceCharset source);

}  // namespace trelvane
