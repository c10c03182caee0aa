/*
 * Looks up captions and message texts through WindowText and leaves showing the box to the given
 * Platform.
 */
#include "platform.h"

#include "window_texts.h"

namespace trelvane {

QString MessageCaption(MessageType type) {
  switch (type) {
    case MessageType::kWarning:
      return WindowText(MessageId::kWarningCaption);
    case MessageType::kError:
      return WindowText(MessageId::kErrorCaption);
    case MessageType::kInformation:
      return WindowText(MessageId::kInformationCaption);
    case MessageType::kConfirmation:
      return WindowText(MessageId::kConfirmationCaption);
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can warn
  // about a type left out above.
  return {};
}

void ShowMessageBox(Platform& platform, const Message& message, QWidget* form) {
  // The returned button is dropped, since OK leaves nothing to decide.
  platform.ShowMessage(WindowText(message),
                       IsError(message.id) ? MessageType::kError : MessageType::kInformation, QMessageBox::Ok,
                       form);
}

}  // namespace trelvane
