/*
 * Turns a message type into its window caption, looked up at each call so that it follows the
 * translators installed then; a value outside the enumeration gives an empty string.
 */
#include "platform.h"

#include <QCoreApplication>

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

}  // namespace trelvane
