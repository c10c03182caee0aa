// The settings file through the window: what start-up reads, what closing
// writes, and that a file we cannot use never stops the window.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <random>

#include "memo.h"
#include "settings.h"
#include "window_test_support.h"

namespace trelvane {
namespace {

using SettingsTest = WindowTest;

struct RoundTrip {
  const char* name;
  QByteArray before;  // empty: no file
  std::function<void(QWidget&)> user;
  QByteArray after;  // empty: no file
  SaveOutcome outcome;
};

// What the window writes into a new file, or a file without line endings:
// lines end as the system's text files do.
QByteArray NewLines(QByteArray text) {
#ifdef _WIN32
  text.replace("\n", "\r\n");
#endif
  return text;
}

void SelectOutput(QWidget& w, int position) {
  w.findChild<QComboBox*>(QStringLiteral("OutputFileFormatComboBox"))->setCurrentIndex(position);
}

void TypeExtensions(QWidget& w, const QString& text) {
  w.findChild<QLineEdit*>(QStringLiteral("FileExtensionsEdit"))->setText(text);
}

TEST_F(SettingsTest, ClosingWritesOnlyWhatDiffersFromTheFile) {
  const RoundTrip cases[] = {
      {"output changed, no file yet",
       {},
       [](QWidget& w) { SelectOutput(w, kUtf8); },
       NewLines("[Trelvane]\noutput_charset_select=7\n"),
       SaveOutcome::kWritten},
      {"stored default left as it is", "[Trelvane]\noutput_charset_select = 6\n", [](QWidget&) {},
       "[Trelvane]\noutput_charset_select = 6\n", SaveOutcome::kNothingChanged},
      {"back to the default is written", "[Trelvane]\noutput_charset_select=7\n",
       [](QWidget& w) { SelectOutput(w, kUtf8Bom); }, "[Trelvane]\noutput_charset_select=6\n",
       SaveOutcome::kWritten},
      {"'true' reads as false and stays", "[Trelvane]\nopen_file_after_conversion_select=true\n",
       [](QWidget& w) {
         EXPECT_FALSE(w.findChild<QCheckBox*>(QStringLiteral("OpenOutputFileCheckBox"))->isChecked());
       },
       "[Trelvane]\nopen_file_after_conversion_select=true\n", SaveOutcome::kNothingChanged},
      {"'abc' reads as autodetect and stays", "[Trelvane]\ninput_charset_select=abc\n",
       [](QWidget& w) {
         EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("InputFileFormatComboBox"))->currentIndex(), 0);
       },
       "[Trelvane]\ninput_charset_select=abc\n", SaveOutcome::kNothingChanged},
      {"extensions compared with case", "[Trelvane]\nfile_extensions=txt;xml\n",
       [](QWidget& w) { TypeExtensions(w, QStringLiteral("TXT;XML")); },
       "[Trelvane]\nfile_extensions=TXT;XML\n", SaveOutcome::kWritten},
      {"same extensions typed again", "[Trelvane]\nfile_extensions=txt;xml\n",
       [](QWidget& w) { TypeExtensions(w, QStringLiteral("txt;xml")); },
       "[Trelvane]\nfile_extensions=txt;xml\n", SaveOutcome::kNothingChanged},
      {"quoted value read without its quotes", "[Trelvane]\nfile_extensions=\"txt;h\"\n",
       [](QWidget& w) {
         EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("FileExtensionsEdit"))->text(),
                   QStringLiteral("txt;h"));
       },
       "[Trelvane]\nfile_extensions=\"txt;h\"\n", SaveOutcome::kNothingChanged},
      {"blanks at the ends survive in quotes",
       {},
       [](QWidget& w) { TypeExtensions(w, QStringLiteral(" txt ")); },
       NewLines("[Trelvane]\nfile_extensions=\" txt \"\n"),
       SaveOutcome::kWritten},
      {"bytes that are no UTF-8 stay as they are", "[Trelvane]\nfile_extensions=t\xFFt\n", [](QWidget&) {},
       "[Trelvane]\nfile_extensions=t\xFFt\n", SaveOutcome::kNothingChanged},
      {"non-ASCII extensions as UTF-8",
       {},
       [](QWidget& w) { TypeExtensions(w, QStringLiteral("t\u0161t;\u017E")); },
       NewLines("[Trelvane]\nfile_extensions=t\xC5\xA1t;\xC5\xBE\n"),
       SaveOutcome::kWritten},
      {"names matched without case, everything else kept",
       "\xEF\xBB\xBF; kept comment\r\n[Other]\r\nkey = value\r\nnot a key line\r\n\r\n"
       "[TRELVANE]\r\nOutput_Charset_Select = 3 \r\n; about the next section\r\n\r\n[Last]\r\nx=1\r\n; end",
       [](QWidget& w) {
         SelectOutput(w, kUtf8);
         w.findChild<QCheckBox*>(QStringLiteral("IncludeSubdirectoriesCheckBox"))->setChecked(true);
       },
       "\xEF\xBB\xBF; kept comment\r\n[Other]\r\nkey = value\r\nnot a key line\r\n\r\n"
       "[TRELVANE]\r\nOutput_Charset_Select = 7 \r\ninclude_subdirectories=1\r\n; about the next "
       "section\r\n\r\n"
       "[Last]\r\nx=1\r\n; end",
       SaveOutcome::kWritten},
      {"all characters saved under a key of its own",
       {},
       [](QWidget& w) { w.findChild<QCheckBox*>(QStringLiteral("AllCharactersCheckBox"))->setChecked(true); },
       NewLines("[Trelvane]\nconvert_all_characters=1\n"),
       SaveOutcome::kWritten},
      {"a file without that key reads as off", "[Trelvane]\noutput_charset_select=7\n",
       [](QWidget& w) {
         EXPECT_FALSE(w.findChild<QCheckBox*>(QStringLiteral("AllCharactersCheckBox"))->isChecked());
       },
       "[Trelvane]\noutput_charset_select=7\n", SaveOutcome::kNothingChanged},
      {"line endings saved as their list position",
       {},
       [](QWidget& w) { w.findChild<QComboBox*>(QStringLiteral("LineEndingsComboBox"))->setCurrentIndex(2); },
       NewLines("[Trelvane]\nline_endings=2\n"),
       SaveOutcome::kWritten},
      {"a position the list lacks reads as keep", "[Trelvane]\nline_endings=9\n",
       [](QWidget& w) {
         EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("LineEndingsComboBox"))->currentIndex(), 0);
       },
       "[Trelvane]\nline_endings=9\n", SaveOutcome::kNothingChanged},
      {"section added after other sections", "[Other]\na=1",
       [](QWidget& w) {
         w.findChild<QCheckBox*>(QStringLiteral("OpenOutputFileCheckBox"))->setChecked(true);
       },
       "[Other]\na=1\n\n[Trelvane]\nopen_file_after_conversion_select=1\n", SaveOutcome::kWritten},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(UserIni());
    if (!c.before.isEmpty()) WriteFile(UserIni(), c.before);
    auto window = OpenWindow();
    c.user(*window);
    window->close();
    EXPECT_EQ(window->LastSettingsSave(), c.outcome);
    EXPECT_EQ(ReadFile(UserIni()), c.after);
    EXPECT_EQ(QDir(SettingsFolder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Trelvane.ini")})
        << "nothing but the settings file is left behind";
  }
}

