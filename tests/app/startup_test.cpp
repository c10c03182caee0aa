// Start-up of the window (FormCreate), its small change handlers and the
// naming list, driven as a user would.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

#include <algorithm>

#include "about_page.h"
#include "memo.h"
#include "window_test_support.h"

namespace trelvane {
namespace {

using StartupTest = WindowTest;

// Neither settings folder holds a file here, so what the window shows comes from its built-in
// defaults. The test checks the controls first, then the state behind them, and last that closing
// an unchanged window leaves no file.
TEST_F(StartupTest, WithoutSettingsFileOpensOnDefaults) {
  auto window = OpenWindow();
  QWidget& w = *window;

  EXPECT_EQ(Find<QTabWidget>(w, "TrelvanePageControl").currentWidget(), &Find<QWidget>(w, "TabSheetSingle"));
  auto& input_list = Find<QComboBox>(w, "InputFileFormatComboBox");
  auto& output_list = Find<QComboBox>(w, "OutputFileFormatComboBox");
  auto& naming_list = Find<QComboBox>(w, "OutputFileComboBox");
  // Position 0 of the input list is autodetection, so a charset stands one position after its
  // number, and the careful autodetection comes last, at 9. The output list has no such entry:
  // there position and charset number are the same.
  EXPECT_EQ(input_list.count(), 10);
  EXPECT_EQ(input_list.currentText(), QStringLiteral("Autodetect Lithuanian charset"));
  EXPECT_EQ(input_list.itemText(9), QStringLiteral("Autodetect Lithuanian charset (careful)"));
  EXPECT_EQ(output_list.count(), 8);
  EXPECT_EQ(output_list.currentText(), QStringLiteral("UTF-8 BOM (byte order mark)"));
  EXPECT_EQ(naming_list.count(), 2);
  EXPECT_EQ(naming_list.currentText(), QStringLiteral("filename + _out + original file extention"));
  EXPECT_FALSE(Find<QCheckBox>(w, "OpenOutputFileCheckBox").isChecked());
  EXPECT_FALSE(Find<QCheckBox>(w, "IncludeSubdirectoriesCheckBox").isChecked());
  EXPECT_EQ(Find<QLineEdit>(w, "FileExtensionsEdit").text(), QStringLiteral("txt;xml;c;h"));
  for (const char* edit :
       {"InputFileNameEdit", "OutputFileNameEdit", "InputDirectoryNameEdit", "OutputDirectoryNameEdit"})
    EXPECT_TRUE(Find<QLineEdit>(w, edit).text().isEmpty()) << edit;
  // The placeholder lines of the stored layout are gone.
  EXPECT_TRUE(MemoLines(Find<QPlainTextEdit>(w, "ResultsMemo")).isEmpty());
  EXPECT_TRUE(MemoLines(Find<QPlainTextEdit>(w, "OutputMemo")).isEmpty());

  const TrelvaneFormState state = window->State();
  EXPECT_EQ(state.Settings.InputCharset, kAutodetect);
  EXPECT_EQ(state.Settings.OutputCharset, kUtf8Bom);
  EXPECT_EQ(state.Settings.AutoNamingMode, 0);
  EXPECT_EQ(state.DefaultFileExtensions, QStringLiteral("txt;xml;c;h"));
  EXPECT_FALSE(state.Settings.EFormFillerMode);

  // The per-user folder is made at start-up, the file only when needed.
  EXPECT_EQ(state.IniFileName, UserIni());
  // SetUp makes the folder above this one but not this one, so its presence shows that the window
  // made it.
  EXPECT_TRUE(QFileInfo(SettingsFolder()).isDir());
  window->close();
  // Closing runs the save. This outcome says that it ran and found nothing to write, which the
  // absence of the file alone would not prove.
  EXPECT_EQ(window->LastSettingsSave(), SaveOutcome::kNothingChanged);
  EXPECT_FALSE(QFileInfo::exists(UserIni()));
}

TEST_F(StartupTest, AboutPageHoldsTheBuildAndTheSettingsFile) {
  auto window = OpenWindow();
  const QStringList lines = MemoLines(Find<QPlainTextEdit>(*window, "AboutMemo"));
  // An ASSERT, because the lines below are read by index up to 24 and a shorter memo would be read
  // past its end.
  ASSERT_EQ(lines.size(), 25);
  EXPECT_EQ(lines[0], QStringLiteral("Trelvane v. " TRELVANE_EXPECTED_VERSION));
  // Both sides are built from the same facts, so this proves that the memo shows the whole page.
  // The checks around it pin the version, the build line and the path separately.
  EXPECT_EQ(lines, AboutLines(ThisBuildAboutFacts(UserIni())));
  EXPECT_EQ(lines[24], QDir::toNativeSeparators(UserIni()));
  // The date and time change from build to build, so the line is matched by its form. The anchors
  // refuse extra text before or after it.
  EXPECT_TRUE(lines[21].contains(QRegularExpression(
      QStringLiteral("^Trelvane compiled for \\S+ \\d+-bit, compilation date: \\d{4}/\\d\\d/\\d\\d, time: "
                     "\\d\\d:\\d\\d, Qt \\d+\\.\\d+\\.\\d+$"))))
      << lines[21].toStdString();
}

// The stored numbers 5, 2 and 1 differ from the 3, 7 and 2 that the switch leads to, so a stored
// value that got through would show.
TEST_F(StartupTest, EFormFillerSwitchOverridesTheStoredLists) {
  const QByteArray stored =
      "[Trelvane]\n"
      "eFormFiller=1\n"
      "input_charset_select=5\n"
      "output_charset_select=2\n"
      "autofilenaming_charset_select=1\n";
  // The file must be there before the window opens, since the settings are read at start-up.
  WriteFile(ExecutableIni(), stored);
  auto window = OpenWindow();
  QWidget& w = *window;

  EXPECT_EQ(window->State().IniFileName, ExecutableIni());
  EXPECT_FALSE(QFileInfo::exists(SettingsFolder())) << "a file beside the program needs no per-user folder";
  EXPECT_EQ(Find<QComboBox>(w, "InputFileFormatComboBox").currentText(),
            QStringLiteral("771 / KBL / Baltic Amadeus (Lithuanian and Russian characters) ; "
                           "773 Lithuanian (mix of 771 and 775)"));
  auto& naming_list = Find<QComboBox>(w, "OutputFileComboBox");
  // The switch adds a third entry, .ffdata at position 2, and the list starts on it.
  EXPECT_EQ(naming_list.count(), 3);
  EXPECT_EQ(naming_list.currentText(), QStringLiteral("filename + .ffdata (ABBYY eFormFiller format)"));
  EXPECT_EQ(Find<QComboBox>(w, "OutputFileFormatComboBox").currentText(), QStringLiteral("UTF-8"));
  EXPECT_EQ(window->State().Settings.OutputCharset, kUtf8);

  window->close();
  // The save takes the positions the lists show, so the stored numbers are replaced: input
  // position 4 is written as 3, output 7 as 7 and naming 2 as 2. The eFormFiller line and the
  // order of the lines stay.
  EXPECT_EQ(ReadFile(ExecutableIni()), QByteArray("[Trelvane]\n"
                                                  "eFormFiller=1\n"
                                                  "input_charset_select=3\n"
                                                  "output_charset_select=7\n"
                                                  "autofilenaming_charset_select=2\n"));
}

// Three ways to miss a list: input 20 would need position 21 of a list of ten, output -1 lies
// before the first entry, and naming holds the largest 32-bit integer.
TEST_F(StartupTest, StoredPositionsOutsideTheListsLeaveNoSelection) {
  WriteFile(UserIni(),
            "[Trelvane]\n"
            "input_charset_select=20\n"
            "output_charset_select=-1\n"
            "autofilenaming_charset_select=2147483647\n");
  auto window = OpenWindow();
  QWidget& w = *window;

  EXPECT_EQ(Find<QComboBox>(w, "InputFileFormatComboBox").currentIndex(), -1);
  EXPECT_EQ(Find<QComboBox>(w, "OutputFileFormatComboBox").currentIndex(), -1);
  EXPECT_EQ(Find<QComboBox>(w, "OutputFileComboBox").currentIndex(), -1);
  // The two charset handlers did not run during start-up; the naming
  // handler did, and recorded that nothing is selected.
  EXPECT_EQ(window->State().Settings.InputCharset, 20);
  EXPECT_EQ(window->State().Settings.OutputCharset, -1);
  EXPECT_EQ(window->State().Settings.AutoNamingMode, -1);

  // Closing saves what the lists show: nothing selected.
  window->close();
  // The input number is the position less one, so no selection, -1, is written as -2. Loaded
  // again, -2 gives position -1, which is still no selection.
  EXPECT_EQ(ReadFile(UserIni()), QByteArray("[Trelvane]\n"
                                            "input_charset_select=-2\n"
                                            "output_charset_select=-1\n"
                                            "autofilenaming_charset_select=-1\n"));
}

TEST_F(StartupTest, ChangeHandlersCopyTheControlsAndWriteNothing) {
  auto window = OpenWindow();
  QWidget& w = *window;
  auto& input_list = Find<QComboBox>(w, "InputFileFormatComboBox");
  auto& output_list = Find<QComboBox>(w, "OutputFileFormatComboBox");

  // Position 5 less one is 4, kWindows1257, and position 0 gives -1, kAutodetect. The output
  // position further down is taken as it is.
  input_list.setCurrentIndex(5);
  EXPECT_EQ(window->State().Settings.InputCharset, kWindows1257);
  input_list.setCurrentIndex(0);
  EXPECT_EQ(window->State().Settings.InputCharset, kAutodetect);
  output_list.setCurrentIndex(5);
  EXPECT_EQ(window->State().Settings.OutputCharset, kIso8859_4);
  // Both boxes start unchecked, so a single click must turn each on.
  Find<QCheckBox>(w, "OpenOutputFileCheckBox").click();
  EXPECT_TRUE(window->State().Settings.OpenAfterConversion);
  Find<QCheckBox>(w, "IncludeSubdirectoriesCheckBox").click();
  EXPECT_TRUE(window->State().Settings.IncludeSubdirectories);
  // The window is still open. The handlers change the state in memory, and the file waits for the
  // save at closing.
  EXPECT_FALSE(QFileInfo::exists(UserIni()));
}

TEST_F(StartupTest, NamingListProposesWithoutTouchingTheCharsetOutsideEFormFiller) {
  // Names as the real pickers give them: with the system's separators.
  const auto N = [](const char* path) { return QDir::toNativeSeparators(QString::fromUtf8(path)); };
  auto window = OpenWindow();
  QWidget& w = *window;
  auto& naming_list = Find<QComboBox>(w, "OutputFileComboBox");
  auto& output_name = Find<QLineEdit>(w, "OutputFileNameEdit");
  // A charset other than the default is picked first, so a naming choice that reset it would be
  // noticed.
  Find<QComboBox>(w, "OutputFileFormatComboBox").setCurrentIndex(kUtf8);

  // Typing an input name proposes nothing by itself.
  Find<QLineEdit>(w, "InputFileNameEdit").setText(N("/home/a/letter.txt"));
  EXPECT_TRUE(output_name.text().isEmpty());

  Choose(naming_list, 1);
  EXPECT_EQ(output_name.text(), N("/home/a/letter_out.txt"));
  EXPECT_EQ(window->State().Settings.AutoNamingMode, 1);
  EXPECT_EQ(window->State().Settings.OutputCharset, kUtf8);

  // A name the user typed is replaced by the next proposal.
  output_name.setText(N("/tmp/mine.txt"));
  // For a .txt input both entries propose the same name: entry 0 keeps the extension and entry 1
  // sets .txt. The name typed in between is what shows that a new proposal was made.
  Choose(naming_list, 0);
  EXPECT_EQ(output_name.text(), N("/home/a/letter_out.txt"));
  EXPECT_EQ(window->State().Settings.OutputCharset, kUtf8);

  // So is a name typed after it, when the entry already selected is chosen again.
  output_name.setText(N("/tmp/mine.txt"));
  // The selection does not move, so Qt reports no index change. The proposal has to come from the
  // activated signal that Choose sends.
  Choose(naming_list, 0);
  EXPECT_EQ(output_name.text(), N("/home/a/letter_out.txt"));
}

// With the switch on, entry 0 brings UTF-8 with BOM and entry 2 brings UTF-8. State and list are
// both checked, because the list must follow a charset set by the handler.
TEST_F(StartupTest, EFormFillerNamingModeMovesTheOutputCharset) {
  // Names as the real pickers give them: with the system's separators.
  const auto N = [](const char* path) { return QDir::toNativeSeparators(QString::fromUtf8(path)); };
  WriteFile(UserIni(), "[Trelvane]\neFormFiller=1\n");
  auto window = OpenWindow();
  QWidget& w = *window;
  auto& naming_list = Find<QComboBox>(w, "OutputFileComboBox");
  auto& output_list = Find<QComboBox>(w, "OutputFileFormatComboBox");
  auto& output_name = Find<QLineEdit>(w, "OutputFileNameEdit");

  // Empty input name: no name, but the charset still follows the mode.
  Choose(naming_list, 0);
  EXPECT_TRUE(output_name.text().isEmpty());
  EXPECT_EQ(window->State().Settings.OutputCharset, kUtf8Bom);
  EXPECT_EQ(output_list.currentIndex(), kUtf8Bom);

  Find<QLineEdit>(w, "InputFileNameEdit").setText(N("/srv/forms/a.xml"));
  Choose(naming_list, 2);
  EXPECT_EQ(output_name.text(), N("/srv/forms/a.ffdata"));
  EXPECT_EQ(window->State().Settings.OutputCharset, kUtf8);
  EXPECT_EQ(output_list.currentIndex(), kUtf8);

  // The user's own pick holds until the next proposal.
  output_list.setCurrentIndex(kUtf8Bom);
  EXPECT_EQ(window->State().Settings.OutputCharset, kUtf8Bom);
  // The handler is called directly with entry 2 still selected, so the charset returns to UTF-8
  // without any move in the naming list.
  window->OutputFileComboBoxChange();
  EXPECT_EQ(output_list.currentIndex(), kUtf8);

  // KBL is picked by hand first, and after entry 1 is chosen both the list and the state must show
  // it.
  output_list.setCurrentIndex(kKbl);
  Choose(naming_list, 1);
  // Entry 1 replaces the extension: a.xml becomes a_out.txt, not a_out.xml.
  EXPECT_EQ(output_name.text(), N("/srv/forms/a_out.txt"));
  EXPECT_EQ(window->State().Settings.OutputCharset, kKbl);
  EXPECT_EQ(output_list.currentIndex(), kKbl);
}

TEST_F(StartupTest, MemoLinesBreakAtCarriageReturnLineFeed) {
  auto window = OpenWindow();
  auto& results = Find<QPlainTextEdit>(*window, "ResultsMemo");
  AppendMemoLine(results, QStringLiteral("Autodetected charset: UTF-8"));
  // One call, two lines: the break inside the text must split it, so the two calls give three
  // lines.
  AppendMemoLine(results, QStringLiteral("Conversion completed.\r\nNumber of replaced letters: 5"));
  EXPECT_EQ(MemoLines(results), (QStringList{QStringLiteral("Autodetected charset: UTF-8"),
                                             QStringLiteral("Conversion completed."),
                                             QStringLiteral("Number of replaced letters: 5")}));
  results.clear();
  // An emptied QPlainTextEdit still holds one blank block, yet MemoLines must return an empty list
  // and not one empty string.
  EXPECT_TRUE(MemoLines(results).isEmpty());
}

TEST_F(StartupTest, PerUserFolderIsTheDesktopConfigurationFolder) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so the checks below do not run on Windows.
  GTEST_SKIP() << "Linux's folder (XDG_CONFIG_HOME); Windows' is %LOCALAPPDATA% (windows_test.cpp)";
#endif
  // The test main points XDG_CONFIG_HOME at a folder of its own.
  EXPECT_EQ(DefaultSettingsLocation().user_data_directory, qEnvironmentVariable("XDG_CONFIG_HOME"));
  EXPECT_EQ(DefaultSettingsLocation().executable_directory, QCoreApplication::applicationDirPath());
}

}  // namespace
}  // namespace trelvane
