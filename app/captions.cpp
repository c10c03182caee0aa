#include "captions.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

namespace trelvane {

QString WithoutMnemonic(const QString& caption) {
  QString text;
  text.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    text += caption[i];
  }
  return text;
}

QChar MnemonicOf(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toUpper();
    ++i;
  }
  return {};
}

void NameControlsAfterCaptions(QWidget& window) {
  for (QLabel* label : window.findChildren<QLabel*>()) {
    const QString name = WithoutMnemonic(label->text());
    label->setAccessibleName(name);
    if (QWidget* field = label->buddy()) field->setAccessibleName(name);
  }
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->text().isEmpty()) button->setAccessibleName(WithoutMnemonic(button->text()));
  }
  for (QTabWidget* pages : window.findChildren<QTabWidget*>()) {
    for (int i = 0; i < pages->count(); ++i)
      pages->widget(i)->setAccessibleName(WithoutMnemonic(pages->tabText(i)));
  }
}

}  // namespace trelvane
