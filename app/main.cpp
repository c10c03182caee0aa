// Trelvane: the desktop window.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>

#include "Trelvane_unit.h"
#include "qt_platform.h"
#include "translations.h"

int main(int argc, char* argv[]) {
  // Scale by the screen's exact pixel density from the layout's sizes at
  // 96 dpi; Qt 6 always scales, this keeps fractional factors.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trelvane"));
  QApplication::setApplicationVersion(QStringLiteral(TRELVANE_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("com.example.mirolta.trelvane"));
  if (trelvane::SystemAsksForLithuanian()) trelvane::InstallLithuanian();

  // One optional file, as a file manager's "Open with" passes it.
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Converts Lithuanian text files between legacy 8-bit charsets and UTF-8."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("Input file, taken as \"Open input file\" takes it."),
                               QStringLiteral("[FILE]"));
  parser.process(application);
  if (parser.positionalArguments().size() > 1) {
    std::fputs("trelvane: one FILE at most\n", stderr);
    return 2;
  }

  QIcon icon;
  for (int size : {16, 32, 48, 256})
    icon.addFile(QStringLiteral(":/icons/trelvane-%1.png").arg(size), QSize(size, size));
  QApplication::setWindowIcon(icon);

  trelvane::QtPlatform platform;
  trelvane::TTrelvaneForm TrelvaneForm(platform, trelvane::DefaultSettingsLocation());
  if (!parser.positionalArguments().isEmpty()) {
    // The full path, as the file dialog gives it, so that the proposed
    // output name is one too.
    TrelvaneForm.OpenInputFile(
        QDir::toNativeSeparators(QFileInfo(parser.positionalArguments().front()).absoluteFilePath()));
  }
  TrelvaneForm.show();
  return QApplication::exec();
}
