// Captions with an Alt-key mnemonic ("&Convert") and the accessible names
// that follow from them.
#pragma once

#include <QChar>
#include <QString>

class QWidget;

namespace trelvane {

/// The caption as shown and as a screen reader says it: without the '&'
/// that marks the mnemonic ("&&" stands for one '&').
QString WithoutMnemonic(const QString& caption);

/// The letter after the mnemonic marker, upper case; a null QChar when the
/// caption has none.
QChar MnemonicOf(const QString& caption);

/// Gives every captioned control below `window` its caption as accessible
/// name, and every field labelled by a label (its buddy) that label's
/// caption. Tab pages get their tab's title.
void NameControlsAfterCaptions(QWidget& window);

}  // namespace trelvane
