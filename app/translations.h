// The window's language: English, the source of every text, unless the
// system locale asks for Lithuanian.
#pragma once

#include <QByteArray>

namespace trelvane {

/// Whether the locale variables ask for Lithuanian. As in POSIX, the first
/// of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
bool AsksForLithuanian(const QByteArray& lc_all, const QByteArray& lc_messages, const QByteArray& lang);

/// Whether the system locale asks for Lithuanian: the locale variables on
/// POSIX, the user's language elsewhere.
bool SystemAsksForLithuanian();

/// Installs the program's Lithuanian texts and Qt's own (standard dialogs
/// and buttons, where the system has them) in the running application.
/// Call before the window is created. False when the program's own are
/// missing.
bool InstallLithuanian();

/// Removes what InstallLithuanian installed: English again.
void RemoveLithuanian();

}  // namespace trelvane
