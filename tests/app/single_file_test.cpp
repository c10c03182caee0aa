// The "Single file" tab driven as a user would, on real files: the input
// checks, "Convert" with its report, the window's file conversion with its
// memos and messages, the two file pickers and files dropped on the window.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#if __has_include(<iconv.h>)
#include <iconv.h>
#define TRELVANE_HAVE_ICONV 1
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "file_names.h"
#include "memo.h"
#include "trelvane/single_command.h"
#include "trelvane/source_charset.h"
#include "window_test_support.h"

namespace trelvane {
namespace {

// Input list positions are one ahead of the charset index.
constexpr int kInAutodetect = 0;
constexpr int In(CharsetIndex charset) { return charset + 1; }

const QString kWindows1257Item = QStringLiteral("Windows-1257 / IBM Baltic RIM ; Latin-7 / ISO-8859-13");
const QString kSameCharsets = QStringLiteral("Input and output charsets are the same. Conversion skipped.");
const QString kCannotWrite = QStringLiteral("Error: Unable to write output file.");

// A Lithuanian text made of ASCII and the 18 letters, in UTF-8.
const QByteArray kLithuanianUtf8 =
    "Ąžuolas ir šilas, čia ėjo Įvairūs žmonės.\r\n"
    "Į šį ūkį, už Ęglės, nuo Čiurlionio: ŠVENTĖ, ŲŪ Ž.\r\n";

QByteArray Bytes(std::initializer_list<unsigned char> bytes) {
  QByteArray result;
  for (unsigned char b : bytes) result.append(static_cast<char>(b));
  return result;
}

#ifdef TRELVANE_HAVE_ICONV
// The system's own converter, independent of this program's tables.
QByteArray Iconv(const char* from, const char* to, const QByteArray& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  QByteArray out(in.size() * 4 + 16, '\0');
  char* in_ptr = const_cast<char*>(in.constData());
  char* out_ptr = out.data();
  std::size_t in_left = static_cast<std::size_t>(in.size());
  std::size_t out_left = static_cast<std::size_t>(out.size());
  const std::size_t rc = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (rc == static_cast<std::size_t>(-1)) return {};
  out.truncate(out.size() - static_cast<qsizetype>(out_left));
  return out;
}
#endif

// Which of the tab's three buttons changed its enabled state, in order, and
// what the window's cursor was at that moment.
class EnabledChanges final : public QObject {
 public:
  struct Change {
    QString button;
    bool enabled;
    Qt::CursorShape cursor;
  };

  EnabledChanges(QWidget& window, std::initializer_list<QPushButton*> buttons) : window_(window) {
    for (QPushButton* button : buttons) button->installEventFilter(this);
  }

  std::vector<Change> changes;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      auto* button = static_cast<QPushButton*>(watched);
      changes.push_back({button->objectName(), button->isEnabled(), window_.cursor().shape()});
    }
    return false;
  }

 private:
  QWidget& window_;
};

#ifndef _WIN32
// Guards a step that must not wait for a pipe's reader: should the step
// still be running after a generous while, it opens the pipe for reading
// itself, so that a writer stuck in open() goes on and the test ends (and
// fails) instead of hanging.
class PipeWatchdog {
 public:
  explicit PipeWatchdog(const QString& pipe) : pipe_(QFile::encodeName(pipe)), thread_([this] { Watch(); }) {}
  ~PipeWatchdog() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  bool fired() const { return fired_; }

 private:
  void Watch() {
    std::unique_lock lock(mutex_);
    if (wake_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; })) return;
    fired_ = true;
    const int fd = ::open(pipe_.constData(), O_RDONLY | O_NONBLOCK);
    // Drains what the writer sends until the step has ended.
    char buffer[4096];
    while (!wake_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; }))
      if (fd >= 0)
        while (::read(fd, buffer, sizeof buffer) > 0) {
        }
    if (fd >= 0) ::close(fd);
  }

  QByteArray pipe_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};
#endif

class SingleFileTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(Folder()));
    window_ = OpenWindow();
    window_->show();
    window_->activateWindow();
    QCoreApplication::processEvents();
  }

  // Paths as the real pickers give them: with the system's separators.
  QString Folder() const { return QDir::toNativeSeparators(root_.path() + QStringLiteral("/files")); }
  QString PathOf(const char* name) const { return Folder() + QDir::separator() + QLatin1String(name); }

  template <typename Control>
  Control& Get(const char* name) {
    return Find<Control>(*window_, name);
  }
  QPushButton& ConvertButton() { return Get<QPushButton>("ConvertSingleFileButton"); }
  QPushButton& OpenInputButton() { return Get<QPushButton>("OpenInputFileButton"); }
  QPushButton& OpenOutputButton() { return Get<QPushButton>("OpenOutputFileButton"); }
  QStringList Results() { return MemoLines(Get<QPlainTextEdit>("ResultsMemo")); }
  QStringList Preview() { return MemoLines(Get<QPlainTextEdit>("OutputMemo")); }

  // Fills in the tab and presses "Convert".
  void Convert(const QString& input, const QString& output, int input_position, int output_position,
               bool open_output = false) {
    Get<QLineEdit>("InputFileNameEdit").setText(input);
    Get<QLineEdit>("OutputFileNameEdit").setText(output);
    Get<QComboBox>("InputFileFormatComboBox").setCurrentIndex(input_position);
    Get<QComboBox>("OutputFileFormatComboBox").setCurrentIndex(output_position);
    Get<QCheckBox>("OpenOutputFileCheckBox").setChecked(open_output);
    ConvertButton().click();
  }

  QStringList MessageTexts() const {
    QStringList texts;
    for (const ScriptedPlatform::Message& m : platform_.messages) {
      // Titled "Error" exactly when the text reports one.
      const bool error = m.text.startsWith(QStringLiteral("Error: "));
      EXPECT_EQ(m.type, error ? MessageType::kError : MessageType::kInformation) << m.text.toStdString();
      EXPECT_EQ(m.buttons, QMessageBox::StandardButtons(QMessageBox::Ok)) << m.text.toStdString();
      EXPECT_EQ(m.form, window_.get()) << m.text.toStdString();
      texts << m.text;
    }
    return texts;
  }

  // After every command that reached the conversion the tab is usable again
  // and "Open input file" has the focus.
  void ExpectTabReady() {
    EXPECT_TRUE(ConvertButton().isEnabled());
    EXPECT_TRUE(OpenInputButton().isEnabled());
    EXPECT_TRUE(OpenOutputButton().isEnabled());
    EXPECT_EQ(window_->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(window_->focusWidget(), &OpenInputButton());
  }

  std::unique_ptr<TTrelvaneForm> window_;
};

TEST_F(SingleFileTest, InputNameChecksStopBeforeAnythingChanges) {
  WriteFile(PathOf("real.txt"), "text");
  ASSERT_TRUE(QDir().mkpath(PathOf("folder")));
  const QString missing = QStringLiteral("Input file does not exist.\r\nPlease select another input file.");
  struct Case {
    QString input;
    QString message;
  };
  std::vector<Case> cases = {
      {QString(), QStringLiteral("Please select input file.")},
      {QStringLiteral("   "), missing},  // blanks are a name, and no file has it
      {PathOf("folder"), missing},
      {PathOf("none.txt"), missing},
  };
#ifndef _WIN32
  // Reading a pipe would wait for a writer, and the window with it.
  ASSERT_EQ(mkfifo(QFile::encodeName(PathOf("pipe")).constData(), 0600), 0);
  cases.push_back({PathOf("pipe"), missing});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.toStdString());
    platform_.messages.clear();
    AppendMemoLine(Get<QPlainTextEdit>("ResultsMemo"), QStringLiteral("earlier"));
    EnabledChanges watch(*window_, {&ConvertButton(), &OpenInputButton(), &OpenOutputButton()});

    Convert(c.input, PathOf("out.txt"), In(kWindows1257), kUtf8, /*open_output=*/true);

    EXPECT_EQ(MessageTexts(), QStringList{c.message});
    EXPECT_TRUE(watch.changes.empty()) << "the buttons were never disabled";
    EXPECT_EQ(Results().last(), QStringLiteral("earlier"));
    EXPECT_FALSE(QFileInfo::exists(PathOf("out.txt")));
    EXPECT_TRUE(platform_.opened_documents.empty());
  }
}

