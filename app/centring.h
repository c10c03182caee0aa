// Window placement arithmetic. Division truncates toward zero, so an odd
// difference loses its half pixel and a window larger than the area it is
// centred on gets a position left of or above that area.
#pragma once

namespace trelvane {

struct WindowPosition {
  int left;
  int top;

  friend constexpr bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

/// A dialog of `dialog_width` x `dialog_height` centred over a form whose
/// outer top-left corner is at (form_left, form_top).
constexpr WindowPosition CentredOverForm(int form_left, int form_top, int form_width, int form_height,
                                         int dialog_width, int dialog_height) {
  return {form_left + (form_width - dialog_width) / 2, form_top + (form_height - dialog_height) / 2};
}

/// A window centred on a screen whose top-left corner is at
/// (screen_left, screen_top).
constexpr WindowPosition CentredOnScreen(int screen_left, int screen_top, int screen_width, int screen_height,
                                         int window_width, int window_height) {
  return {screen_left + (screen_width - window_width) / 2, screen_top + (screen_height - window_height) / 2};
}

}  // namespace trelvane
