// The "Batch convert" tab driven as a user would: real directory trees, the
// real window offscreen, dialogs and event processing answered by the
// scripted platform layer.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "memo.h"
#include "trelvane/source_charset.h"
#include "window_test_support.h"

namespace trelvane {
namespace {

// The bytes D0 and F8 are the Windows-1257 letters U+0160 and U+0173. The "i" after \xD0 is no
// hexadecimal digit, so the escape ends there.
const QByteArray kSiauliai1257("\xD0iauli\xF8");
// The same word as the converter writes it: the byte order mark EF BB BF, then C5 A0 and C5 B3 for
// the two letters that are not ASCII.
const QByteArray kSiauliaiUtf8Bom("\xEF\xBB\xBF\xC5\xA0iauli\xC5\xB3");

// Each test opens its own window on the batch tab and works in two directories under root_. A test
// acts in the middle of a run through platform_.on_process_events, which the run reaches after
// each file; messages and directory dialogs are recorded in platform_ and read afterwards.
class BatchTabTest : public WindowTest {
 protected:
  // The output directory is made beforehand, so an ordinary run shows no message about creating
  // it. The input directory is left to the tests, some of which need it missing.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(Out()));
    window_ = OpenWindow();
    Find<QTabWidget>(*window_, "TrelvanePageControl")
        .setCurrentWidget(&Find<QWidget>(*window_, "TabSheetBatchConvert"));
  }

  QString In() const { return root_.path() + QStringLiteral("/in"); }
  QString Out() const { return root_.path() + QStringLiteral("/out"); }

  QLineEdit& Edit(const char* name) { return Find<QLineEdit>(*window_, name); }
  QPushButton& Button(const char* name) { return Find<QPushButton>(*window_, name); }
  QPushButton& Start() { return Button("StartBatchConversionButton"); }
  QPushButton& Stop() { return Button("StopBatchConversionButton"); }
  QStringList Results() { return MemoLines(Find<QPlainTextEdit>(*window_, "ResultsMemo")); }
  // The texts of the message boxes shown; a box is titled "Error" exactly
  // when its text reports one.
  QStringList Messages() const {
    QStringList texts;
    for (const ScriptedPlatform::Message& m : platform_.messages) {
      const bool error = m.text.startsWith(QStringLiteral("Error: "));
      // The type is compared whenever a test asks for the texts, so tests that look only at the
      // wording cover the kind of box too.
      EXPECT_EQ(m.type, error ? MessageType::kError : MessageType::kInformation) << m.text.toStdString();
      texts << m.text;
    }
    return texts;
  }

  // Fills the three edits a run reads. Extensions are separated by semicolons, as in "txt;xml".
  void Directories(const QString& input, const QString& output,
                   const QString& extensions = QStringLiteral("txt")) {
    Edit("InputDirectoryNameEdit").setText(input);
    Edit("OutputDirectoryNameEdit").setText(output);
    Edit("FileExtensionsEdit").setText(extensions);
  }

  // The lines that end a run's report when nothing was lost, changed or failed. Tests append the
  // further count lines with <<.
  static QStringList Report(int count) {
    return {QStringLiteral("Conversion completed."),
            QStringLiteral("Number of converted files: %1").arg(count)};
  }

  // Not true of a new window, whose two buttons are both enabled; the first Start or Stop click
  // brings this state about.
  bool Idle() {
    return Start().isEnabled() && !Stop().isEnabled() && window_->cursor().shape() == Qt::ArrowCursor;
  }
  // Not the opposite of Idle(): after Stop is clicked during a run the buttons have already
  // swapped while the cursor still waits, and then neither function returns true.
  bool Busy() {
    return !Start().isEnabled() && Stop().isEnabled() && window_->cursor().shape() == Qt::WaitCursor;
  }

