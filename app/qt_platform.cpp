/*
 * Carries out the window's desktop requests with Qt's dialogs and desktop services. Message texts
 * and filters are converted to Qt's form on the way in, chosen paths to native separators on the
 * way out, and an empty path from a dialog counts as a cancel. A message box is built for each
 * call, runs its own event loop until closed, and places itself over its form when shown. The
 * class keeps no state between calls, so they need no order.
 */
#include "qt_platform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include "centring.h"

namespace trelvane {
namespace {

// Qt sizes a message box to its text only while showing it, so the box
// places itself once that size is known.
class CentredMessageBox final : public QMessageBox {
 public:
  explicit CentredMessageBox(QWidget* form) : QMessageBox(form), form_(form) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    // Null when no form was given or it was destroyed meanwhile; the box then stays where Qt put
    // it.
    if (form_.isNull()) return;
    const QWidget* window = form_->window();
    const WindowPosition position =
        CentredOverForm(window->x(), window->y(), window->width(), window->height(), width(), height());
    move(position.left, position.top);
  }

 private:
  QPointer<QWidget> form_;
};

QMessageBox::Icon IconFor(MessageType type) {
  switch (type) {
    case MessageType::kWarning:
      return QMessageBox::Warning;
    case MessageType::kError:
      return QMessageBox::Critical;
    case MessageType::kInformation:
      return QMessageBox::Information;
    case MessageType::kConfirmation:
      return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

std::optional<QString> NativePath(const QString& chosen) {
  if (chosen.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(chosen);
}

}  // namespace

QString WithQtLineBreaks(QString text) {
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // The pairs are gone by now, so "a\r\nb\rc" ends as "a\nb\nc"; replacing lone returns first
  // would turn each pair into two breaks.
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

QString QtNameFilters(const QString& filter, PathStyle style) {
  static const QRegularExpression trailing_masks(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Description and masks are taken as a pair, and masks the description already ends with are
  // dropped so that they don't show twice: "Text (*.txt)|*.txt;*.log" becomes "Text (*.txt
  // *.log)". An unpaired last part is ignored, so an empty filter gives an empty result.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    description.remove(trailing_masks);
    QStringList masks = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& mask : masks) {
      mask = mask.trimmed();
      if (style == PathStyle::kPosix && mask == QLatin1String("*.*")) mask = QStringLiteral("*");
    }
    filters << description + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return filters.join(QStringLiteral(";;"));
}

int QtPlatform::ShowMessage(const QString& text, MessageType type, QMessageBox::StandardButtons buttons,
                            QWidget* form) {
  CentredMessageBox box(form);
  box.setIcon(IconFor(type));
  box.setWindowTitle(MessageCaption(type));
  // Paths may hold '<' and '&'; never let them turn into markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(WithQtLineBreaks(text));
  box.setStandardButtons(buttons);
  // QMessageBox resets the window flags when its modality is set, so the
  // stay-on-top hint comes after.
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  return box.exec();
}

std::optional<QString> QtPlatform::ChooseFileToOpen(QWidget* parent, const QString& filter) {
  return NativePath(QFileDialog::getOpenFileName(parent, QString(), QString(), QtNameFilters(filter)));
}

std::optional<QString> QtPlatform::ChooseFileToSave(QWidget* parent, const QString& filter) {
  return NativePath(QFileDialog::getSaveFileName(parent, QString(), QString(), QtNameFilters(filter)));
}

QString QtPlatform::ChooseDirectory(QWidget* parent, const QString& title, const QString& initial_directory) {
  return NativePath(QFileDialog::getExistingDirectory(parent, title, initial_directory)).value_or(QString());
}

bool QtPlatform::OpenDocument(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool QtPlatform::OpenWebAddress(const QString& address) {
  // Strict parsing makes a malformed address an invalid URL instead of letting Qt correct it.
  return QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

// The window's handlers can run inside this call, so a caller must expect its state to have
// changed on return.
void QtPlatform::ProcessPendingEvents() { QCoreApplication::processEvents(); }

}  // namespace trelvane
