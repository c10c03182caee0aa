// The ';'-separated list of file-name extensions of a batch run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trelvane {

/// Splits an extension list such as "txt;xml;c;h" into its items.
///
/// Characters 0..32 are blanks. Blanks before an item are skipped; an
/// unquoted item ends at ';', at a blank or at the end, so it never holds a
/// blank. After an item and its trailing blanks one ';' separates it from the
/// next. A ';' that follows a separator, or a separator that ends the text,
/// gives an empty item ("txt;;c" -> txt, "", c; "txt;" -> txt, ""); "txt c"
/// and "txt; c" both give txt, c. An item that begins with '"' runs to the
/// next '"' that is not doubled ("" inside stands for one '"'), or to the end
/// of the text when none closes it. An empty or all-blank text gives no items.
std::vector<std::string> SplitExtensionList(std::string_view text);

}  // namespace trelvane
