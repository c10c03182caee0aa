// Renders each tab of the real window, as it looks right after start-up
// with no settings file, into <folder>/single.png, batch.png and about.png.
#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

#include "Trelvane_unit.h"
#include "scripted_platform.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: trelvane_screenshot <folder>\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QTemporaryDir settings;
  if (!settings.isValid()) return 1;

  trelvane::ScriptedPlatform platform;
  trelvane::TTrelvaneForm window(platform, {settings.path() + QStringLiteral("/bin"), settings.path()});
  window.show();
  auto* pages = window.findChild<QTabWidget*>(QStringLiteral("TrelvanePageControl"));
  const char* const names[] = {"single", "batch", "about"};
  for (int page = 0; page < 3; ++page) {
    pages->setCurrentIndex(page);
    for (int i = 0; i < 20; ++i) {
      QApplication::processEvents();
      QThread::msleep(10);
    }
    const QString file = folder + QLatin1Char('/') + QLatin1String(names[page]) + QStringLiteral(".png");
    if (!window.grab().save(file)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
