/*
 * Resizes child widgets along with their parent by watching its resize events.
 */
#include "anchors.h"

#include <QEvent>
#include <QWidget>

namespace trelvane {

EdgeAnchors::EdgeAnchors(QWidget* parent, QSize designed_size)
    : QObject(parent), parent_(parent), designed_size_(designed_size) {
  parent_->installEventFilter(this);
}

void EdgeAnchors::Anchor(QWidget* child, bool right, bool bottom) {
  // The child's present geometry is taken as the designed one, so anchor it before anything else
  // moves it.
  anchored_.push_back({child, child->geometry(), right, bottom});
  Apply();
}

bool EdgeAnchors::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize) Apply();
  return QObject::eventFilter(watched, event);
}

void EdgeAnchors::Apply() {
  // Designed for 600 x 400 and now 700 x 380, this is (100, -20): a 200 x 50 child anchored both
  // ways becomes 300 x 30. Starting from the designed size each time keeps errors from adding up.
  const QSize grown = parent_->size() - designed_size_;
  for (const Anchored& a : anchored_) {
    QRect geometry = a.designed;
    if (a.right) geometry.setWidth(qMax(0, a.designed.width() + grown.width()));
    if (a.bottom) geometry.setHeight(qMax(0, a.designed.height() + grown.height()));
    a.child->setGeometry(geometry);
  }
}

}  // namespace trelvane