TEST_F(SingleFileTest, ReportsHalfTheCountOnlyWhereEachLetterCountsTwice) {
  struct Case {
    const char* name;
    QByteArray input;
    int input_position;
    CharsetIndex output;
    std::int64_t count;
    QByteArray expected_output;
    const char* reported;
    const char* lost = nullptr;  // characters left out or changed, when any
  };
  const Case cases[] = {
      // Nine Windows-1257 letters, each counted once.
      {"w1257-9", Bytes({0xC0, 0xC8, 0xC6, 0xCB, 0xC1, 0xD0, 0xD8, 0xDB, 0xDE}), In(kWindows1257), kUtf8, 9,
       QByteArray("ĄČĘĖĮŠŲŪŽ"), "9"},
      // Four 770 letters counted twice, and 0xC0 (no 770 letter, but
      // Windows-1257's Ą) once.
      {"cp770-9", Bytes({0x8F, 0x80, 0x8B, 0x90, 0xC0}), In(kCp770), kUtf8Bom, 9,
       Bytes({0xEF, 0xBB, 0xBF}) + QByteArray("ĄČĘĖĄ"), "4", "1"},
      {"cp770-ascii", Bytes({0x8F, 0x80, 0x8B, 0x90, 0xAD, 0x9F, 0xA7, 0xA6, 0x92}), In(kCp770), kAscii, 9,
       QByteArray("ACEEISUUZ"), "9"},
      {"cp770-1", Bytes({0xC0}), In(kCp770), kUtf8, 1, QByteArray("Ą"), "0", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString input = PathOf(c.name);
    const QString output = input + QStringLiteral(".out");
    WriteFile(input, c.input);

    Convert(input, output, c.input_position, c.output);

    EXPECT_TRUE(platform_.messages.empty());
    EXPECT_EQ(ReadFile(output), c.expected_output);
    EXPECT_EQ(window_->State().ReplacedLetterCount, c.count);
    QStringList report{QStringLiteral("Conversion completed."),
                       QStringLiteral("Number of replaced letters: ") + QLatin1String(c.reported)};
    // 0xC0 is no 770 letter: it is written as Windows-1257's Ą, a changed character.
    if (c.lost) report << QStringLiteral("Characters left out or changed: ") + QLatin1String(c.lost);
    EXPECT_EQ(Results(), report);
    ExpectTabReady();
  }
}

// The line about lost characters comes only when there are any; a file of
// ASCII, letters and dashes reports the completion and the replaced letters only.
TEST_F(SingleFileTest, LostCharactersGetOneMoreLineOnlyWhenThereAreAny) {
  const QString clean = PathOf("clean.txt");
  WriteFile(clean, QByteArray("Šiauliai – Ąžuolas"));
  Convert(clean, clean + QStringLiteral(".out"), In(kUtf8), kWindows1257);
  EXPECT_EQ(Results(), (QStringList{QStringLiteral("Conversion completed."),
                                    QStringLiteral("Number of replaced letters: 3")}));

  const QString lossy = PathOf("lossy.txt");
  WriteFile(lossy, QByteArray("„Šiauliai“ – €5, café"));
  Convert(lossy, lossy + QStringLiteral(".out"), In(kUtf8), kWindows1257);
  EXPECT_EQ(Results(), (QStringList{QStringLiteral("Conversion completed."),
                                    QStringLiteral("Number of replaced letters: 1"),
                                    QStringLiteral("Characters left out or changed: 4")}));

  // A charset that is plainly wrong is named as well.
  Convert(clean, clean + QStringLiteral(".out"), In(kWindows1257), kUtf8);
  EXPECT_TRUE(Results().contains(QStringLiteral("The input looks like UTF-8, not Windows-1257.")));
  // More bytes of this Windows-1257 text are 770 letters; its letter pairs name it.
  const QString quotes = PathOf("quotes.txt");
  WriteFile(quotes, QByteArray("\x84Labas\x93 \x96 \x80"
                               "5, caf\xE9, \xD0iauli\xF8"));
  Convert(quotes, quotes + QStringLiteral(".out"), In(kUtf8), kWindows1257);
  EXPECT_TRUE(Results().contains(QStringLiteral("The input looks like Windows-1257, not UTF-8.")));
  EXPECT_TRUE(platform_.messages.empty());
  ExpectTabReady();
}

// Only a byte order mark is skipped, and UTF-8 BOM output has one.
TEST_F(SingleFileTest, ByteOrderMarkIsSkippedOnlyWhereThereIsOne) {
  struct Case {
    const char* name;
    QByteArray input;
    int input_position;
    CharsetIndex output;
    QByteArray expected_output;
  };
  const Case cases[] = {
      {"two-letters", QByteArray("ab"), In(kUtf8Bom), kUtf8, QByteArray("ab")},
      {"no-mark", QByteArray("Ąžuolas"), In(kUtf8Bom), kWindows1257, QByteArray("\xC0\xFEuolas")},
      {"one-mark",
       QByteArray("\xEF\xBB\xBF"
                  "ab"),
       In(kUtf8), kUtf8Bom,
       QByteArray("\xEF\xBB\xBF"
                  "ab")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString input = PathOf(c.name);
    WriteFile(input, c.input);
    Convert(input, input + QStringLiteral(".out"), c.input_position, c.output);
    EXPECT_EQ(ReadFile(input + QStringLiteral(".out")), c.expected_output);
    EXPECT_TRUE(platform_.messages.empty());
  }
}

TEST_F(SingleFileTest, ButtonsAreOffInOrderUnderTheHourglassWhileConverting) {
  WriteFile(PathOf("in.txt"), Bytes({0xE0}));
  EnabledChanges watch(*window_, {&ConvertButton(), &OpenInputButton(), &OpenOutputButton()});

  Convert(PathOf("in.txt"), PathOf("out.txt"), In(kWindows1257), kUtf8);

  ASSERT_EQ(watch.changes.size(), 6u);
  const QString order[] = {QStringLiteral("ConvertSingleFileButton"), QStringLiteral("OpenInputFileButton"),
                           QStringLiteral("OpenOutputFileButton")};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(watch.changes[i].button, order[i % 3]) << i;
    EXPECT_EQ(watch.changes[i].enabled, i >= 3) << i;
  }
  // Set after the last button went off, still there when the first is back.
  EXPECT_EQ(watch.changes[3].cursor, Qt::WaitCursor);
  EXPECT_EQ(ReadFile(PathOf("out.txt")), QByteArray("ą"));
  ExpectTabReady();
}

// The box switches the window's conversions to the whole code page: the
// degree sign and the euro sign of Windows-1257 stay, where by default only
// the letters do.
TEST_F(SingleFileTest, AllCharactersBoxKeepsEveryCharacter) {
  WriteFile(PathOf("in.txt"),
            "10\xB0"
            "C \x80 \xD0");
  EXPECT_FALSE(Get<QCheckBox>("AllCharactersCheckBox").isChecked());
  Convert(PathOf("in.txt"), PathOf("letters.txt"), In(kWindows1257), kUtf8);
  EXPECT_EQ(ReadFile(PathOf("letters.txt")), QByteArray("10C  \xC5\xA0"));

  Get<QCheckBox>("AllCharactersCheckBox").setChecked(true);
  EXPECT_TRUE(window_->State().Settings.AllCharacters);
  Convert(PathOf("in.txt"), PathOf("all.txt"), In(kWindows1257), kUtf8);
  EXPECT_EQ(ReadFile(PathOf("all.txt")), QByteArray("10\xC2\xB0"
                                                    "C \xE2\x82\xAC \xC5\xA0"));
  EXPECT_EQ(Results(), (QStringList{QStringLiteral("Conversion completed."),
                                    QStringLiteral("Number of replaced letters: 1")}));
  ExpectTabReady();
}

// The list rewrites the line endings and drops a final Ctrl+Z, and says
// so; with equal charsets that is a conversion, not a skipped copy.
TEST_F(SingleFileTest, LineEndingsListRewritesLineEndings) {
  WriteFile(PathOf("dos.txt"), "\xBEiauliai\r\nlaukai\r\n\x1A");  // 775: Š...
  auto& list = Get<QComboBox>("LineEndingsComboBox");
  EXPECT_EQ(list.currentIndex(), 0);
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.itemText(0), QStringLiteral("Keep"));
  EXPECT_EQ(list.accessibleName(), QStringLiteral("Line endings"));

  list.setCurrentIndex(1);
  EXPECT_EQ(window_->State().Settings.LineEndingsChoice, 1);
  Convert(PathOf("dos.txt"), PathOf("unix.txt"), In(kCp775), kUtf8);
  EXPECT_EQ(ReadFile(PathOf("unix.txt")), QByteArray("\xC5\xA0iauliai\nlaukai\n"));
  EXPECT_EQ(Results(), (QStringList{QStringLiteral("Conversion completed."),
                                    QStringLiteral("Number of replaced letters: 1"),
                                    QStringLiteral("Line endings changed: 2"),
                                    QStringLiteral("End-of-file mark (Ctrl+Z) removed.")}));

  list.setCurrentIndex(2);
  Convert(PathOf("unix.txt"), PathOf("back.txt"), In(kUtf8), kUtf8, /*open_output=*/true);
  EXPECT_EQ(ReadFile(PathOf("back.txt")), QByteArray("\xC5\xA0iauliai\r\nlaukai\r\n"));
  EXPECT_EQ(Results(), QStringList{QStringLiteral("Line endings changed: 2")});
  EXPECT_EQ(platform_.opened_documents, std::vector<QString>{PathOf("back.txt")});

  // Kept, equal charsets are copied unchanged.
  list.setCurrentIndex(0);
  Convert(PathOf("dos.txt"), PathOf("copy.txt"), In(kCp775), kCp775);
  EXPECT_EQ(ReadFile(PathOf("copy.txt")), QByteArray("\xBEiauliai\r\nlaukai\r\n\x1A"));
  EXPECT_EQ(Results(),
            QStringList{QStringLiteral("Input and output charsets are the same. Conversion skipped.")});
  ExpectTabReady();
}

