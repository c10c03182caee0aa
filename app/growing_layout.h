// Children placed at their nominal geometry (where the layout puts them at
// 96 dpi and the default font), moved and grown when their texts need more
// room: a larger font, a higher scale or a longer translation. Controls keep
// their nominal distances to the right or bottom edge of their parent while the window is
// resized, and the parent's minimum size grows with its children.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>
#include <vector>

class QWidget;

namespace trelvane {

/// The room a control needs for its text, at least its nominal size along
/// the edges it does not stretch to: labels, check boxes and buttons their
/// size hint; single-line edits and lists the height of their hint.
QSize NeededSize(const QWidget& control, QSize nominal);

class GrowingLayout final : public QObject {
 public:
  /// `nominal_size` is the parent's size at 96 dpi and the default font;
  /// the children's current geometry is taken as their nominal one.
  GrowingLayout(QWidget* parent, QSize nominal_size);

  enum Stretch { kFixed, kRight, kRightBottom };

  /// Places `child` at its nominal geometry. kRight keeps its distance to the right
  /// edge (its width follows the parent), kRightBottom also to the bottom.
  /// `need` replaces NeededSize for it.
  void Add(QWidget* child, Stretch stretch = kFixed, std::function<QSize()> need = {});

  /// Computes every child's place for the controls' current texts and
  /// fonts and applies it; the parent's minimum size follows.
  void Update();

  /// The least size of the parent that shows every child whole.
  QSize MinimumSize() const { return minimum_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Item {
    QWidget* child;
    QRect nominal;
    Stretch stretch;
    std::function<QSize()> need;
    QRect base;  // its place when the parent has the size base_size_
  };

  void Apply();

  QWidget* parent_;
  QSize nominal_size_;
  QSize base_size_;
  QSize minimum_;
  std::vector<Item> items_;
};

}  // namespace trelvane
