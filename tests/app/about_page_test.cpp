// The About tab's lines: where each fact of the build lands and how it is
// written, and that the list of charsets names every charset the program
// converts.
#include "about_page.h"

#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include "qt_printing.h"
#include "trelvane/charsets.h"

namespace trelvane {
namespace {

// Day, hour and minute have one digit each, so the expected texts show the zero padding: 5 is
// written "05" and 9 "09". qt_version stays empty, so the build line ends with the time.
AboutFacts Facts() {
  AboutFacts facts;
  facts.version = QStringLiteral("2.0.1");
  facts.build_system = QStringLiteral("Windows");
  facts.build_bits = 64;
  facts.build_year = 2025;
  facts.build_month = 11;
  facts.build_day = 5;
  facts.build_hour = 9;
  facts.build_minute = 5;
  facts.maker_url = QStringLiteral("https://maker.example.com/");
  facts.online_url = QStringLiteral("https://maker.example.com/online.html");
  facts.ini_file_name = QStringLiteral("C:\\Users\\a\\AppData\\Local\\Mirolta\\Trelvane\\Trelvane.ini");
  return facts;
}

TEST(AboutPage, EachFactOnItsLine) {
  const QStringList lines = AboutLines(Facts());
  ASSERT_EQ(lines.size(), 25);
  const struct {
    int line;
    QString text;
  } cases[] = {
      {0, QStringLiteral("Trelvane v. 2.0.1")},
      {3, QStringLiteral("https://maker.example.com/")},
      {19, QStringLiteral("https://maker.example.com/online.html")},
      {21, QStringLiteral("Trelvane compiled for Windows 64-bit, compilation date: 2025/11/05, time: 09:05")},
      {24, QStringLiteral("C:\\Users\\a\\AppData\\Local\\Mirolta\\Trelvane\\Trelvane.ini")},
  };
  for (const auto& c : cases) EXPECT_EQ(lines[c.line], c.text) << "line " << c.line;
  // None of the facts holds a percent sign, so one in a line would be a placeholder such as "%1"
  // that no fact replaced.
  for (const QString& line : lines) EXPECT_FALSE(line.contains(QLatin1Char('%'))) << line.toStdString();
}

TEST(AboutPage, TheQtVersionFollowsTheBuildLineUntranslated) {
  AboutFacts facts = Facts();
  facts.qt_version = QStringLiteral("6.4.2");
  // The same build line as in the test above, with ", Qt 6.4.2" added at its end; an empty
  // qt_version leaves that part out.
  EXPECT_EQ(AboutLines(facts)[21],
            QStringLiteral(
                "Trelvane compiled for Windows 64-bit, compilation date: 2025/11/05, time: 09:05, Qt 6.4.2"));
}

TEST(AboutPage, VersionAndTimeEdges) {
  const struct {
    int hour;
    int minute;
    const char* time;
  } times[] = {{0, 0, "00:00"}, {9, 5, "09:05"}, {20, 0, "20:00"}, {23, 59, "23:59"}};
  // The comparison with the line's end works because Facts() sets no Qt version, which would
  // follow the time.
  for (const auto& t : times) {
    AboutFacts facts = Facts();
    facts.build_hour = t.hour;
    facts.build_minute = t.minute;
    EXPECT_TRUE(AboutLines(facts)[21].endsWith(QStringLiteral(", time: ") + QLatin1String(t.time)))
        << AboutLines(facts)[21].toStdString();
  }
  AboutFacts facts = Facts();
  facts.version.clear();
  EXPECT_EQ(AboutLines(facts)[0], QStringLiteral("Trelvane v. "));
}

// One bullet per charset, each naming it as the catalogue does: a bullet
// "• Latin-4/ISO-8859-4/Latin-6/ISO-8859-10;" names ISO-8859-4, and
// "• 770 (IBM Baltic);" names 770.
TEST(AboutPage, TheListNamesEveryCharsetOnce) {
  QStringList bullets;
  for (const QString& line : AboutLines(Facts())) {
    if (!line.startsWith(QStringLiteral("\u2022 "))) continue;
    QString names = line.mid(2);
    names.chop(1);  // ';' or '.'
    // With the end mark already gone, "770 (IBM Baltic)" becomes "770".
    names.remove(QRegularExpression(QStringLiteral(" \\([^)]*\\)")));
    // The slashes at both ends let a search for "/name/" match whole names only: the bare text
    // "ISO-8859-1" would also be found inside "ISO-8859-10".
    bullets << QLatin1Char('/') + names + QLatin1Char('/');
  }
  ASSERT_EQ(bullets.size(), kCharsetCount);
  for (CharsetIndex charset = 0; charset < kCharsetCount; ++charset) {
    // The short name is passed with its length, since a string view need not end in a zero byte.
    const QString name = QString::fromUtf8(CharsetShortName(charset).data(),
                                           static_cast<qsizetype>(CharsetShortName(charset).size()));
    // Counts bullets, so a charset missing from the list gives 0 and one named by two bullets
    // gives 2; both fail.
    int naming = 0;
    for (const QString& names : bullets)
      if (names.contains(QLatin1Char('/') + name + QLatin1Char('/'))) ++naming;
    EXPECT_EQ(naming, 1) << name.toStdString();
  }
}

// What this build says of itself: its version, a date and a time that can
// be, and its two web addresses.
TEST(AboutPage, ThisBuildsFacts) {
  const AboutFacts facts = ThisBuildAboutFacts(QStringLiteral("Trelvane.ini"));
  EXPECT_EQ(facts.version, QStringLiteral(TRELVANE_VERSION));
  // The date and time change with every build, so only their ranges can be tested.
  EXPECT_GE(facts.build_year, 2000);
  EXPECT_GE(facts.build_month, 1);
  EXPECT_LE(facts.build_month, 12);
  EXPECT_GE(facts.build_day, 1);
  EXPECT_LE(facts.build_day, 31);
  EXPECT_GE(facts.build_hour, 0);
  EXPECT_LE(facts.build_hour, 23);
  EXPECT_GE(facts.build_minute, 0);
  EXPECT_LE(facts.build_minute, 59);
  EXPECT_FALSE(facts.build_system.isEmpty());
  // The pointer size tells the bits of this very build: 8 bytes make 64.
  EXPECT_EQ(facts.build_bits, static_cast<int>(sizeof(void*) * 8));
  // The Qt compiled against: on Windows the one shipped beside the program.
  EXPECT_EQ(facts.qt_version, QStringLiteral(QT_VERSION_STR));
  for (const QString& address : {facts.maker_url, facts.online_url}) {
    // Strict mode rejects a malformed address that the tolerant default would repair. The scheme
    // test takes both http and https.
    const QUrl url(address, QUrl::StrictMode);
    EXPECT_TRUE(url.isValid() && url.scheme().startsWith(QStringLiteral("http")) && !url.host().isEmpty())
        << address.toStdString();
  }
  EXPECT_EQ(facts.ini_file_name, QStringLiteral("Trelvane.ini"));
}

}  // namespace
}  // namespace trelvane
