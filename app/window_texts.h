// The window's words for what the Qt-free code reports: a message id and
// its arguments become the id's English text as translated by the
// installed translators, with the arguments filled in; the system's reasons
// for failures get the window's own words where it has them.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <span>
#include <string_view>
#include <system_error>

#include "trelvane/messages.h"
#include "trelvane/single_command.h"

namespace trelvane {

/// A message in the window's language. A reason in an argument is worded
/// by ReasonText; every other piece is shown as it is.
QString WindowText(const Message& message);

/// A message whose arguments the window has as texts already (a name with
/// native separators, a list entry as shown), "%1" first.
QString WindowText(MessageId id, const QStringList& values = {});

/// A text that the Qt-free code marks as translatable (a charset's item
/// text), in the window's language.
QString TranslatedText(std::string_view marked);

/// The system's reason for a failure: the window's own words for the
/// common ones (no such file, permission denied, no space...), else the
/// system's text.
QString ReasonText(const std::error_code& reason);

/// Why a batch run stopped on an exception, as the message that says so:
/// the window's words for a system error or for memory running out,
/// otherwise for an unknown error.
QString BatchStoppedText(const std::exception_ptr& failure);

/// A file dialog filter "Description|mask|Description|mask..." with its
/// descriptions in the window's language.
QString WindowFilter(std::span<const FileFilter> filters);

}  // namespace trelvane
