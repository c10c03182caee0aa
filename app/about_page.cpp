#include "about_page.h"

#include <QDir>

#include "trelvane_build_info.h"

namespace trelvane {
namespace {

QString TwoDigits(int value) { return QString::asprintf("%.*d", 2, value); }

}  // namespace

AboutFacts ThisBuildAboutFacts(const QString& ini_file_name) {
  return {QString::fromUtf8(build::kVersion), QString::fromUtf8(build::kTarget),
          QString::fromUtf8(build::kDate),    build::kHour,
          build::kMinute,                     QString::fromUtf8(build::kMakerUrl),
          QString::fromUtf8(build::kOnlineUrl), QDir::toNativeSeparators(ini_file_name)};
}

QStringList AboutLines(const AboutFacts& facts) {
  return {
      QStringLiteral("Trelvane v. ") + facts.version,
      QString(),
      QStringLiteral("\u201CMirolta\u201D"),
      facts.maker_url,
      QString(),
      QStringLiteral("Before UTF-8 character encoding adoption, Lithuanians had used different character "
                     "encodings which were incompatible between each other."),
      QStringLiteral("\u201CTrelvane\u201D converts between legacy character encodings and modern UTF-8."),
      QString(),
      QStringLiteral("\u201CTrelvane\u201D converts between:"),
      QStringLiteral("\u2022 ASCII;"),
      QStringLiteral("\u2022 772/774/775;"),
      QStringLiteral("\u2022 770 (IBM Baltic);"),
      QStringLiteral("\u2022 771/773/KBL;"),
      QStringLiteral("\u2022 Windows-1257/Baltic-RIM/Latin-7/ISO-8859-13;"),
      QStringLiteral("\u2022 Latin-4/ISO-8859-4/Latin-6/ISO-8859-10;"),
      QStringLiteral("\u2022 UTF-8;"),
      QStringLiteral("\u2022 UTF-8 BOM."),
      QString(),
      QStringLiteral("Online version of \"Trelvane\" (HTML5 + JavaScript) is available at the address:"),
      facts.online_url,
      QString(),
      QStringLiteral("Trelvane compiled for ") + facts.build_target + QStringLiteral(", compilation date: ") +
          facts.build_date + QStringLiteral(", time: ") + TwoDigits(facts.build_hour) + QLatin1Char(':') +
          TwoDigits(facts.build_minute),
      QString(),
      QStringLiteral("INI file location:"),
      facts.ini_file_name,
  };
}

}  // namespace trelvane
