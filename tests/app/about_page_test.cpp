#include "about_page.h"

#include <gtest/gtest.h>

#include "qt_printing.h"

namespace trelvane {
namespace {

AboutFacts Facts() {
  AboutFacts facts;
  facts.version = QStringLiteral("2.0.1");
  facts.build_target = QStringLiteral("Windows 64-bit");
  facts.build_date = QStringLiteral("2025/11/15");
  facts.build_hour = 9;
  facts.build_minute = 5;
  facts.maker_url = QStringLiteral("https://maker.example.com/");
  facts.online_url = QStringLiteral("https://maker.example.com/online.html");
  facts.ini_file_name = QStringLiteral("C:\\Users\\a\\AppData\\Local\\Mirolta\\Trelvane\\Trelvane.ini");
  return facts;
}

TEST(AboutPage, TheTwentyFiveLines) {
  const QStringList lines = AboutLines(Facts());
  const QStringList expected = {
      QStringLiteral("Trelvane v. 2.0.1"),
      QString(),
      QStringLiteral("\u201CMirolta\u201D"),
      QStringLiteral("https://maker.example.com/"),
      QString(),
      QStringLiteral("Before UTF-8 character encoding adoption, Lithuanians had used different character encodings "
                     "which were incompatible between each other."),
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
      QStringLiteral("https://maker.example.com/online.html"),
      QString(),
      QStringLiteral("Trelvane compiled for Windows 64-bit, compilation date: 2025/11/15, time: 09:05"),
      QString(),
      QStringLiteral("INI file location:"),
      QStringLiteral("C:\\Users\\a\\AppData\\Local\\Mirolta\\Trelvane\\Trelvane.ini"),
  };
  EXPECT_EQ(lines, expected);
}

TEST(AboutPage, VersionAndTimeEdges) {
  AboutFacts facts = Facts();
  facts.version.clear();
  facts.build_hour = 20;
  facts.build_minute = 0;
  const QStringList lines = AboutLines(facts);
  EXPECT_EQ(lines[0], QStringLiteral("Trelvane v. "));
  EXPECT_TRUE(lines[21].endsWith(QStringLiteral(", time: 20:00")));
}

}  // namespace
}  // namespace trelvane