TEST_F(SettingsTest, TheFileIsReadAfreshWhenTheWindowCloses) {
  auto window = OpenWindow();
  SelectOutput(*window, kUtf8);
  // Another program writes the same value meanwhile: nothing left to write.
  WriteFile(UserIni(), "[Trelvane]\noutput_charset_select=7\n; theirs\n");
  window->close();
  EXPECT_EQ(window->LastSettingsSave(), SaveOutcome::kNothingChanged);
  EXPECT_EQ(ReadFile(UserIni()), QByteArray("[Trelvane]\noutput_charset_select=7\n; theirs\n"));
}

TEST_F(SettingsTest, EverySavedValueIsReadBackOnTheNextStart) {
  {
    auto window = OpenWindow();
    QWidget& w = *window;
    Find<QComboBox>(w, "InputFileFormatComboBox").setCurrentIndex(3);
    SelectOutput(w, kAscii);
    Choose(Find<QComboBox>(w, "OutputFileComboBox"), 1);
    Find<QCheckBox>(w, "OpenOutputFileCheckBox").setChecked(true);
    Find<QCheckBox>(w, "IncludeSubdirectoriesCheckBox").setChecked(true);
    Find<QCheckBox>(w, "AllCharactersCheckBox").setChecked(true);
    Find<QComboBox>(w, "LineEndingsComboBox").setCurrentIndex(1);
    TypeExtensions(w, QStringLiteral("*"));
    window->close();
  }
  auto window = OpenWindow();
  QWidget& w = *window;
  EXPECT_EQ(Find<QComboBox>(w, "InputFileFormatComboBox").currentIndex(), 3);
  EXPECT_EQ(window->State().Settings.InputCharset, 2);
  EXPECT_EQ(Find<QComboBox>(w, "OutputFileFormatComboBox").currentIndex(), kAscii);
  EXPECT_EQ(Find<QComboBox>(w, "OutputFileComboBox").currentIndex(), 1);
  EXPECT_TRUE(Find<QCheckBox>(w, "OpenOutputFileCheckBox").isChecked());
  EXPECT_TRUE(Find<QCheckBox>(w, "IncludeSubdirectoriesCheckBox").isChecked());
  EXPECT_TRUE(Find<QCheckBox>(w, "AllCharactersCheckBox").isChecked());
  EXPECT_EQ(Find<QComboBox>(w, "LineEndingsComboBox").currentIndex(), 1);
  EXPECT_EQ(window->State().Settings.LineEndingsChoice, 1);
  EXPECT_EQ(Find<QLineEdit>(w, "FileExtensionsEdit").text(), QStringLiteral("*"));
}

