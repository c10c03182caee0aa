// Marks a text that the window shows in its own language. The program gets
// the English text itself; Qt's lupdate, told that this macro is spelled
// like QT_TRANSLATE_NOOP, puts it in the window's translation catalogue
// under `context`, where the window looks it up. So each such text is
// written once, beside the code that uses it, with no Qt header.
#pragma once

#define TRELVANE_TRANSLATABLE(context, text) text

namespace trelvane {

/// The catalogue context of every text the Qt-free code marks.
inline constexpr char kTranslationContext[] = "WindowText";

}  // namespace trelvane
