// Files and folders dropped on the window, as a file manager drags them.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace trelvane {

/// An event filter that takes a dragged local file or folder and hands it
/// on; every widget it is installed on takes such drops for the window
/// (the edits would otherwise paste the URL as text). Anything else, and
/// several files at once, it leaves to the widget.
class FileDropFilter final : public QObject {
 public:
  struct Takers {
    std::function<void(const QString& path)> file;
    /// Whether a folder is welcome at this moment.
    std::function<bool()> folders_welcome;
    std::function<void(const QString& path)> folder;
  };

  FileDropFilter(Takers takers, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Takers takers_;
};

}  // namespace trelvane
