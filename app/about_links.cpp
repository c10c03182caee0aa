/*
 * Turns lines of a read-only memo into links and reacts to the mouse and the keyboard on them. The
 * address is stored in the text itself, as the anchor of its character format, and an event filter
 * reads it back from the line under the pointer or the caret, so no separate list of links has to
 * be kept in step. The filter belongs to the memo and ends with it.
 */
#include "about_links.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace trelvane {
namespace {

// charFormat() describes the character before the cursor, so one step in reads the first character
// of the block. That is enough because a link is set over its whole line.
QString LinkOf(const QTextBlock& block) {
  QTextCursor inside(block);
  inside.movePosition(QTextCursor::NextCharacter);
  return inside.charFormat().isAnchor() ? inside.charFormat().anchorHref() : QString();
}

// The link whose text lies under `point` of the memo's viewport; none
// beside or below it.
QString LinkAt(const QPlainTextEdit& memo, QPoint point) {
  // cursorForPosition gives the nearest text position even for a point in empty space, so the
  // block found here may not lie under the point. The checks below sort that out.
  const QTextBlock block = memo.cursorForPosition(point).block();
  const QString link = LinkOf(block);
  if (link.isEmpty()) return {};
  QTextCursor start(block);
  QTextCursor end(block);
  end.movePosition(QTextCursor::EndOfBlock);
  const QRect first = memo.cursorRect(start);
  const QRect last = memo.cursorRect(end);
  if (point.y() < first.top() || point.y() > last.bottom()) return {};
  // A long address may wrap. The left limit then holds only on its first row and the right limit
  // only on its last. With rows starting at y 10 and 26 and the text ending at x 60, the point
  // (200, 30) is no hit but (200, 12) is.
  const bool one_line = first.top() == last.top();
  if (point.x() < first.left() && (one_line || point.y() <= first.bottom())) return {};
  if (point.x() > last.left() && (one_line || point.y() >= last.top())) return {};
  return link;
}

class LinkActivation final : public QObject {
 public:
  LinkActivation(QPlainTextEdit& memo, std::function<void(const QString&)> open)
      : QObject(&memo), memo_(memo), viewport_(memo.viewport()), open_(std::move(open)) {
    // Without tracking, move events come only while a button is held, and the pointer would not
    // change over a link.
    viewport_->setMouseTracking(true);
    viewport_->installEventFilter(this);
    // Mouse events go to the viewport but key presses to the memo, so both are watched.
    memo.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The viewport kept from the start: while the memo is being destroyed,
    // its events still pass here and it is no scroll area any more.
    if (watched == viewport_) {
      if (event->type() == QEvent::MouseMove) {
        const QString link = LinkAt(memo_, static_cast<QMouseEvent*>(event)->position().toPoint());
        viewport_->setCursor(link.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
      } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A drag that selected text is no click on a link.
        const QString link = LinkAt(memo_, mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && !memo_.textCursor().hasSelection() && !link.isEmpty())
          open_(link);
      }
    } else if (watched == &memo_ && event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QString link = LinkOf(memo_.textCursor().block());
        if (!link.isEmpty()) {
          open_(link);
          // Enter is used up only when it opened a link; other events go on to the memo.
          return true;
        }
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPlainTextEdit& memo_;
  QWidget* viewport_;
  std::function<void(const QString&)> open_;
};

}  // namespace

void MakeWebAddressesClickable(QPlainTextEdit& memo, const QStringList& addresses,
                               std::function<void(const QString&)> open) {
  QTextCharFormat link;
  link.setAnchor(true);
  link.setForeground(memo.palette().brush(QPalette::Link));
  link.setFontUnderline(true);
  for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next()) {
    // The whole line must equal an address, case included; an address inside a sentence stays
    // plain text.
    if (block.text().isEmpty() || !addresses.contains(block.text())) continue;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    link.setAnchorHref(block.text());
    // Merging changes only the properties set in `link`, so the line's font stays as it is.
    cursor.mergeCharFormat(link);
  }
  // Not leaked: the constructor makes the memo its parent, which deletes it.
  new LinkActivation(memo, std::move(open));
}

}  // namespace trelvane