TEST_F(SettingsTest, UnusablePerUserFolderFallsBackBesideTheProgram) {
  // A file where the folder "Mirolta" should be.
  WriteFile(UserDirectory() + QStringLiteral("/Mirolta"), "in the way");
  auto window = OpenWindow();
  EXPECT_EQ(window->State().IniFileName, ExecutableIni());
  EXPECT_EQ(MemoLines(Find<QPlainTextEdit>(*window, "AboutMemo")).value(24),
            QDir::toNativeSeparators(ExecutableIni()));
  SelectOutput(*window, kUtf8);
  window->close();
  EXPECT_EQ(ReadFile(ExecutableIni()), NewLines("[Trelvane]\noutput_charset_select=7\n"));
}

TEST_F(SettingsTest, UnreadableSettingsStartOnDefaultsAndAreNeverOverwritten) {
  QByteArray utf16;  // "[Trelvane]\r\noutput_charset_select=7\r\n" as Windows may store it
  utf16.append("\xFF\xFE", 2);
  for (char c : std::string("[Trelvane]\r\noutput_charset_select=7\r\n")) {
    utf16.append(c);
    utf16.append('\0');
  }
  static const char kWithNul[] = "[Trelvane]\nfile_extensions=a\0b\n";
  const QByteArray cases[] = {utf16, QByteArray(kWithNul, sizeof kWithNul - 1)};
  for (const QByteArray& content : cases) {
    WriteFile(UserIni(), content);
    auto window = OpenWindow();
    EXPECT_EQ(window->State().Settings.OutputCharset, kUtf8Bom);
    EXPECT_EQ(Find<QLineEdit>(*window, "FileExtensionsEdit").text(), QStringLiteral("txt;xml;c;h"));
    SelectOutput(*window, kAscii);
    window->close();
    EXPECT_EQ(window->LastSettingsSave(), SaveOutcome::kNotReadable);
    EXPECT_EQ(ReadFile(UserIni()), content);
  }
}

TEST_F(SettingsTest, SettingsPathThatIsAFolderStillLetsTheWindowClose) {
  ASSERT_TRUE(QDir().mkpath(UserIni()));
  auto window = OpenWindow();
  EXPECT_EQ(window->State().Settings.OutputCharset, kUtf8Bom);
  SelectOutput(*window, kAscii);
  window->close();
  EXPECT_EQ(window->LastSettingsSave(), SaveOutcome::kNotReadable);
  EXPECT_TRUE(QFileInfo(UserIni()).isDir());
}

TEST_F(SettingsTest, FolderRemovedWhileOpenFailsTheSaveQuietly) {
  auto window = OpenWindow();
  SelectOutput(*window, kAscii);
  ASSERT_TRUE(QDir(UserDirectory() + QStringLiteral("/Mirolta")).removeRecursively());
  window->close();
  EXPECT_EQ(window->LastSettingsSave(), SaveOutcome::kWriteFailed);
  EXPECT_FALSE(QFileInfo::exists(SettingsFolder()));
}

TEST_F(SettingsTest, AnyBytesInTheFileStartAndCloseTheWindow) {
  std::mt19937 random(20251115);
  const char alphabet[] = "[]=;#\"' \t\r\nTrelvanoutput_charsetselect0167-";
  for (int round = 0; round < 40; ++round) {
    QByteArray content;
    const int length = static_cast<int>(random() % 400);
    for (int i = 0; i < length; ++i) {
      const unsigned pick = random() % 4;
      content.append(pick == 0 ? static_cast<char>(random() % 256)
                               : alphabet[random() % (sizeof(alphabet) - 1)]);
    }
    if (round % 2 == 0) content.prepend("[Trelvane]\n");
    SCOPED_TRACE(content.toStdString());
    WriteFile(UserIni(), content);
    auto window = OpenWindow();
    SelectOutput(*window, kUtf8);
    window->close();
    if (content.contains('\0')) {
      EXPECT_EQ(ReadFile(UserIni()), content);
    } else {
      EXPECT_EQ(LoadSettings(UserIni()).OutputCharset, kUtf8);
    }
  }
}

}  // namespace
}  // namespace trelvane
