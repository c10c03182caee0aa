// What the window does Windows' own way: where the settings file lives,
// paths shown with backslashes, and Lithuanian file and folder names through
// the wide-character calls.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "memo.h"
#include "settings.h"
#include "window_test_support.h"

namespace trelvane {
namespace {

using WindowsTest = WindowTest;

constexpr int kSettingsPathLine = 24;  // of the About memo

QString LocalAppData() { return QDir::fromNativeSeparators(qEnvironmentVariable("LOCALAPPDATA")); }

TEST_F(WindowsTest, SettingsPlacesAreTheProgramsFolderAndLocalAppData) {
  const SettingsLocation location = DefaultSettingsLocation();
  EXPECT_EQ(location.executable_directory, QCoreApplication::applicationDirPath());
  ASSERT_FALSE(LocalAppData().isEmpty());
  // Local, not Roaming: the settings belong to this computer.
  EXPECT_EQ(QDir(location.user_data_directory).canonicalPath(), QDir(LocalAppData()).canonicalPath());
}

// Removes a file when the test ends, however it ends.
struct RemoveAtEnd {
  QString path;
  ~RemoveAtEnd() { QFile::remove(path); }
};

TEST_F(WindowsTest, ATrelvaneIniBesideTheProgramIsTheOneUsed) {
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/Trelvane.ini");
  ASSERT_FALSE(QFileInfo::exists(beside)) << "left over from elsewhere: " << beside.toStdString();
  const RemoveAtEnd cleanup{beside};
  WriteFile(beside, "[Trelvane]\r\noutput_charset_select=7\r\n");

  TTrelvaneForm window(platform_, DefaultSettingsLocation());
  EXPECT_EQ(window.State().IniFileName, beside);
  EXPECT_EQ(window.State().Settings.OutputCharset, kUtf8);
  EXPECT_EQ(MemoLines(Find<QPlainTextEdit>(window, "AboutMemo")).value(kSettingsPathLine),
            QDir::toNativeSeparators(beside));
  Find<QCheckBox>(window, "IncludeSubdirectoriesCheckBox").setChecked(true);
  window.close();
  EXPECT_EQ(ReadFile(beside),
            QByteArray("[Trelvane]\r\noutput_charset_select=7\r\ninclude_subdirectories=1\r\n"));
}

// Only in a Windows profile made for the test run (the cross build's own
// Wine prefix says so): this one writes to the user's real folder.
TEST_F(WindowsTest, WithoutOneTheSettingsGoToLocalAppData) {
  if (qEnvironmentVariable("TRELVANE_THROWAWAY_PROFILE") != QStringLiteral("1"))
    GTEST_SKIP()
        << "writes to %LOCALAPPDATA%; run only in a throwaway profile (TRELVANE_THROWAWAY_PROFILE=1)";
  ASSERT_FALSE(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/Trelvane.ini")));
  const QString expected = LocalAppData() + QStringLiteral("/Mirolta/Trelvane/Trelvane.ini");
  const RemoveAtEnd cleanup{expected};
  QFile::remove(expected);

  TTrelvaneForm window(platform_, DefaultSettingsLocation());
  EXPECT_EQ(QDir::fromNativeSeparators(window.State().IniFileName), expected);
  const QString shown = MemoLines(Find<QPlainTextEdit>(window, "AboutMemo")).value(kSettingsPathLine);
  EXPECT_EQ(shown, QDir::toNativeSeparators(expected));
  EXPECT_TRUE(shown.endsWith(QStringLiteral("\\Mirolta\\Trelvane\\Trelvane.ini"))) << shown.toStdString();
  Find<QComboBox>(window, "OutputFileFormatComboBox").setCurrentIndex(kUtf8);
  window.close();
  EXPECT_EQ(LoadSettings(expected).OutputCharset, kUtf8);
}

// qt.conf beside the program points Qt at the program's own folder, where
// the installer and the zip put Qt's plugins and qt_lt.qm (the tests' folder
// is laid out the same way).
TEST_F(WindowsTest, QtLooksBesideTheProgramForItsPluginsAndTexts) {
  const QDir program(QCoreApplication::applicationDirPath());
  EXPECT_EQ(QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath)), program);
  EXPECT_TRUE(
      QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qt_lt.qm")));
  EXPECT_TRUE(QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                QStringLiteral("/platforms/qwindows.dll")));
}

TEST_F(WindowsTest, PathsAreShownWithBackslashes) {
  const QString folder = root_.path() + QStringLiteral("/\u0160iauli\u0173 aplankas");  // "Šiaulių aplankas"
  WriteFile(folder + QStringLiteral("/letter.txt"), "x");
  auto window = OpenWindow();
  auto& input = Find<QLineEdit>(*window, "InputFileNameEdit");
  auto& output = Find<QLineEdit>(*window, "OutputFileNameEdit");

  // Qt's own paths use '/': a dropped file's, a picked folder's.
  ASSERT_TRUE(
      DragAndDrop(*window, {QUrl::fromLocalFile(folder + QStringLiteral("/letter.txt"))}, Qt::CopyAction)
          .accepted);
  const QString native_folder = QDir::toNativeSeparators(folder);
  ASSERT_TRUE(native_folder.contains(QLatin1Char('\\')));
  EXPECT_EQ(input.text(), native_folder + QStringLiteral("\\letter.txt"));
  EXPECT_EQ(output.text(), native_folder + QStringLiteral("\\letter_out.txt"));

  EXPECT_EQ(MemoLines(Find<QPlainTextEdit>(*window, "AboutMemo")).value(kSettingsPathLine),
            QDir::toNativeSeparators(UserIni()));
  EXPECT_FALSE(MemoLines(Find<QPlainTextEdit>(*window, "AboutMemo"))
                   .value(kSettingsPathLine)
                   .contains(QLatin1Char('/')));
}

TEST_F(WindowsTest, LithuanianNamesConvertThroughTheWindow) {
  // "Šiaulių laiškai" and "Žemaitė – ąčęėįšųūž.txt"
  const QString folder = root_.path() + QStringLiteral("/\u0160iauli\u0173 lai\u0161kai");
  const QString input =
      folder +
      QStringLiteral("/\u017Demait\u0117 \u2013 \u0105\u010D\u0119\u0117\u012F\u0161\u0173\u016B\u017E.txt");
  // "Šiaulių ąžuolas" in Windows-1257
  WriteFile(input, "\xD0iauli\xF8 \xE0\xFEuolas\r\n");
  auto window = OpenWindow();
  window->show();
  QCoreApplication::processEvents();

  Find<QLineEdit>(*window, "InputFileNameEdit").setText(QDir::toNativeSeparators(input));
  const QString output = QDir::toNativeSeparators(folder + QStringLiteral("/\u0161\u012F kart\u0105.txt"));
  Find<QLineEdit>(*window, "OutputFileNameEdit").setText(output);
  Find<QComboBox>(*window, "InputFileFormatComboBox").setCurrentIndex(kWindows1257 + 1);
  Find<QComboBox>(*window, "OutputFileFormatComboBox").setCurrentIndex(kUtf8);
  Find<QCheckBox>(*window, "OpenOutputFileCheckBox").setChecked(true);
  Find<QPushButton>(*window, "ConvertSingleFileButton").click();

  EXPECT_EQ(ReadFile(output), QByteArray("\xC5\xA0iauli\xC5\xB3 \xC4\x85\xC5\xBEuolas\r\n"));
  ASSERT_EQ(platform_.opened_documents.size(), 1u);
  EXPECT_EQ(platform_.opened_documents.front(), output);
}

}  // namespace
}  // namespace trelvane