TEST_F(SingleFileTest, NothingReplacedStillOpensTheOutput) {
  WriteFile(PathOf("plain.txt"), "uolas\r\n");

  Convert(PathOf("plain.txt"), PathOf("plain_out.txt"), In(kAscii), kUtf8Bom, /*open_output=*/true);

  EXPECT_TRUE(Results().isEmpty());
  EXPECT_EQ(ReadFile(PathOf("plain_out.txt")), Bytes({0xEF, 0xBB, 0xBF}) + "uolas\r\n");
  EXPECT_EQ(Preview(), QStringList{QStringLiteral("uolas")});
  EXPECT_EQ(platform_.opened_documents, std::vector<QString>{PathOf("plain_out.txt")});
  ExpectTabReady();
}

#ifdef TRELVANE_HAVE_ICONV
TEST_F(SingleFileTest, Windows1257SampleIsDetectedConvertedAndPreviewed) {
  const QByteArray sample = Iconv("UTF-8", "WINDOWS-1257", kLithuanianUtf8);
  ASSERT_FALSE(sample.isEmpty());
  WriteFile(PathOf("sample.txt"), sample);

  Convert(PathOf("sample.txt"), PathOf("sample_out.txt"), kInAutodetect, kUtf8, /*open_output=*/true);

  EXPECT_TRUE(platform_.messages.empty());
  EXPECT_EQ(ReadFile(PathOf("sample_out.txt")), kLithuanianUtf8);
  EXPECT_EQ(window_->State().Settings.InputCharset, kWindows1257);
  const std::int64_t letters = window_->State().ReplacedLetterCount;
  EXPECT_EQ(letters,
            QString::fromUtf8(kLithuanianUtf8).toUtf8().size() - QString::fromUtf8(kLithuanianUtf8).size());
  EXPECT_EQ(Results(),
            (QStringList{QStringLiteral("Autodetected charset: ") + kWindows1257Item,
                         QStringLiteral("Conversion completed."),
                         QStringLiteral("Number of replaced letters: ") + QString::number(letters)}));
  EXPECT_EQ(Preview(), QString::fromUtf8(kLithuanianUtf8).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
  EXPECT_EQ(platform_.opened_documents, std::vector<QString>{PathOf("sample_out.txt")});
  ExpectTabReady();
}

TEST_F(SingleFileTest, DetectedCharsetEqualToTheOutputCopiesAndNeverOpens) {
  const QByteArray sample = Iconv("UTF-8", "WINDOWS-1257", kLithuanianUtf8);
  ASSERT_FALSE(sample.isEmpty());
  WriteFile(PathOf("sample.txt"), sample);
  WriteFile(PathOf("copy.txt"), "older");

  Convert(PathOf("sample.txt"), PathOf("copy.txt"), kInAutodetect, kWindows1257, /*open_output=*/true);

  EXPECT_EQ(ReadFile(PathOf("copy.txt")), sample);
  EXPECT_EQ(window_->State().Settings.InputCharset, kWindows1257);
  EXPECT_EQ(window_->State().ReplacedLetterCount, 0);
  EXPECT_EQ(Results(), QStringList{kSameCharsets}) << "no \"Autodetected charset: \" line for a copy";
  EXPECT_TRUE(Preview().isEmpty());
  EXPECT_TRUE(platform_.opened_documents.empty());
  EXPECT_TRUE(platform_.messages.empty());
  ExpectTabReady();
}
#endif

TEST_F(SingleFileTest, DetectionLinesAndOutputsAtTheEdges) {
  struct Case {
    const char* name;
    QByteArray input;
    CharsetIndex output;
    QByteArray expected_output;
    QStringList results;
    QStringList preview;
  };
  const Case cases[] = {
      {"empty",
       QByteArray(),
       kUtf8Bom,
       Bytes({0xEF, 0xBB, 0xBF}),
       {QStringLiteral("Autodetected charset: ASCII")},
       {}},
      // The mark is skipped; "Ą", "ž" and "u" in 772/774/775.
      {"bom",
       Bytes({0xEF, 0xBB, 0xBF, 0xC4, 0x84, 0xC5, 0xBE, 0x75}),
       kCp775,
       Bytes({0xB5, 0xD8, 0x75}),
       {QStringLiteral("Autodetected charset: UTF-8 BOM (byte order mark)"),
        QStringLiteral("Conversion completed."), QStringLiteral("Number of replaced letters: 2")},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Get<QPlainTextEdit>("OutputMemo").setPlainText(QStringLiteral("earlier preview"));
    const QString input = PathOf(c.name);
    WriteFile(input, c.input);

    Convert(input, input + QStringLiteral(".out"), kInAutodetect, c.output);

    EXPECT_TRUE(platform_.messages.empty());
    EXPECT_EQ(ReadFile(input + QStringLiteral(".out")), c.expected_output);
    EXPECT_EQ(Results(), c.results);
    EXPECT_EQ(Preview(), c.preview);
    ExpectTabReady();
  }
}

TEST_F(SingleFileTest, CarefulAutodetectIsStoredAndDetectsCarefully) {
  // A stored 8 is the last entry of the input list.
  window_.reset();
  WriteFile(ExecutableIni(), QByteArray("[Trelvane]\ninput_charset_select=8\n"));
  window_ = OpenWindow();
  auto& input_list = Get<QComboBox>("InputFileFormatComboBox");
  EXPECT_EQ(input_list.currentIndex(), 9);
  EXPECT_EQ(input_list.currentText(), QStringLiteral("Autodetect Lithuanian charset (careful)"));

  // Windows-1257, which the vote takes for KBL.
  WriteFile(PathOf("in.txt"), Bytes({0x4D, 0xFB, 0x73, 0xF8, 0x20, 0x6E, 0x61, 0x6D, 0x61, 0x69}));
  Convert(PathOf("in.txt"), PathOf("out.txt"), InputListPosition(SourceCharset::Careful()), kUtf8);
  EXPECT_TRUE(platform_.messages.empty());
  EXPECT_EQ(ReadFile(PathOf("out.txt")), QByteArray("Mūsų namai"));
  EXPECT_EQ(Results().value(0),
            QStringLiteral("Autodetected charset: Windows-1257 / IBM Baltic RIM ; Latin-7 / ISO-8859-13"));
}

TEST_F(SingleFileTest, BatchTabActiveLeavesTheMemosAlone) {
  WriteFile(PathOf("in.txt"), Bytes({0x41, 0xE0}));
  auto& results = Get<QPlainTextEdit>("ResultsMemo");
  auto& preview = Get<QPlainTextEdit>("OutputMemo");
  results.setPlainText(QStringLiteral("results before"));
  preview.setPlainText(QStringLiteral("preview before"));
  Get<QTabWidget>("TrelvanePageControl").setCurrentWidget(&Get<QWidget>("TabSheetBatchConvert"));
  Get<QComboBox>("InputFileFormatComboBox").setCurrentIndex(kInAutodetect);
  Get<QComboBox>("OutputFileFormatComboBox").setCurrentIndex(kUtf8);

  window_->ConvertFile(PathFromText(PathOf("in.txt")), PathFromText(PathOf("out.txt")));

  EXPECT_EQ(ReadFile(PathOf("out.txt")), QByteArray("Aą"));
  EXPECT_EQ(window_->State().Settings.InputCharset, kWindows1257);
  EXPECT_EQ(MemoLines(results), QStringList{QStringLiteral("results before")});
  EXPECT_EQ(MemoLines(preview), QStringList{QStringLiteral("preview before")});

  // The messages still come; the "Single file" buttons and the cursor are
  // left to the command that set them. A name that is not UTF-8 is shown
  // with a replacement character (Windows names are always text).
#ifdef _WIN32
  const char* const gone = "gone.txt";
  const QString gone_shown = QStringLiteral("gone.txt");
#else
  const char* const gone = "gone\xD0.txt";
  const QString gone_shown = QStringLiteral("gone\uFFFD.txt");
#endif
  for (QPushButton* button : {&ConvertButton(), &OpenInputButton(), &OpenOutputButton()})
    button->setEnabled(false);
  window_->setCursor(Qt::WaitCursor);
  window_->ConvertFile(PathFromText(Folder()) / gone, PathFromText(PathOf("out.txt")));
  EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Error: Unable to open input file:\r\n") + Folder() +
                                        QDir::separator() + gone_shown});
  for (QPushButton* button : {&ConvertButton(), &OpenInputButton(), &OpenOutputButton()})
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  EXPECT_EQ(window_->cursor().shape(), Qt::WaitCursor);
  EXPECT_EQ(window_->State().Settings.InputCharset, kWindows1257) << "kept from the call before";
  EXPECT_EQ(MemoLines(results), QStringList{QStringLiteral("results before")});
}

