/*
 * Puts together the text of the About page in two steps joined by the AboutFacts struct. The first
 * step copies the constants of this build into the struct, and the second turns such a struct into
 * a list of lines. The second step depends only on its argument and the installed translation, so
 * it works for the facts of any build.
 */
#include "about_page.h"

#include <QCoreApplication>
#include <QDir>

#include "trelvane_build_info.h"
#include "trelvane_build_time.h"

namespace trelvane {
namespace {

// The precision, taken from `count`, is a minimum number of digits: Digits(7, 2) gives "07", while
// Digits(123, 2) stays "123".
QString Digits(int value, int count) { return QString::asprintf("%.*d", count, value); }

// The lines made of words are translated; names, addresses and the charset
// list stay as they are.
QString Tr(const char* text) { return QCoreApplication::translate("AboutPage", text); }

// Each language writes a date its own way: English year/month/day,
// Lithuanian year-month-day.
QString BuildDate(const AboutFacts& facts) {
  // The pattern itself is what gets translated, and "year/month/day" tells the translator what %1,
  // %2 and %3 stand for. Year 2024, month 3, day 9 gives "2024/03/09" untranslated.
  return QCoreApplication::translate("AboutPage", "%1/%2/%3", "year/month/day")
      .arg(Digits(facts.build_year, 4), Digits(facts.build_month, 2), Digits(facts.build_day, 2));
}

}  // namespace

AboutFacts ThisBuildAboutFacts(const QString& ini_file_name) {
  AboutFacts facts;
  facts.version = QString::fromUtf8(build::kVersion);
  facts.build_system = QString::fromUtf8(build::kSystem);
  facts.build_bits = build::kBits;
  facts.build_year = build::kYear;
  facts.build_month = build::kMonth;
  facts.build_day = build::kDay;
  facts.build_hour = build::kHour;
  facts.build_minute = build::kMinute;
  facts.maker_url = QString::fromUtf8(build::kMakerUrl);
  facts.online_url = QString::fromUtf8(build::kOnlineUrl);
  // Qt uses forward slashes internally; on Windows this turns them into backslashes, elsewhere the
  // path stays as it is.
  facts.ini_file_name = QDir::toNativeSeparators(ini_file_name);
  facts.qt_version = QStringLiteral(QT_VERSION_STR);
  return facts;
}

// QT_TRANSLATE_NOOP leaves the literal unchanged and only marks it for Qt's extraction tool, which
// could not find it behind Tr's pointer parameter. The lookup happens at each call, so the lines
// follow the translation installed then. The number of lines is fixed: an empty address leaves an
// empty line, and an empty Qt version merely drops the ending of the compilation line.
QStringList AboutLines(const AboutFacts& facts) {
  return {
      Tr(QT_TRANSLATE_NOOP("AboutPage", "Trelvane v. %1")).arg(facts.version),
      QString(),
      Tr(QT_TRANSLATE_NOOP("AboutPage", "“Mirolta”")),
      facts.maker_url,
      QString(),
      Tr(QT_TRANSLATE_NOOP("AboutPage",
                           "Before UTF-8 character encoding adoption, Lithuanians had used different "
                           "character encodings which "
                           "were incompatible between each other.")),
      Tr(QT_TRANSLATE_NOOP("AboutPage",
                           "“Trelvane” converts between legacy character encodings and modern UTF-8.")),
      QString(),
      Tr(QT_TRANSLATE_NOOP("AboutPage", "“Trelvane” converts between:")),
      QStringLiteral("\u2022 ASCII;"),
      QStringLiteral("\u2022 772/774/775;"),
      QStringLiteral("\u2022 770 (IBM Baltic);"),
      QStringLiteral("\u2022 771/773/KBL;"),
      QStringLiteral("\u2022 Windows-1257/Baltic-RIM/Latin-7/ISO-8859-13;"),
      QStringLiteral("\u2022 Latin-4/ISO-8859-4/Latin-6/ISO-8859-10;"),
      QStringLiteral("\u2022 UTF-8;"),
      QStringLiteral("\u2022 UTF-8 BOM."),
      QString(),
      Tr(QT_TRANSLATE_NOOP(
          "AboutPage", "Online version of \"Trelvane\" (HTML5 + JavaScript) is available at the address:")),
      facts.online_url,
      QString(),
      Tr(QT_TRANSLATE_NOOP("AboutPage", "Trelvane compiled for %1 %2-bit, compilation date: %3, time: %4:%5"))
              .arg(facts.build_system, QString::number(facts.build_bits), BuildDate(facts),
                   Digits(facts.build_hour, 2), Digits(facts.build_minute, 2)) +
          // A name, the same in every language.
          (facts.qt_version.isEmpty() ? QString() : QStringLiteral(", Qt ") + facts.qt_version),
      QString(),
      Tr(QT_TRANSLATE_NOOP("AboutPage", "INI file location:")),
      facts.ini_file_name,
  };
}

}  // namespace trelvane
