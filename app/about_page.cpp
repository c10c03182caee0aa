/*
 * Collects what was fixed at build time and lays out the text of a page from it.
 * ThisBuildAboutFacts gathers the values, and AboutLines formats whatever facts it is given
 * without looking at the build itself.
 */
#include "about_page.h"

#include <QCoreApplication>
#include <QDir>

#include "trelvane_build_info.h"
#include "trelvane_build_time.h"

namespace trelvane {
namespace {

// The precision sets a minimum number of digits: 7 gives "07", 12 stays "12".
QString TwoDigits(int value) { return QString::asprintf("%.*d", 2, value); }

// The lines made of words are translated; names, addresses and the charset
// list stay as they are.
QString Tr(const char* text) { return QCoreApplication::translate("AboutPage", text); }

}  // namespace

// The values are matched to the fields of AboutFacts by position. Two swapped strings would still
// compile, so keep the order of the struct.
AboutFacts ThisBuildAboutFacts(const QString& ini_file_name) {
  return {QString::fromUtf8(build::kVersion), QString::fromUtf8(build::kTarget),
          QString::fromUtf8(build::kDate),    build::kHour,
          build::kMinute,                     QString::fromUtf8(build::kMakerUrl),
          QString::fromUtf8(build::kOnlineUrl), QDir::toNativeSeparators(ini_file_name)};
}

QStringList AboutLines(const AboutFacts& facts) {
  // Each entry becomes one line, and an empty one a blank line. The two web addresses need lines
  // of their own because links are recognised by comparing whole lines.
  return {
      Tr(QT_TRANSLATE_NOOP("AboutPage", "Trelvane v. %1")).arg(facts.version),
      QString(),
      Tr(QT_TRANSLATE_NOOP("AboutPage", "“Mirolta”")),
      facts.maker_url,
      QString(),
      Tr(QT_TRANSLATE_NOOP("AboutPage", "Before UTF-8 character encoding adoption, Lithuanians had used different character encodings which "
         "were incompatible between each other.")),
      Tr(QT_TRANSLATE_NOOP("AboutPage", "“Trelvane” converts between legacy character encodings and modern UTF-8.")),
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
      Tr(QT_TRANSLATE_NOOP("AboutPage", "Online version of \"Trelvane\" (HTML5 + JavaScript) is available at the address:")),
      facts.online_url,
      QString(),
      Tr(QT_TRANSLATE_NOOP("AboutPage", "Trelvane compiled for %1, compilation date: %2, time: %3:%4"))
          .arg(facts.build_target, facts.build_date, TwoDigits(facts.build_hour), TwoDigits(facts.build_minute)),
      QString(),
      Tr(QT_TRANSLATE_NOOP("AboutPage", "INI file location:")),
      facts.ini_file_name,
  };
}

}  // namespace trelvane
