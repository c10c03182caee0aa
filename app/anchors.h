// Controls that keep their designed distance to the right or bottom edge of
// their parent while the window is resized, as the layout was designed.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace trelvane {

class EdgeAnchors final : public QObject {
 public:
  /// `designed_size` is the parent's size the children's geometry was
  /// designed for.
  EdgeAnchors(QWidget* parent, QSize designed_size);

  /// Keeps `child`'s distance to the right edge (its width follows the
  /// parent) and, with `bottom`, to the bottom edge.
  void Anchor(QWidget* child, bool right, bool bottom);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Anchored {
    QWidget* child;
    QRect designed;
    bool right;
    bool bottom;
  };

  void Apply();

  QWidget* parent_;
  QSize designed_size_;
  std::vector<Anchored> anchored_;
};

}  // namespace trelvane
