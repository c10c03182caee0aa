// Renders each tab of the real window, as it looks right after start-up
// with no settings file, into <folder>/single.png, batch.png and about.png,
// and then the "Single file" tab after converting a Windows-1257 text into
// converted.png. The locale chooses the language as in the program; a
// second argument sets the font's point size.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdint>
#include <cstdio>

#include "Trelvane_unit.h"
#include "scripted_platform.h"
#include "translations.h"
#include "trelvane/charsets.h"

namespace {

// Windows-1257 bytes of a text made of ASCII and the 18 letters.
QByteArray Windows1257(const QByteArray& utf8) {
  QByteArray out;
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    if (lead < 0x80 || i + 1 == utf8.size()) {
      out.append(static_cast<char>(lead));
      continue;
    }
    const int column = trelvane::LetterColumnOfUtf8Pair(lead, static_cast<std::uint8_t>(utf8[++i]));
    out.append(static_cast<char>(column < 0 ? '?' : trelvane::LetterCode(trelvane::kWindows1257, column)));
  }
  return out;
}

void Settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QThread::msleep(10);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: trelvane_screenshot <folder> [font point size]\n");
    return 2;
  }
  if (argc == 3) {
    QFont font = QApplication::font();
    font.setPointSizeF(QString::fromLocal8Bit(argv[2]).toDouble());
    QApplication::setFont(font);
  }
  if (trelvane::SystemAsksForLithuanian() && !trelvane::InstallLithuanian()) return 1;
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
    Settle();
    const QString file = folder + QLatin1Char('/') + QLatin1String(names[page]) + QStringLiteral(".png");
    if (!window.grab().save(file)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
      return 1;
    }
  }

  const QString sample = settings.path() + QStringLiteral("/pasakojimas.txt");
  QFile file(sample);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(Windows1257("Ąžuolas prie upės augo šimtą metų.\r\n"
                             "Čia vaikai žaidė, o senoliai sėdėdavo ūksmėje.\r\n"
                             "Įlankoje plaukiojo gulbės; ežeras ramus, vanduo skaidrus.\r\n")) < 0)
    return 1;
  file.close();
  pages->setCurrentIndex(0);
  platform.open_file_answers.push_back(sample);
  window.findChild<QPushButton*>(QStringLiteral("OpenInputFileButton"))->click();
  window.findChild<QPushButton*>(QStringLiteral("ConvertSingleFileButton"))->click();
  Settle();
  const QString converted = folder + QStringLiteral("/converted.png");
  if (!window.grab().save(converted)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(converted));
    return 1;
  }
  return 0;
}
