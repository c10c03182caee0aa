#include "centring.h"

#include <gtest/gtest.h>

namespace trelvane {
namespace {

TEST(Centring, DialogOverForm) {
  struct Row {
    int form_left, form_top, form_width, form_height, dialog_width, dialog_height;
    WindowPosition expected;
  };
  const Row rows[] = {
      {100, 50, 948, 608, 301, 120, {423, 294}},
      {10, 0, 300, 100, 305, 100, {8, 0}},           // wider than the form: -5 div 2 = -2
      {-500, -40, 948, 608, 301, 120, {-177, 204}},  // form partly off the screen
      {0, 0, 100, 100, 101, 103, {0, -1}},           // truncation toward zero on both axes
  };
  for (const Row& r : rows) {
    EXPECT_EQ(CentredOverForm(r.form_left, r.form_top, r.form_width, r.form_height, r.dialog_width,
                              r.dialog_height),
              r.expected)
        << r.form_left << "," << r.form_top;
  }
}

TEST(Centring, WindowOnScreen) {
  EXPECT_EQ(CentredOnScreen(0, 0, 1920, 1080, 948, 608), (WindowPosition{486, 236}));
  EXPECT_EQ(CentredOnScreen(0, 0, 800, 600, 948, 608), (WindowPosition{-74, -4}));
  EXPECT_EQ(CentredOnScreen(1920, 0, 1280, 1024, 948, 608), (WindowPosition{2086, 208}));
}

}  // namespace
}  // namespace trelvane
