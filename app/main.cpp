// Trelvane: the desktop window.
#include <QApplication>
#include <QIcon>

#include "Trelvane_unit.h"
#include "qt_platform.h"
#include "translations.h"

int main(int argc, char* argv[]) {
  // Scale by the screen's exact pixel density, as the window was designed
  // at 96 dpi; Qt 6 always scales, this keeps fractional factors.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trelvane"));
  QApplication::setApplicationVersion(QStringLiteral(TRELVANE_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("trelvane"));
  if (trelvane::SystemAsksForLithuanian()) trelvane::InstallLithuanian();

  QIcon icon;
  for (int size : {16, 32, 48, 256})
    icon.addFile(QStringLiteral(":/icons/trelvane-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);

  trelvane::QtPlatform platform;
  trelvane::TTrelvaneForm TrelvaneForm(platform, trelvane::DefaultSettingsLocation());
  TrelvaneForm.show();
  return QApplication::exec();
}
