// The web addresses of the About tab as links: shown as links, opened when
// clicked or when Enter is pressed with the caret on one.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPlainTextEdit;

namespace trelvane {

/// Marks every line of `memo` that is one of `addresses` as a link to it,
/// and hands a link the user activates to `open`. Call after the text is
/// set.
void MakeWebAddressesClickable(QPlainTextEdit& memo, const QStringList& addresses,
                               std::function<void(const QString&)> open);

}  // namespace trelvane
