#include "platform.h"

#include <QCoreApplication>

#include "window_texts.h"

namespace trelvane {

QString MessageCaption(MessageType type) {
  switch (type) {
    case MessageType::kWarning:
      return QCoreApplication::translate("MessageCaption", "Warning");
    case MessageType::kError:
      return QCoreApplication::translate("MessageCaption", "Error");
    case MessageType::kInformation:
      return QCoreApplication::translate("MessageCaption", "Information");
    case MessageType::kConfirmation:
      return QCoreApplication::translate("MessageCaption", "Confirmation");
  }
  return {};
}

void ShowMessageBox(Platform& platform, const Message& message, QWidget* form) {
  platform.ShowMessage(WindowText(message), IsError(message.id) ? MessageType::kError : MessageType::kInformation,
                       QMessageBox::Ok, form);
}

}  // namespace trelvane