  // A member of the derived class is destroyed before those of WindowTest, so the window closes
  // while the base's members still exist.
  std::unique_ptr<TTrelvaneForm> window_;
};

// Three of the five files match "txt;xml": a.txt, c.xml and, because the case of an extension does
// not count, b.TXT two levels down. Every count of 3 below comes from these.
TEST_F(BatchTabTest, ConvertsTheMirroredTreeAndReports) {
  WriteFile(In() + QStringLiteral("/a.txt"), kSiauliai1257);
  WriteFile(In() + QStringLiteral("/sub/deeper/b.TXT"), kSiauliai1257);
  WriteFile(In() + QStringLiteral("/c.xml"), kSiauliai1257);
  WriteFile(In() + QStringLiteral("/d.dat"), kSiauliai1257);
  WriteFile(In() + QStringLiteral("/empty/skip.dat"), "x");
  // The pickers' form: both texts end with a delimiter; the output is made.
  Directories(In() + QLatin1Char('/'), Out() + QStringLiteral("/a/b/"), QStringLiteral("txt;xml"));
  Find<QCheckBox>(*window_, "IncludeSubdirectoriesCheckBox").setChecked(true);
  // Old lines in both memos show that a run empties them at its start; neither may be left at the
  // end.
  AppendMemoLine(Find<QPlainTextEdit>(*window_, "ResultsMemo"), QStringLiteral("from before"));
  AppendMemoLine(Find<QPlainTextEdit>(*window_, "OutputMemo"), QStringLiteral("from before"));

  bool busy_between_files = true;
  // The flag is combined with its earlier value, so one call that finds the window not busy is
  // remembered to the end.
  platform_.on_process_events = [&] { busy_between_files = busy_between_files && Busy(); };
  // The click returns only when the whole run is over, so everything after it looks at the
  // finished state.
  Start().click();

  const QString out = Out() + QStringLiteral("/a/b");
  // The message repeats the directory as it was typed, final slash included. It is asserted
  // because messages[0] is read next.
  ASSERT_EQ(Messages(),
            QStringList{QStringLiteral("Output directory\r\n") + Out() +
                        QStringLiteral("/a/b/\r\ndoes not exist.\r\nThe directory will be created.")});
  EXPECT_EQ(platform_.messages[0].type, MessageType::kInformation);
  EXPECT_EQ(platform_.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(platform_.messages[0].form, window_.get());
  EXPECT_EQ(ReadFile(out + QStringLiteral("/a.txt")), kSiauliaiUtf8Bom);
  EXPECT_EQ(ReadFile(out + QStringLiteral("/sub/deeper/b.TXT")), kSiauliaiUtf8Bom);
  EXPECT_EQ(ReadFile(out + QStringLiteral("/c.xml")), kSiauliaiUtf8Bom);
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/d.dat")));
  // A subdirectory without a matching file gets no counterpart in the output.
  EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/empty")));
  EXPECT_EQ(ReadFile(In() + QStringLiteral("/a.txt")), kSiauliai1257);

  // Events are processed once per converted file, not per file found: the two .dat files add no
  // call.
  EXPECT_EQ(platform_.process_events_calls, 3);
  EXPECT_TRUE(busy_between_files);
  EXPECT_TRUE(Idle());
  EXPECT_EQ(Results(), Report(3));
  // The output memo stays empty although three files became UTF-8, because the "Single file" tab
  // is not the one shown; the next test shows it.
  EXPECT_TRUE(MemoLines(Find<QPlainTextEdit>(*window_, "OutputMemo")).isEmpty());
  // The cursor is back at the start, so a long report is read from its top.
  EXPECT_EQ(Find<QPlainTextEdit>(*window_, "ResultsMemo").textCursor().position(), 0);
  // The state keeps the text as typed, with its final delimiter.
  EXPECT_EQ(window_->State().InputDirectory, In() + QLatin1Char('/'));
  EXPECT_EQ(window_->State().Settings.FileExtensions, "txt;xml");
}

// A user who switches to the "Single file" tab during a run sees there what
// each later file's conversion shows: its detected charset and its UTF-8
// text; the completion report follows what the last file left.
TEST_F(BatchTabTest, TheSingleFileMemosFollowARunWhileThatTabIsShown) {
  WriteFile(In() + QStringLiteral("/a.txt"), kSiauliai1257);
  WriteFile(In() + QStringLiteral("/b.txt"), kSiauliai1257);
  Directories(In(), Out());
  // The first call comes after the first file is converted, so the tab changes between the two
  // files. Later calls set the same tab again and change nothing.
  platform_.on_process_events = [&] {
    Find<QTabWidget>(*window_, "TrelvanePageControl")
        .setCurrentWidget(&Find<QWidget>(*window_, "TabSheetSingle"));
  };
  Start().click();
  // The charset is worded as the input list shows it, so the expected text is taken from that
  // list.
  const QString detected =
      QStringLiteral("Autodetected charset: ") +
      Find<QComboBox>(*window_, "InputFileFormatComboBox").itemText(InputListPosition(kWindows1257));
  // Two files are converted but only one detection line appears: the first file was finished
  // before the tab was shown.
  EXPECT_EQ(Results(), QStringList{detected} + Report(2));
  // The memo shows the decoded text without the byte order mark that the file begins with.
  EXPECT_EQ(MemoLines(Find<QPlainTextEdit>(*window_, "OutputMemo")),
            QStringList{QStringLiteral("\u0160iauli\u0173")});
}

// The box lies on the "Single file" tab and serves batch runs as well.
TEST_F(BatchTabTest, AllCharactersBoxAppliesToEveryFileOfARun) {
  // In Windows-1257 the byte 80 is the euro sign, D0 is U+0160 and, in the other file, B0 is the
  // degree sign. With the box checked all of them reach the output: as E2 82 AC, C5 A0 and C2 B0.
  WriteFile(In() + QStringLiteral("/a.txt"), "\x80 \xD0");
  WriteFile(In() + QStringLiteral("/sub/b.txt"), "\xB0");
  Directories(In(), Out());
  Find<QComboBox>(*window_, "InputFileFormatComboBox").setCurrentIndex(InputListPosition(kWindows1257));
  Find<QCheckBox>(*window_, "IncludeSubdirectoriesCheckBox").setChecked(true);
  Find<QCheckBox>(*window_, "AllCharactersCheckBox").setChecked(true);
  Start().click();
  EXPECT_EQ(Results(), Report(2));
  EXPECT_EQ(ReadFile(Out() + QStringLiteral("/a.txt")), QByteArray("\xEF\xBB\xBF\xE2\x82\xAC \xC5\xA0"));
  EXPECT_EQ(ReadFile(Out() + QStringLiteral("/sub/b.txt")), QByteArray("\xEF\xBB\xBF\xC2\xB0"));
}

// The list lies on the "Single file" tab and serves batch runs as well; the
// report sums the line endings changed.
TEST_F(BatchTabTest, LineEndingsListAppliesToEveryFileOfARun) {
  WriteFile(In() + QStringLiteral("/a.txt"), "a\nb\n");
  // Only the line feed after "d" changes here, as "c" already ends in CR LF. With the two of a.txt
  // that makes the 3 reported; the final 1A byte is removed but not counted.
  WriteFile(In() + QStringLiteral("/b.txt"), "c\r\nd\n\x1A");
  Directories(In(), Out());
  Find<QComboBox>(*window_, "InputFileFormatComboBox").setCurrentIndex(InputListPosition(kWindows1257));
  // The entry at position 2 writes CR LF, as the expected files show.
  Find<QComboBox>(*window_, "LineEndingsComboBox").setCurrentIndex(2);
  Start().click();
  EXPECT_EQ(Results(), Report(2) << QStringLiteral("Line endings changed: 3"));
  // The literal is split after \xBF because the "a" that follows is a hexadecimal digit and would
  // be read as part of the escape.
  EXPECT_EQ(ReadFile(Out() + QStringLiteral("/a.txt")), QByteArray("\xEF\xBB\xBF"
                                                                   "a\r\nb\r\n"));
  EXPECT_EQ(ReadFile(Out() + QStringLiteral("/b.txt")), QByteArray("\xEF\xBB\xBF"
                                                                   "c\r\nd\r\n"));
}

TEST_F(BatchTabTest, AfterTheReportTheFocusIsOnTheInputDirectoryButton) {
  WriteFile(In() + QStringLiteral("/a.txt"), "abc");
  window_->show();
  window_->activateWindow();
  QCoreApplication::processEvents();
  // Without an active window QApplication::focusWidget() returns null and the focus checks below
  // would mean nothing.
  ASSERT_TRUE(window_->isActiveWindow());
  Start().setFocus();
  // The results box has the focus in between, as the report is written.
  bool results_had_focus = false;
  auto& results = Find<QPlainTextEdit>(*window_, "ResultsMemo");
  // The watch ends with this test: focus still moves when the window closes.
  QObject watch;
  // `watch` is the connection's context object. It is destroyed before results_had_focus, which
  // the lambda refers to, so no late focus change can write to a variable that is gone.
  QObject::connect(qApp, &QApplication::focusChanged, &watch,
                   [&](QWidget*, QWidget* now) { results_had_focus = results_had_focus || now == &results; });

  Directories(In(), Out());
  Start().click();
  EXPECT_EQ(Results(), Report(1));
  EXPECT_TRUE(results_had_focus);
  EXPECT_EQ(QApplication::focusWidget(), &Button("OpenInputDirectoryButton"));

  // A way out without a report leaves the focus where it was.
  Button("OpenOutputDirectoryButton").setFocus();
  // An empty input directory ends the run with a message before any report is written.
  Directories(QString(), Out());
  Start().click();
  EXPECT_EQ(QApplication::focusWidget(), &Button("OpenOutputDirectoryButton"));
}

TEST_F(BatchTabTest, ChecksOfTheDirectoriesEndTheRunWithTheirMessage) {
  WriteFile(In() + QStringLiteral("/a.txt"), kSiauliai1257);
  WriteFile(root_.path() + QStringLiteral("/plain-file"), "x");
  struct Case {
    const char* name;
    QString input;
    QString output;
    QStringList messages;
    QStringList results;
  };
  const QString missing = root_.path() + QStringLiteral("/missing");
  // The path leads through a plain file, so no directory can be made there. The run first says
  // that it will create it and then reports the failure.
  const QString blocked = root_.path() + QStringLiteral("/plain-file/out/");
  // Only the missing input directory still ends in a report, with a count of 0; the other cases
  // leave the results box empty.
  const std::vector<Case> cases = {
      {"input empty", QString(), Out(), {QStringLiteral("Please select input directory.")}, {}},
      {"input missing",
       missing,
       Out(),
       {QStringLiteral("Error: input directory\r\n") + missing + QStringLiteral("\r\ndoes not exist")},
       Report(0)},
      {"output empty", In(), QString(), {QStringLiteral("Please select output directory.")}, {}},
      {"output cannot be made",
       In(),
       blocked,
       {QStringLiteral("Output directory\r\n") + blocked +
            QStringLiteral("\r\ndoes not exist.\r\nThe directory will be created."),
        QStringLiteral("Error: failed to create\r\n") + blocked + QStringLiteral("\r\ndirectory.")},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_.messages.clear();
    // Added anew for each case, since each click must empty the box even when the run ends at a
    // check.
    AppendMemoLine(Find<QPlainTextEdit>(*window_, "ResultsMemo"), QStringLiteral("from before"));
    Directories(c.input, c.output);
    Start().click();
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(Results(), c.results);
    EXPECT_TRUE(Idle());
  }
  // No case got as far as a file.
  EXPECT_EQ(platform_.process_events_calls, 0);
  EXPECT_TRUE(QDir(Out()).isEmpty());
}

TEST_F(BatchTabTest, ACharsetListWithoutSelectionIsAskedForOnceAndNothingIsConverted) {
  // Two files, so that a message shown per file instead of per run would appear twice.
  for (const char* name : {"/a.txt", "/b.txt"}) WriteFile(In() + QLatin1String(name), "abc");
  Directories(In(), Out());
  struct Case {
    const char* list;
    QString message;
  };
  for (const Case& c :
       {Case{"InputFileFormatComboBox", QStringLiteral("Please select input file charset.")},
        Case{"OutputFileFormatComboBox", QStringLiteral("Please select output file charset.")}}) {
    SCOPED_TRACE(c.list);
    platform_.messages.clear();
    auto& list = Find<QComboBox>(*window_, c.list);
    const int chosen = list.currentIndex();
    list.setCurrentIndex(-1);
    Start().click();
    // The selection is put back at once, so the next round lacks only the list it is about.
    list.setCurrentIndex(chosen);
    EXPECT_EQ(Messages(), QStringList{c.message});
    EXPECT_TRUE(Results().isEmpty());
    EXPECT_TRUE(Idle());
  }
  EXPECT_EQ(platform_.process_events_calls, 0);
  EXPECT_TRUE(QDir(Out()).isEmpty());
}

TEST_F(BatchTabTest, ProgressGoesByItemAndAnEmptyItemLeavesIt) {
  for (const char* name : {"/a.txt", "/b.txt", "/c.txt"}) WriteFile(In() + QLatin1String(name), "abc");
  // No file has the extension "none", so the second item has nothing to count and must leave the
  // display of the first as it is.
  Directories(In(), Out(), QStringLiteral("txt;none"));
  std::vector<std::pair<int, QString>> seen;
  platform_.on_process_events = [&] {
    seen.emplace_back(Find<QProgressBar>(*window_, "ConvertProgressBar").value(),
                      Find<QLabel>(*window_, "ConvertProgressLabel").text());
  };
  Start().click();

  const auto label = [](int percent) {
    return QStringLiteral("Conversion progress: %1 % of \"txt\" extension files").arg(percent);
  };
  // Percentages are rounded down: 1 of 3 gives 33, 2 of 3 gives 66, and the last file gives 100.
  const std::vector<std::pair<int, QString>> expected = {{33, label(33)}, {66, label(66)}, {100, label(100)}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Find<QProgressBar>(*window_, "ConvertProgressBar").value(), 100);
  auto& caption = Find<QLabel>(*window_, "ConvertProgressLabel");
  // The caption still speaks of "txt" after the empty item "none" has been passed.
  EXPECT_EQ(caption.text(), label(100));
  // Shown whole, and a screen reader hears the same.
  EXPECT_GE(caption.width(), caption.sizeHint().width());
  EXPECT_EQ(caption.accessibleName(), label(100));
  EXPECT_EQ(Results(), Report(3));

  // No items at all: the bar starts over and nothing is counted.
  Directories(In(), Out(), QStringLiteral("  "));
  // Blanks alone make no item. The bar stood at 100 from the first run, so the 0 below comes from
  // this one.
  Start().click();
  EXPECT_EQ(Find<QProgressBar>(*window_, "ConvertProgressBar").value(), 0);
  EXPECT_EQ(Find<QLabel>(*window_, "ConvertProgressLabel").text(), QStringLiteral("0 %"));
  EXPECT_EQ(Results(), Report(0));
}

TEST_F(BatchTabTest, StopDuringARunFinishesTheFileAndTheNextRunIsWhole) {
  for (const char* name : {"/a.txt", "/b.txt", "/c.txt"}) WriteFile(In() + QLatin1String(name), "abc");
  // The second item "*" matches the same files again, so a stop that ended only the current item
  // would let the run go on with it.
  Directories(In(), Out(), QStringLiteral("txt;*"));
  bool swapped_at_once = false;
  bool still_busy_cursor = false;
  platform_.on_process_events = [&] {
    // Only the call after the first file acts.
    if (platform_.process_events_calls != 1) return;
    Stop().click();
    // The click swaps the buttons at once, while the run is still on the call stack; the cursor
    // changes back only when the run has ended.
    swapped_at_once = Start().isEnabled() && !Stop().isEnabled();
    still_busy_cursor = window_->cursor().shape() == Qt::WaitCursor;
  };
  Start().click();

  EXPECT_TRUE(swapped_at_once);
  EXPECT_TRUE(still_busy_cursor);
  // A second call would mean that another file was converted after the stop.
  EXPECT_EQ(platform_.process_events_calls, 1);
  EXPECT_EQ(Results(), Report(1));
  EXPECT_EQ(QDir(Out()).entryList(QDir::Files).size(), 1);
  EXPECT_TRUE(Idle());

  // The flag belongs to the stopped run; the next one converts everything.
  platform_.on_process_events = nullptr;
  // The second run goes into an output directory that already holds a file; that file is converted
  // again and counted.
  Start().click();
  EXPECT_EQ(Results(), Report(6));  // three by "txt", the same three again by "*"
  EXPECT_TRUE(Idle());
}

TEST_F(BatchTabTest, StartClickedWhileAStoppedRunUnwindsBeginsNoSecondRun) {
  for (const char* name : {"/a.txt", "/b.txt", "/c.txt"}) WriteFile(In() + QLatin1String(name), "abc");
  Directories(In(), Out());
  platform_.on_process_events = [&] {
    // Without this condition a second run, if one began, would be stopped by the same hook.
    if (platform_.process_events_calls != 1) return;
    Stop().click();
    // A click on a disabled button does nothing, so without this condition the test would pass
    // without ever trying a second start.
    ASSERT_TRUE(Start().isEnabled());
    // This click arrives inside the first run, below the outer click on the call stack. It must be
    // ignored, even though the button is enabled.
    Start().click();
  };
  Start().click();

  // A nested run would have processed events again and raised this count.
  EXPECT_EQ(platform_.process_events_calls, 1);
  EXPECT_EQ(Results(), Report(1));
  EXPECT_EQ(Messages(), QStringList());
  EXPECT_TRUE(Idle());
}

TEST_F(BatchTabTest, StopWhileIdleOnlySwapsTheButtons) {
  WriteFile(In() + QStringLiteral("/a.txt"), "abc");
  // At program start both buttons are enabled.
  ASSERT_TRUE(Start().isEnabled());
  ASSERT_TRUE(Stop().isEnabled());
  Stop().click();
  EXPECT_TRUE(Idle());
  // The request is stored even though no run is there to see it. The next start has to clear it,
  // or that run would stop early.
  EXPECT_TRUE(window_->BatchStopRequested());
  EXPECT_TRUE(Results().isEmpty());

  Directories(In(), Out());
  Start().click();
  EXPECT_FALSE(window_->BatchStopRequested());
  EXPECT_EQ(Results(), Report(1));
  EXPECT_EQ(ReadFile(Out() + QStringLiteral("/a.txt")), QByteArray("\xEF\xBB\xBF"
                                                                   "abc"));
}

TEST_F(BatchTabTest, ClosingDuringARunStopsItSavesAndThenCloses) {
  for (const char* name : {"/a.txt", "/b.txt", "/c.txt"}) WriteFile(In() + QLatin1String(name), "abc");
  // The extension list differs from the saved one, so closing has something to write.
  Directories(In(), Out(), QStringLiteral("txt;c"));
  window_->show();
  // Both flags start with the value that fails, so a hook that never ran cannot pass for success.
  bool closed_at_once = true;
  bool open_while_unwinding = false;
  platform_.on_process_events = [&] {
    if (platform_.process_events_calls != 1) return;
    // close() returns false because the window refuses to close during the run; the refusal also
    // requests the stop.
    closed_at_once = window_->close();
    open_while_unwinding =
        window_->isVisible() && window_->LastSettingsSave() == SaveOutcome::kNothingChanged;
  };
  // When this click returns the run has unwound and the postponed close has taken place.
  Start().click();

  EXPECT_FALSE(closed_at_once);
  EXPECT_TRUE(open_while_unwinding);
  EXPECT_EQ(platform_.process_events_calls, 1);
  // The window object outlives its closing, so its report can still be read.
  EXPECT_EQ(Results(), Report(1));
  EXPECT_FALSE(window_->isVisible());
  EXPECT_EQ(window_->LastSettingsSave(), SaveOutcome::kWritten);  // FormClose ran, once the run was out
  // The edit's text reached the settings when the run began, and the close wrote it to the user's
  // file.
  EXPECT_TRUE(ReadFile(UserIni()).contains("file_extensions=txt;c"));
}

TEST_F(BatchTabTest, AFileThatVanishesMidRunIsReportedAndTheRunStaysBusy) {
  WriteFile(In() + QStringLiteral("/a.txt"), "abc");
  WriteFile(In() + QStringLiteral("/b.txt"), "abc");
  Directories(In(), Out());
  bool busy_after_vanished_file = false;
  platform_.on_process_events = [&] {
    // Both inputs are removed after the first file, so the test does not depend on which one the
    // run takes first: the other is missing when its turn comes.
    if (platform_.process_events_calls == 1) {
      QFile::remove(In() + QStringLiteral("/a.txt"));
      QFile::remove(In() + QStringLiteral("/b.txt"));
    } else {
      // This is the call after the failed file; a failure processes events as a conversion does
      // and does not end the run.
      busy_after_vanished_file = Busy();
    }
  };
  Start().click();

  ASSERT_EQ(platform_.messages.size(), 1u) << Messages().join(QLatin1Char('|')).toStdString();
  // Only the beginning is compared, because the name that follows depends on the order of the
  // files.
  EXPECT_TRUE(platform_.messages[0].text.startsWith(QStringLiteral("Error: Unable to open input file:\r\n")));
  EXPECT_TRUE(busy_after_vanished_file);
  // The vanished file is a failure, not a converted file.
  EXPECT_EQ(Results(), Report(1) << QStringLiteral("Number of failed files: 1"));
  EXPECT_TRUE(Idle());
}

// Only files written count as converted, and only they among the files with
// characters left out or changed; a file that could not be written is said
// in a message and counted on its own line.
TEST_F(BatchTabTest, TheReportCountsTheFilesWrittenAndApartTheFailedAndTheLossyOnes) {
  WriteFile(In() + QStringLiteral("/clean.txt"), kSiauliai1257);
  WriteFile(In() + QStringLiteral("/lossy.txt"), "\x81\xD0");  // 0x81: no character in Windows-1257
  WriteFile(In() + QStringLiteral("/blocked.txt"), "\x81\xD0");
  // A directory already bears the output's name, so the file cannot be written there.
  ASSERT_TRUE(QDir().mkpath(Out() + QStringLiteral("/blocked.txt")));
  // The charset is chosen by hand, so that the result does not hang on what detection makes of two
  // bytes.
  Find<QComboBox>(*window_, "InputFileFormatComboBox").setCurrentIndex(InputListPosition(kWindows1257));
  Directories(In(), Out());
  Start().click();

  EXPECT_EQ(Messages(), QStringList{QStringLiteral("Error: Unable to write output file.")});
  // blocked.txt holds the same lossy bytes as lossy.txt but was not written, so it counts as
  // failed and not as lossy: 1 and 1, with 2 files converted.
  EXPECT_EQ(Results(), Report(2) << QStringLiteral("Files with characters left out or changed: 1")
                                 << QStringLiteral("Number of failed files: 1"));
  EXPECT_EQ(ReadFile(Out() + QStringLiteral("/clean.txt")), kSiauliaiUtf8Bom);
  // The byte 81 is left out, and only D0 remains, as C5 A0.
  EXPECT_EQ(ReadFile(Out() + QStringLiteral("/lossy.txt")), QByteArray("\xEF\xBB\xBF\xC5\xA0"));
  EXPECT_TRUE(Idle());

  // The same tree without the lossy files: a clean run reports the count alone.
  QFile::remove(In() + QStringLiteral("/lossy.txt"));
  QFile::remove(In() + QStringLiteral("/blocked.txt"));
  // The directory blocked.txt is still in the output, but no input file asks for that name any
  // more.
  Start().click();
  EXPECT_EQ(Results(), Report(1));
}

TEST_F(BatchTabTest, ANameThatIsNotUtf8IsConvertedUnderItsOwnNameNotMistakenForAnother) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows names are UTF-16 text: no name holds bytes that are not text";
#else
  namespace fs = std::filesystem;
  // encodeName gives the bytes the file system uses, so the paths can go on as bytes without
  // passing through QString.
  const fs::path in = QFile::encodeName(In()).toStdString();
  const fs::path out = QFile::encodeName(Out()).toStdString();
  fs::create_directories(in);
  // The name the window would make of the bad byte, and the bad name itself.
  WriteFile(In() + QStringLiteral("/a\uFFFD.txt"), "other file");
  const fs::path bad_name = in / "a\xD0.txt";
  // The file is opened by its bytes, since a QString cannot hold this name.
  std::FILE* file = std::fopen(bad_name.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("abc", file);
  std::fclose(file);
  // QTemporaryDir cannot name these files to remove them.
  struct RemoveOnExit {
    std::vector<fs::path> paths;
    // Removes the input and the output when the test is left. Removing a path that does not exist
    // does nothing, so a run that made no output is no trouble.
    ~RemoveOnExit() {
      for (const fs::path& path : paths) fs::remove(path);
    }
  } cleanup{{bad_name, out / "a\xD0.txt"}};
  Directories(In(), Out());
  Start().click();

  EXPECT_EQ(Messages(), QStringList());
  std::ifstream converted(out / "a\xD0.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(converted), {}),
            "\xEF\xBB\xBF"
            "abc");
  EXPECT_EQ(ReadFile(Out() + QStringLiteral("/a\uFFFD.txt")), QByteArray("\xEF\xBB\xBF"
                                                                         "other file"));
  EXPECT_EQ(Results(), Report(2));
#endif
}

TEST_F(BatchTabTest, PickersProposeTheOutputAndEndEveryTextWithADelimiter) {
  // Paths as the real pickers give them: with the system's separators.
  const auto N = [](const char* path) { return QDir::toNativeSeparators(QString::fromUtf8(path)); };
  auto& input = Edit("InputDirectoryNameEdit");
  auto& output = Edit("OutputDirectoryNameEdit");
  // Scripts the answer first, because the click opens the dialog and takes it at once. The record
  // of that dialog is returned so that its title and starting directory can be compared.
  const auto pick_input = [&](const QString& answer) {
    platform_.directory_answers.push_back(answer);
    Button("OpenInputDirectoryButton").click();
    return platform_.directory_dialogs.back();
  };
  const auto pick_output = [&](const QString& answer) {
    platform_.directory_answers.push_back(answer);
    Button("OpenOutputDirectoryButton").click();
    return platform_.directory_dialogs.back();
  };

  // A typed directory is not where the first pick opens.
  input.setText(N("/typed"));
  output.setText(N("/typed too"));
  auto dialog = pick_input(N("/data/Letters"));
  EXPECT_EQ(dialog.title, QStringLiteral("Select input directory"));
  // The start of the dialog comes from earlier picks alone, and there was none yet.
  EXPECT_EQ(dialog.initial_directory, QString());
  EXPECT_EQ(input.text(), N("/data/Letters/"));
  // The suffix goes before the final delimiter: "/data/Letters/" gives "/data/Letters_out/".
  EXPECT_EQ(output.text(), N("/data/Letters_out/"));

  // Cancelled: nothing changes, and the next pick still opens where the last one ended.
  dialog = pick_input(QString());
  EXPECT_EQ(dialog.initial_directory, N("/data/Letters/"));
  EXPECT_EQ(input.text(), N("/data/Letters/"));
  EXPECT_EQ(output.text(), N("/data/Letters_out/"));

  dialog = pick_output(N("/elsewhere/"));
  EXPECT_EQ(dialog.title, QStringLiteral("Select output directory"));
  // Picking an input also moved the place where the output dialog opens.
  EXPECT_EQ(dialog.initial_directory, N("/data/Letters_out/"));
  EXPECT_EQ(output.text(), N("/elsewhere/"));

  // A cancelled output pick empties the edit and where the next one opens.
  dialog = pick_output(QString());
  // The starting directory is read before the answer takes effect, so this dialog still opens at
  // the old place; only the one after it starts empty.
  EXPECT_EQ(dialog.initial_directory, N("/elsewhere/"));
  EXPECT_EQ(output.text(), QString());
  EXPECT_EQ(input.text(), N("/data/Letters/"));
  EXPECT_EQ(pick_output(QString()).initial_directory, QString());

  // The root, and a proposal that replaces what the output edit held.
  output.setText(N("/typed"));
  // The root already ends in its delimiter and gets no second one; the proposal becomes "/_out/".
  pick_input(N("/"));
  EXPECT_EQ(input.text(), N("/"));
  EXPECT_EQ(output.text(), N("/_out/"));
  EXPECT_EQ(pick_output(N("/x")).initial_directory, N("/_out/"));
  EXPECT_EQ(output.text(), N("/x/"));
  EXPECT_EQ(window_->State().InputDialogDirectory, N("/"));
  EXPECT_EQ(window_->State().OutputDialogDirectory, N("/x/"));
  EXPECT_TRUE(platform_.messages.empty());
}

// A folder dropped on the tab is taken as the input picker takes a chosen
// one; the drop is never a move, and a file or two folders change nothing here.
TEST_F(BatchTabTest, ADroppedFolderIsTakenAsTheInputDirectory) {
  ASSERT_TRUE(QDir().mkpath(In()));
  WriteFile(In() + QStringLiteral("/a.txt"), "x");
  auto& input = Edit("InputDirectoryNameEdit");
  auto& output = Edit("OutputDirectoryNameEdit");
  const QUrl folder = QUrl::fromLocalFile(In());
  // The edits are tried along with the window because a line edit accepts drops by itself and
  // could take the folder's address as text.
  for (QWidget* target : {static_cast<QWidget*>(window_.get()), static_cast<QWidget*>(&input),
                          static_cast<QWidget*>(&output)}) {
    SCOPED_TRACE(target->objectName().toStdString());
    // Set back for each target, so that no round passes on the texts of the one before.
    input.setText(QStringLiteral("before"));
    output.setText(QStringLiteral("before"));
    const DropOutcome outcome = DragAndDrop(*target, {folder}, Qt::CopyAction | Qt::MoveAction);
    EXPECT_TRUE(outcome.accepted);
    // A move is offered too. Had it been chosen, the program that began the drag could delete the
    // folder afterwards.
    EXPECT_EQ(outcome.action, Qt::CopyAction);
    EXPECT_EQ(input.text(), QDir::toNativeSeparators(In() + QStringLiteral("/")));
    EXPECT_EQ(output.text(), QDir::toNativeSeparators(In() + QStringLiteral("_out/")));
    EXPECT_EQ(window_->State().InputDialogDirectory, QDir::toNativeSeparators(In() + QStringLiteral("/")));
    EXPECT_EQ(window_->State().OutputDialogDirectory,
              QDir::toNativeSeparators(In() + QStringLiteral("_out/")));
  }
  input.setText(QStringLiteral("before"));
  EXPECT_FALSE(DragAndDrop(*window_, {folder, QUrl::fromLocalFile(Out())}, Qt::CopyAction).accepted);
  // Whether the file is accepted is left open here; only the input directory must stay as it was.
  DragAndDrop(*window_, {QUrl::fromLocalFile(In() + QStringLiteral("/a.txt"))}, Qt::CopyAction);
  EXPECT_EQ(input.text(), QStringLiteral("before"));
  // A drop takes the folder without opening the picker.
  EXPECT_TRUE(platform_.directory_dialogs.empty());
}

TEST_F(BatchTabTest, TheBoxDecidesWhetherTheNextRunDescends) {
  WriteFile(In() + QStringLiteral("/a.txt"), "abc");
  WriteFile(In() + QStringLiteral("/sub/b.txt"), "abc");
  Directories(In(), Out());
  auto& box = Find<QCheckBox>(*window_, "IncludeSubdirectoriesCheckBox");
  // Set explicitly, so that the first count does not rest on the box's default.
  box.setChecked(false);
  Start().click();
  EXPECT_EQ(Results(), Report(1));
  box.setChecked(true);
  // The setting follows the box at once, before the next run starts.
  EXPECT_TRUE(window_->State().Settings.IncludeSubdirectories);
  Start().click();
  // a.txt is converted a second time and counted with sub/b.txt; counts do not add up over runs.
  EXPECT_EQ(Results(), Report(2));
  EXPECT_TRUE(QFileInfo::exists(Out() + QStringLiteral("/sub/b.txt")));
}

}  // namespace
}  // namespace trelvane
