#include "growing_layout.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <map>

namespace trelvane {
namespace {

// Room kept between a control that is not stretched and the parent's far
// edge when the control pushes that edge out.
constexpr int kEdgeRoom = 8;

int OverlapOf(int a_start, int a_length, int b_start, int b_length) {
  return std::min(a_start + a_length, b_start + b_length) - std::max(a_start, b_start);
}

// `a` comes before `b` along one axis when it starts earlier and the two
// share at most half of the smaller one: a label above its field, which
// may reach a few pixels into it.
bool Before(int a_start, int a_length, int b_start, int b_length) {
  return a_start < b_start &&
         OverlapOf(a_start, a_length, b_start, b_length) <= std::min(a_length, b_length) / 2;
}

bool SameRow(const QRect& a, const QRect& b) {
  return OverlapOf(a.top(), a.height(), b.top(), b.height()) > std::min(a.height(), b.height()) / 2;
}

// Where `later` starts along an axis, after `earlier` placed at
// `earlier_start` with `earlier_length`: the nominal distance between them
// is kept, and a control that grew no longer reaches into the next one.
int FollowingStart(int earlier_start, int earlier_length, int nominal_length, int nominal_gap) {
  if (earlier_length <= nominal_length) return earlier_start + nominal_length + nominal_gap;
  return earlier_start + earlier_length + std::max(nominal_gap, 0);
}

}  // namespace

QSize NeededSize(const QWidget& control, QSize nominal) {
  const QSize hint = control.sizeHint();
  if (qobject_cast<const QLabel*>(&control) != nullptr ||
      qobject_cast<const QAbstractButton*>(&control) != nullptr)
    return nominal.expandedTo(hint);
  if (qobject_cast<const QLineEdit*>(&control) != nullptr ||
      qobject_cast<const QComboBox*>(&control) != nullptr)
    return {nominal.width(), std::max(nominal.height(), hint.height())};
  return nominal;
}

GrowingLayout::GrowingLayout(QWidget* parent, QSize nominal_size)
    : QObject(parent),
      parent_(parent),
      nominal_size_(nominal_size),
      base_size_(nominal_size),
      minimum_(nominal_size) {
  parent_->installEventFilter(this);
}

void GrowingLayout::Add(QWidget* child, Stretch stretch, std::function<QSize()> need) {
  items_.push_back({child, child->geometry(), stretch, std::move(need), child->geometry()});
}

void GrowingLayout::Update() {
  // Sizes first. Buttons of one nominal row and width stay alike.
  std::map<std::pair<int, int>, int> row_widths;
  for (Item& item : items_) {
    const QSize need = item.need ? item.need() : NeededSize(*item.child, item.nominal.size());
    item.base.setSize(need.expandedTo(item.nominal.size()));
    if (qobject_cast<QAbstractButton*>(item.child) != nullptr && item.child->inherits("QPushButton")) {
      int& width = row_widths[{item.nominal.top(), item.nominal.width()}];
      width = std::max(width, item.base.width());
    }
  }
  for (Item& item : items_) {
    if (item.child->inherits("QPushButton"))
      item.base.setWidth(row_widths[{item.nominal.top(), item.nominal.width()}]);
  }

  // Then places: each control after those before it in its column or row.
  std::vector<Item*> order;
  for (Item& item : items_) order.push_back(&item);
  std::sort(order.begin(), order.end(), [](const Item* a, const Item* b) {
    return a->nominal.top() != b->nominal.top() ? a->nominal.top() < b->nominal.top()
                                                : a->nominal.left() < b->nominal.left();
  });
  for (Item* item : order) {
    const QRect& d = item->nominal;
    int top = d.top();
    for (const Item* earlier : order) {
      if (earlier == item) break;
      const QRect& e = earlier->nominal;
      if (Before(e.top(), e.height(), d.top(), d.height()))
        top = std::max(top, FollowingStart(earlier->base.top(), earlier->base.height(), e.height(),
                                           d.top() - e.bottom() - 1));
    }
    item->base.moveTop(top);
  }
  std::sort(order.begin(), order.end(),
            [](const Item* a, const Item* b) { return a->nominal.left() < b->nominal.left(); });
  for (Item* item : order) {
    const QRect& d = item->nominal;
    int left = d.left();
    for (const Item* earlier : order) {
      if (earlier == item) break;
      const QRect& e = earlier->nominal;
      if (SameRow(e, d) && Before(e.left(), e.width(), d.left(), d.width()))
        left = std::max(left, FollowingStart(earlier->base.left(), earlier->base.width(), e.width(),
                                             d.left() - e.right() - 1));
    }
    item->base.moveLeft(left);
  }

  // The parent's least size shows every control whole, and never less than
  // their nominal places.
  minimum_ = nominal_size_;
  for (const Item& item : items_) {
    const int right_gap = nominal_size_.width() - item.nominal.right() - 1;
    const int bottom_gap = nominal_size_.height() - item.nominal.bottom() - 1;
    const int right_room = item.stretch == kFixed ? std::clamp(right_gap, 0, kEdgeRoom) : right_gap;
    const int bottom_room = item.stretch == kRightBottom ? bottom_gap : std::clamp(bottom_gap, 0, kEdgeRoom);
    minimum_.setWidth(std::max(minimum_.width(), item.base.right() + 1 + right_room));
    minimum_.setHeight(std::max(minimum_.height(), item.base.bottom() + 1 + bottom_room));
  }
  // At that size the stretched controls keep their nominal distances to
  // the far edges.
  base_size_ = minimum_;
  for (Item& item : items_) {
    if (item.stretch == kFixed) continue;
    const QRect& d = item.nominal;
    item.base.setRight(d.right() + base_size_.width() - nominal_size_.width());
    if (item.stretch == kRightBottom)
      item.base.setBottom(d.bottom() + base_size_.height() - nominal_size_.height());
  }
  for (const Item& item : items_) item.child->setGeometry(item.base);
  Apply();
}

bool GrowingLayout::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent_ && event->type() == QEvent::Resize) Apply();
  return QObject::eventFilter(watched, event);
}

void GrowingLayout::Apply() {
  const QSize grown = parent_->size() - base_size_;
  for (const Item& item : items_) {
    if (item.stretch == kFixed) continue;
    QRect geometry = item.base;
    geometry.setWidth(std::max(0, item.base.width() + grown.width()));
    if (item.stretch == kRightBottom) geometry.setHeight(std::max(0, item.base.height() + grown.height()));
    item.child->setGeometry(geometry);
  }
}

}  // namespace trelvane
