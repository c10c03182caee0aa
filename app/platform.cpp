#include "platform.h"

namespace trelvane {

QString MessageCaption(MessageType type) {
  switch (type) {
    case MessageType::kWarning:
      return QStringLiteral("Warning");
    case MessageType::kError:
      return QStringLiteral("Error");
    case MessageType::kInformation:
      return QStringLiteral("Information");
    case MessageType::kConfirmation:
      return QStringLiteral("Confirmation");
  }
  return {};
}

}  // namespace trelvane
