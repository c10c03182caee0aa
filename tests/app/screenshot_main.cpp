// Renders each tab of the real window, as it looks right after start-up
// with no settings file, into <folder>/single.png, batch.png and about.png;
// then the "Single file" tab after converting a Windows-1257 text into
// converted.png, after converting a UTF-8 text with characters that no
// letter rule covers (quotes, euro, é) into Windows-1257 into lossy.png,
// and the "Batch convert" tab after converting a folder with such a file
// into batch-lossy.png. The locale chooses the language as in the program; a
// second argument sets the font's point size.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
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

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Grabs the window, settled, into <folder>/<name>.png.
bool Save(QWidget& window, const QString& folder, const char* name) {
  Settle();
  const QString file = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
  if (window.grab().save(file)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
  return false;
}

// A price list in UTF-8: the letters convert, the typographic quotes, the
// euro signs and the é have no place by the letter rules.
const QByteArray kPriceList =
    "\xE2\x80\x9E\xC4\x84\xC5\xBEuolyno\xE2\x80\x9C kavin\xC4\x97: juoda kava \xE2\x80\x93 3,50 "
    "\xE2\x82\xAC,\r\n"
    "caf\xC3\xA9 au lait \xE2\x80\x93 4,20 \xE2\x82\xAC.\r\n";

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
    if (!Save(window, folder, names[page])) return 1;
  }

  const QString sample = settings.path() + QStringLiteral("/pasakojimas.txt");
  if (!WriteFile(sample, Windows1257("Ąžuolas prie upės augo šimtą metų.\r\n"
                                     "Čia vaikai žaidė, o senoliai sėdėdavo ūksmėje.\r\n"
                                     "Įlankoje plaukiojo gulbės; ežeras ramus, vanduo skaidrus.\r\n")))
    return 1;
  pages->setCurrentIndex(0);
  auto* convert = window.findChild<QPushButton*>(QStringLiteral("ConvertSingleFileButton"));
  auto* open_input = window.findChild<QPushButton*>(QStringLiteral("OpenInputFileButton"));
  platform.open_file_answers.push_back(sample);
  open_input->click();
  convert->click();
  if (!Save(window, folder, "converted")) return 1;

  // A UTF-8 price list, detected carefully (the last entry of the list),
  // into Windows-1257: the report counts what is lost.
  const QString prices = settings.path() + QStringLiteral("/kainos.txt");
  if (!WriteFile(prices, kPriceList)) return 1;
  auto* input_charsets = window.findChild<QComboBox*>(QStringLiteral("InputFileFormatComboBox"));
  input_charsets->setCurrentIndex(input_charsets->count() - 1);
  window.findChild<QComboBox*>(QStringLiteral("OutputFileFormatComboBox"))
      ->setCurrentIndex(trelvane::kWindows1257);
  platform.open_file_answers.push_back(prices);
  open_input->click();
  convert->click();
  if (!Save(window, folder, "lossy")) return 1;

  // A folder of two UTF-8 files, one of them the price list, into
  // Windows-1257.
  const QString in = settings.path() + QStringLiteral("/laiskai");
  const QString out = settings.path() + QStringLiteral("/laiskai_1257");
  if (!QDir().mkpath(in) || !QDir().mkpath(out) ||
      !WriteFile(in + QStringLiteral("/pasakojimas.txt"), QByteArray("Ąžuolas prie upės.\r\n")) ||
      !WriteFile(in + QStringLiteral("/kainos.txt"), kPriceList))
    return 1;
  pages->setCurrentIndex(1);
  window.findChild<QLineEdit*>(QStringLiteral("InputDirectoryNameEdit"))->setText(in + QLatin1Char('/'));
  window.findChild<QLineEdit*>(QStringLiteral("OutputDirectoryNameEdit"))->setText(out + QLatin1Char('/'));
  window.findChild<QPushButton*>(QStringLiteral("StartBatchConversionButton"))->click();
  if (!Save(window, folder, "batch-lossy")) return 1;
  return 0;
}
