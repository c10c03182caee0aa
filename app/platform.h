// Everything the window asks of the desktop, behind one interface so that
// tests can answer in place of a person.
#pragma once

#include <QMessageBox>
#include <QString>

#include <optional>

#include "trelvane/messages.h"

class QWidget;

namespace trelvane {

/// Picks the icon and the standard caption of a message box.
enum class MessageType { kWarning, kError, kInformation, kConfirmation };

/// The standard caption of a message box of that type ("Information").
QString MessageCaption(MessageType type);

class Platform {
 public:
  virtual ~Platform() = default;

  /// Modal message box centred over `form`; returns the button that closed
  /// it. "\r\n" in the text starts a new line.
  virtual int ShowMessage(const QString& text, MessageType type, QMessageBox::StandardButtons buttons,
                          QWidget* form) = 0;

  /// File dialogs. `filter` is "Description|mask|Description|mask..."; the
  /// first entry is preselected. Nothing when the user cancels.
  virtual std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& filter) = 0;
  virtual std::optional<QString> ChooseFileToSave(QWidget* parent, const QString& filter) = 0;

  /// Directory dialog opening in `initial_directory` (none when empty);
  /// an empty text when the user cancels.
  virtual QString ChooseDirectory(QWidget* parent, const QString& title,
                                  const QString& initial_directory) = 0;

  /// Opens a document with the application the desktop associates with it.
  virtual bool OpenDocument(const QString& path) = 0;

  /// Opens a web address in the user's browser.
  virtual bool OpenWebAddress(const QString& address) = 0;

  /// Lets the window handle pending input and repaint during a long run.
  virtual void ProcessPendingEvents() = 0;
};

/// A message of the Qt-free code in the window's language, in a box with
/// the single button OK centred over `form`: of the error type when it
/// reports an error, of the information type otherwise.
void ShowMessageBox(Platform& platform, const Message& message, QWidget* form);

}  // namespace trelvane
