#include "file_drops.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <optional>
#include <utility>

namespace trelvane {
namespace {

struct DraggedPath {
  QString path;
  bool directory = false;
};

// The one local file or folder a drag carries; none for several, or for
// anything that is not on this machine.
std::optional<DraggedPath> DraggedLocalPath(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  const QString path = urls.front().toLocalFile();
  if (path.isEmpty()) return std::nullopt;
  return DraggedPath{QDir::toNativeSeparators(path), QFileInfo(path).isDir()};
}

// Never a move: the file manager would take that as leave to delete the
// original once the drop is done.
std::optional<Qt::DropAction> TakingAction(Qt::DropActions possible) {
  if (possible.testFlag(Qt::CopyAction)) return Qt::CopyAction;
  if (possible.testFlag(Qt::LinkAction)) return Qt::LinkAction;
  return std::nullopt;
}

}  // namespace

FileDropFilter::FileDropFilter(Takers takers, QObject* parent)
    : QObject(parent), takers_(std::move(takers)) {}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const std::optional<DraggedPath> dragged = DraggedLocalPath(drop->mimeData());
      const std::optional<Qt::DropAction> action = TakingAction(drop->possibleActions());
      if (!dragged || !action || (dragged->directory && !takers_.folders_welcome()))
        return QObject::eventFilter(watched, event);
      drop->setDropAction(*action);
      drop->accept();
      if (event->type() == QEvent::Drop) {
        if (dragged->directory)
          takers_.folder(dragged->path);
        else
          takers_.file(dragged->path);
      }
      return true;
    }
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace trelvane
