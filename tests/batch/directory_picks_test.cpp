/*
 * Checks how the text chosen in a directory dialog becomes the input and output directory texts. A
 * table of cases runs PickInputDirectory once per row, in both path styles, and compares both
 * results exactly. The plain tests after it cover an empty choice, which gives no pick at all for
 * the input directory but an empty text for the output directory.
 */
#include "trelvane/directory_picks.h"

#include <gtest/gtest.h>

#include <string>

namespace trelvane {
namespace {

struct InputPickCase {
  PathStyle style;
  std::string chosen;
  std::string input;
  std::string output;
};

class PickInputDirectoryTest : public ::testing::TestWithParam<InputPickCase> {};

TEST_P(PickInputDirectoryTest, ProposesOutputBesideInput) {
  const InputPickCase& c = GetParam();
  const auto pick = PickInputDirectory(c.chosen, c.style);
  // Has to end the test on failure, because the lines below dereference pick and it must hold a
  // value by then.
  ASSERT_TRUE(pick.has_value());
  EXPECT_EQ(pick->input_directory, c.input);
  EXPECT_EQ(pick->output_directory, c.output);
}

// The output is the chosen text plus "_out" plus the style's own delimiter, and slashes already in
// the text stay as typed. So C:/Data/x/ gets "_out" after its last slash and then a backslash.
INSTANTIATE_TEST_SUITE_P(
    Styles, PickInputDirectoryTest,
    ::testing::Values(InputPickCase{PathStyle::kWindows, "C:\\Data\\Letters", "C:\\Data\\Letters\\",
                                    "C:\\Data\\Letters_out\\"},
                      // "_out" is added before the delimiter: a root gets _out below it.
                      InputPickCase{PathStyle::kWindows, "D:\\", "D:\\", "D:\\_out\\"},
                      InputPickCase{PathStyle::kWindows, "C:/Data/x/", "C:/Data/x/", "C:/Data/x/_out\\"},
                      InputPickCase{PathStyle::kWindows, "\\\\server\\share\\in", "\\\\server\\share\\in\\",
                                    "\\\\server\\share\\in_out\\"},
                      InputPickCase{PathStyle::kPosix, "/home/u/letters", "/home/u/letters/",
                                    "/home/u/letters_out/"},
                      InputPickCase{PathStyle::kPosix, "/", "/", "/_out/"},
                      // On POSIX a backslash is part of the name, not a delimiter.
                      InputPickCase{PathStyle::kPosix, "/data/a\\", "/data/a\\/", "/data/a\\_out/"}));

TEST(PickInputDirectory, CancelChangesNothing) {
  EXPECT_FALSE(PickInputDirectory("", PathStyle::kWindows).has_value());
  EXPECT_FALSE(PickInputDirectory("", PathStyle::kPosix).has_value());
}

TEST(PickOutputDirectory, EndsWithOneDelimiterAndEmptiesOnCancel) {
  EXPECT_EQ(PickOutputDirectory("C:\\out", PathStyle::kWindows), "C:\\out\\");
  EXPECT_EQ(PickOutputDirectory("C:\\out\\", PathStyle::kWindows), "C:\\out\\");
  // In Windows style a forward slash counts as a delimiter too, so nothing is added and the slash
  // is not rewritten.
  EXPECT_EQ(PickOutputDirectory("C:\\out/", PathStyle::kWindows), "C:\\out/");
  EXPECT_EQ(PickOutputDirectory("/srv/out", PathStyle::kPosix), "/srv/out/");
  EXPECT_EQ(PickOutputDirectory("/srv/out/", PathStyle::kPosix), "/srv/out/");
  EXPECT_EQ(PickOutputDirectory("/srv/out\\", PathStyle::kPosix), "/srv/out\\/");
  // A cancelled dialog empties the edit and the dialog's start directory,
  // so the next pick opens without one.
  EXPECT_EQ(PickOutputDirectory("", PathStyle::kWindows), "");
  EXPECT_EQ(PickOutputDirectory("", PathStyle::kPosix), "");
}

}  // namespace
}  // namespace trelvane
