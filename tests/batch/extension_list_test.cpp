#include "trelvane/extension_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trelvane {
namespace {

using Items = std::vector<std::string>;

struct SplitCase {
  std::string text;
  Items items;
};

class SplitExtensionListTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitExtensionListTest, GivesItems) {
  EXPECT_EQ(SplitExtensionList(GetParam().text), GetParam().items) << "text: [" << GetParam().text << "]";
}

INSTANTIATE_TEST_SUITE_P(Rules, SplitExtensionListTest,
                         ::testing::Values(
                             // An empty or all-blank text has no items.
                             SplitCase{"", {}}, SplitCase{"  \t ", {}},
                             SplitCase{"txt;xml;c;h", {"txt", "xml", "c", "h"}},
                             // Empty items: after a separator that ends the text, between two.
                             SplitCase{"txt;", {"txt", ""}}, SplitCase{"txt;;c", {"txt", "", "c"}},
                             SplitCase{";", {"", ""}}, SplitCase{";txt", {"", "txt"}},
                             SplitCase{"txt; ;c", {"txt", "", "c"}}, SplitCase{"txt ;", {"txt", ""}},
                             // Blanks end an item and are skipped around separators; a separator
                             // followed only by blanks adds nothing.
                             SplitCase{"txt; c", {"txt", "c"}}, SplitCase{"txt c", {"txt", "c"}},
                             SplitCase{" txt ; c ", {"txt", "c"}}, SplitCase{"txt; ", {"txt"}},
                             SplitCase{"txt  c;h", {"txt", "c", "h"}},
                             // Every code 0..32 is a blank, the NUL included.
                             SplitCase{std::string("\x01txt\x1f;\x7f", 7), {"txt", "\x7f"}},
                             SplitCase{std::string("a\0b", 3), {"a", "b"}},
                             // Quotes: enclosing ones dropped, doubled ones stand for one.
                             SplitCase{"\"a b\";c", {"a b", "c"}}, SplitCase{"\"a;b\"", {"a;b"}},
                             SplitCase{"\"a\"\"b\"", {"a\"b"}}, SplitCase{"\"\"", {""}},
                             SplitCase{"\"abc", {"abc"}}, SplitCase{"\"a\"b;c", {"a", "b", "c"}},
                             SplitCase{"x\"y", {"x\"y"}},
                             // Bytes above 127 are ordinary characters.
                             SplitCase{"t\xC5\xBEt;*", {"t\xC5\xBEt", "*"}}));

}  // namespace
}  // namespace trelvane
