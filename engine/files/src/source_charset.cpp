/*
 * Picks display texts for a source choice: careful autodetection has its own, tested first, and
 * any other choice borrows the text of its charset.
 */
#include "trelvane/source_charset.h"

#include "trelvane/translatable.h"

namespace trelvane {

std::string_view SourceShortName(SourceCharset source) {
  if (source.careful()) return "careful autodetect";
  return CharsetShortName(source.charset());
}

std::string_view SourceItemText(SourceCharset source) {
  // The window shows it translated.
  if (source.careful()) return TRELVANE_TRANSLATABLE("WindowText", "Autodetect Lithuanian charset (careful)");
  return CharsetItemText(source.charset());
}

}  // namespace trelvane