TEST_F(SingleFileTest, ANameWithANulNamesNoFile) {
  // The part before the NUL names a real file; the whole name does not.
  WriteFile(PathOf("real.txt"), "text");
  const QString cut_short = QChar(u'\0') + QStringLiteral("x");
  Get<QComboBox>("InputFileFormatComboBox").setCurrentIndex(In(kAscii));
  Get<QComboBox>("OutputFileFormatComboBox").setCurrentIndex(kUtf8);

  window_->ConvertFile(PathFromText(PathOf("real.txt") + cut_short), PathFromText(PathOf("out.txt")));
  window_->ConvertFile(PathFromText(PathOf("real.txt")), PathFromText(PathOf("out.txt") + cut_short));

  EXPECT_EQ(MessageTexts(), (QStringList{QStringLiteral("Error: Unable to open input file:\r\n") +
                                             PathOf("real.txt") + cut_short,
                                         kCannotWrite}));
  EXPECT_FALSE(QFileInfo::exists(PathOf("out.txt")));
}

TEST_F(SingleFileTest, ACharsetListWithoutSelectionIsAskedFor) {
  WriteFile(PathOf("in.txt"), Bytes({0xE0}));
  struct Case {
    const char* stored;
    const char* message;
  };
  // Positions outside the lists, as a settings file from elsewhere may hold.
  const Case cases[] = {
      {"input_charset_select=20\n", "Please select input file charset."},
      {"output_charset_select=-1\n", "Please select output file charset."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    window_.reset();
    platform_.messages.clear();
    WriteFile(ExecutableIni(), QByteArray("[Trelvane]\n") + c.stored);
    window_ = OpenWindow();
    window_->show();
    window_->activateWindow();
    Get<QLineEdit>("InputFileNameEdit").setText(PathOf("in.txt"));
    Get<QLineEdit>("OutputFileNameEdit").setText(PathOf("out.txt"));
    Get<QCheckBox>("OpenOutputFileCheckBox").setChecked(true);

    ConvertButton().click();

    EXPECT_EQ(MessageTexts(), QStringList{QLatin1String(c.message)});
    EXPECT_FALSE(QFileInfo::exists(PathOf("out.txt")));
    EXPECT_TRUE(Results().isEmpty());
    EXPECT_TRUE(platform_.opened_documents.empty());
    ExpectTabReady();
  }
}

TEST_F(SingleFileTest, OutputInAMissingFolder) {
  WriteFile(PathOf("in.txt"), Bytes({0x41, 0xE0}));
  const QString output = PathOf("missing/out.txt");

  // A conversion makes no folder and reports no completed conversion.
  Convert(PathOf("in.txt"), output, In(kWindows1257), kUtf8, /*open_output=*/true);
  EXPECT_EQ(MessageTexts(), QStringList{kCannotWrite});
  EXPECT_FALSE(QFileInfo::exists(PathOf("missing")));
  EXPECT_TRUE(Results().isEmpty());
  EXPECT_TRUE(Preview().isEmpty());
  EXPECT_TRUE(platform_.opened_documents.empty());
  ExpectTabReady();

  // The copy of equal charsets makes it.
  platform_.messages.clear();
  Convert(PathOf("in.txt"), output, In(kWindows1257), kWindows1257, /*open_output=*/true);
  EXPECT_TRUE(platform_.messages.empty());
  EXPECT_EQ(ReadFile(output), Bytes({0x41, 0xE0}));
  EXPECT_EQ(Results(), QStringList{kSameCharsets});
  EXPECT_TRUE(platform_.opened_documents.empty());
  ExpectTabReady();
}

// An output name that is there and is no regular file is refused before it
// is opened: opening a pipe that nobody reads would block the window.
TEST_F(SingleFileTest, AnOutputThatIsNoRegularFileIsRefused) {
  WriteFile(PathOf("in.txt"), Bytes({0x41, 0xE0}));
  ASSERT_TRUE(QDir().mkpath(PathOf("folder")));
  std::vector<QString> outputs = {PathOf("folder")};
#ifndef _WIN32
  ASSERT_EQ(mkfifo(QFile::encodeName(PathOf("pipe")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(PathOf("pipe"), PathOf("link-to-pipe")));
  outputs.push_back(PathOf("pipe"));
  outputs.push_back(PathOf("link-to-pipe"));
  outputs.push_back(QStringLiteral("/dev/null"));
  const PipeWatchdog watchdog(PathOf("pipe"));
#endif
  for (const QString& output : outputs) {
    SCOPED_TRACE(output.toStdString());
    platform_.messages.clear();
    Convert(PathOf("in.txt"), output, In(kWindows1257), kUtf8, /*open_output=*/true);
    EXPECT_EQ(MessageTexts(),
              QStringList{QStringLiteral("Error: The output is not a regular file:\r\n") + output});
    EXPECT_TRUE(Results().isEmpty());
    EXPECT_TRUE(Preview().isEmpty());
    EXPECT_TRUE(platform_.opened_documents.empty());
    ExpectTabReady();
  }
#ifndef _WIN32
  EXPECT_FALSE(watchdog.fired()) << "the window waited for the pipe's reader";
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(PathOf("pipe")).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
#endif
}

TEST_F(SingleFileTest, ReadOnlyOutputStaysAsItWas) {
  WriteFile(PathOf("in.txt"), QByteArray("ąžuolas"));
  WriteFile(PathOf("kept.txt"), "old contents");
  ASSERT_TRUE(
      QFile::setPermissions(PathOf("kept.txt"), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

  // Decoding to 772/774/775, and a copy of equal charsets: neither may
  // replace it, and neither passes over that in silence.
  for (const CharsetIndex output_charset : {kCp775, kUtf8}) {
    SCOPED_TRACE(output_charset);
    platform_.messages.clear();
    Convert(PathOf("in.txt"), PathOf("kept.txt"), In(kUtf8), output_charset, /*open_output=*/true);
    EXPECT_EQ(MessageTexts(), QStringList{kCannotWrite});
    EXPECT_EQ(ReadFile(PathOf("kept.txt")), QByteArray("old contents"));
    EXPECT_EQ(Results(), output_charset == kUtf8 ? QStringList{kSameCharsets} : QStringList{});
    EXPECT_TRUE(Preview().isEmpty());
    EXPECT_TRUE(platform_.opened_documents.empty());
    ExpectTabReady();
  }
}

TEST_F(SingleFileTest, InputThatCannotBeReadIsReportedAndTheTabComesBack) {
  std::vector<QString> unreadable;
#ifdef __linux__
  // Opens, but reading it at its start fails, for root as well.
  unreadable.push_back(QStringLiteral("/proc/self/mem"));
#endif
#ifndef _WIN32
  if (geteuid() != 0) {
    WriteFile(PathOf("locked.txt"), "secret");
    ASSERT_TRUE(QFile::setPermissions(PathOf("locked.txt"), QFileDevice::Permissions()));
    unreadable.push_back(PathOf("locked.txt"));
  }
#endif
  if (unreadable.empty()) GTEST_SKIP() << "no unreadable file on this system";
  for (const QString& input : unreadable) {
    SCOPED_TRACE(input.toStdString());
    platform_.messages.clear();
    Convert(input, PathOf("out.txt"), kInAutodetect, kUtf8, /*open_output=*/true);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Error: Unable to open input file:\r\n") + input});
    EXPECT_FALSE(QFileInfo::exists(PathOf("out.txt")));
    EXPECT_TRUE(Results().isEmpty());
    EXPECT_TRUE(platform_.opened_documents.empty());
    ExpectTabReady();
  }
}

TEST_F(SingleFileTest, LargeUtf8OutputIsPreviewedOnlyFromItsBeginning) {
  const QString note = QStringLiteral("[Preview cut: only the beginning of the output file is shown.]");
  const QString a_letters = QStringLiteral("a") + QString(39, QChar(0x0105));  // 80 bytes a line in UTF-8
  const qsizetype line_bytes = 80;
  const qsizetype whole_lines = static_cast<qsizetype>(kPreviewByteLimit) / line_bytes;
  // Windows-1257: 'a', 39 times "ą", a line feed.
  const QByteArray line = QByteArray("a") + QByteArray(39, static_cast<char>(0xE0)) + "\n";
  struct Case {
    const char* what;
    QByteArray input;
    QStringList preview;
  };
  // Past 1 MiB the next line is cut inside a letter; only whole ones show.
  QStringList many_lines(whole_lines, a_letters);
  const qsizetype rest = (static_cast<qsizetype>(kPreviewByteLimit) - whole_lines * line_bytes - 1) / 2;
  many_lines << QStringLiteral("a") + QString(rest, QChar(0x0105)) << note;
  // One endless line: a line of the memo grows in cost with its square.
  const qsizetype long_letters = static_cast<qsizetype>(kPreviewLineLimit) / 2;
  const Case cases[] = {
      {"many lines", line.repeated(whole_lines + 10), many_lines},
      {"one line",
       QByteArray(long_letters + 5, static_cast<char>(0xE0)),
       {QString(long_letters, QChar(0x0105)), note}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(PathOf("big.txt"), c.input);

    Convert(PathOf("big.txt"), PathOf("big_out.txt"), In(kWindows1257), kUtf8);

    EXPECT_TRUE(platform_.messages.empty());
    EXPECT_TRUE(QString::fromUtf8(ReadFile(PathOf("big_out.txt"))) ==
                QString::fromLatin1(c.input).replace(QChar(0xE0), QChar(0x0105)));
    const QStringList preview = Preview();
    EXPECT_EQ(preview.size(), c.preview.size());
    EXPECT_TRUE(preview == c.preview);
    ExpectTabReady();
  }
}

TEST_F(SingleFileTest, OpenInputFileProposesAnOutputNameOverAChosenOne) {
  auto& input = Get<QLineEdit>("InputFileNameEdit");
  auto& output = Get<QLineEdit>("OutputFileNameEdit");
  platform_.save_file_answers.push_back(PathOf("chosen"));
  OpenOutputButton().click();
  EXPECT_EQ(output.text(), PathOf("chosen")) << "no extension of its own";

  platform_.open_file_answers.push_back(PathOf("letter.txt"));
  OpenInputButton().click();
  ASSERT_EQ(platform_.open_file_dialogs.size(), 1u);
  EXPECT_EQ(platform_.open_file_dialogs[0].filter,
            QStringLiteral("All files (*.*)|*.*|Text files (*.txt)|*.txt|XML files (*.xml)|*.xml"));
  EXPECT_EQ(input.text(), PathOf("letter.txt"));
  EXPECT_EQ(output.text(), PathOf("letter_out.txt"));

  // Cancelled: nothing changes.
  OpenInputButton().click();
  OpenOutputButton().click();
  EXPECT_EQ(input.text(), PathOf("letter.txt"));
  EXPECT_EQ(output.text(), PathOf("letter_out.txt"));
}

TEST_F(SingleFileTest, SaveDialogOffersTheFfdataFilterFirstOnlyInEFormFillerMode) {
  platform_.save_file_answers.push_back(std::nullopt);
  OpenOutputButton().click();

  window_.reset();
  WriteFile(ExecutableIni(), "[Trelvane]\neFormFiller=1\n");
  window_ = OpenWindow();
  const QString naming = Get<QComboBox>("OutputFileComboBox").currentText();
  const int output_charset = window_->State().Settings.OutputCharset;
  platform_.save_file_answers.push_back(PathOf("form.xml"));
  OpenOutputButton().click();

  ASSERT_EQ(platform_.save_file_dialogs.size(), 2u);
  EXPECT_EQ(platform_.save_file_dialogs[0].filter, QStringLiteral("Text files (*.txt)|*.txt"));
  EXPECT_EQ(
      platform_.save_file_dialogs[1].filter,
      QStringLiteral("ffdata files (*.ffdata)|*.ffdata|XML files (*.xml)|*.xml|Text files (*.txt)|*.txt"));
  EXPECT_EQ(Get<QLineEdit>("OutputFileNameEdit").text(), PathOf("form.xml"));
  EXPECT_EQ(Get<QComboBox>("OutputFileComboBox").currentText(), naming);
  EXPECT_EQ(window_->State().Settings.OutputCharset, output_charset);
}

// As a file manager's "Open with" starts the program with a file.
TEST_F(SingleFileTest, AFileGivenToTheWindowIsTakenAsOpenInputFileTakesIt) {
  window_->OpenInputFile(PathOf("letter.txt"));
  EXPECT_EQ(Get<QLineEdit>("InputFileNameEdit").text(), PathOf("letter.txt"));
  EXPECT_EQ(Get<QLineEdit>("OutputFileNameEdit").text(), PathOf("letter_out.txt"));
  EXPECT_TRUE(platform_.open_file_dialogs.empty());
}

TEST_F(SingleFileTest, ADroppedFileIsTakenAsTheInputFile) {
  WriteFile(PathOf("dropped.txt"), "x");
  WriteFile(PathOf("other.txt"), "x");
  auto& input = Get<QLineEdit>("InputFileNameEdit");
  auto& output = Get<QLineEdit>("OutputFileNameEdit");
  const QUrl file = QUrl::fromLocalFile(PathOf("dropped.txt"));

  for (QWidget* target : {static_cast<QWidget*>(window_.get()), static_cast<QWidget*>(&input),
                          Get<QPlainTextEdit>("OutputMemo").viewport()}) {
    SCOPED_TRACE(target->objectName().toStdString());
    input.setText(QStringLiteral("before"));
    output.setText(QStringLiteral("before"));
    const DropOutcome outcome = DragAndDrop(*target, {file}, Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.action, Qt::CopyAction) << "a move would let the file manager delete the file";
    EXPECT_EQ(input.text(), PathOf("dropped.txt"));
    EXPECT_EQ(output.text(), PathOf("dropped_out.txt"));
  }

  struct Refused {
    const char* what;
    QList<QUrl> urls;
    Qt::DropActions actions;
  };
  const Refused refused[] = {
      {"two files", {file, QUrl::fromLocalFile(PathOf("other.txt"))}, Qt::CopyAction},
      {"remote", {QUrl(QStringLiteral("https://example.com/a.txt"))}, Qt::CopyAction},
      {"folder", {QUrl::fromLocalFile(Folder())}, Qt::CopyAction},
      {"move only", {file}, Qt::MoveAction},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    input.setText(QStringLiteral("before"));
    EXPECT_FALSE(DragAndDrop(*window_, r.urls, r.actions).accepted);
    EXPECT_EQ(input.text(), QStringLiteral("before"));
  }
}

}  // namespace
}  // namespace trelvane
