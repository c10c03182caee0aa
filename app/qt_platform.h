// The platform layer of the real program: Qt dialogs and the desktop.
#pragma once

#include "platform.h"
#include "trelvane/output_naming.h"

namespace trelvane {

class QtPlatform final : public Platform {
 public:
  int ShowMessage(const QString& text, MessageType type, QMessageBox::StandardButtons buttons,
                  QWidget* form) override;
  std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& filter) override;
  std::optional<QString> ChooseFileToSave(QWidget* parent, const QString& filter) override;
  QString ChooseDirectory(QWidget* parent, const QString& title, const QString& initial_directory) override;
  bool OpenDocument(const QString& path) override;
  bool OpenWebAddress(const QString& address) override;
  void ProcessPendingEvents() override;
};

/// "Text files (*.txt)|*.txt|..." as a Qt name filter list. On POSIX "*.*"
/// becomes "*", which there also matches names without a dot.
QString QtNameFilters(const QString& filter, PathStyle style = NativePathStyle());

/// Message text with "\r\n" (and a lone "\r") as Qt's line break.
QString WithQtLineBreaks(QString text);

}  // namespace trelvane
