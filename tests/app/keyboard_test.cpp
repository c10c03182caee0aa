// A single and a batch conversion without the mouse: Alt-key mnemonics,
// Enter in a file name, Ctrl+O, Ctrl+Tab to the next tab, Escape to stop.
// Built into the English and the Lithuanian test executables; the keys
// are read from the captions, so each language is driven by its own.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include "captions.h"
#include "memo.h"
#include "window_test_support.h"

namespace trelvane {
namespace {

class KeyboardTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window_ = OpenWindow();
    window_->show();
    QApplication::setActiveWindow(window_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }

  // Alt and the mnemonic letter of that control's caption.
  void PressMnemonic(const char* control_name) {
    QWidget& control = Find<QWidget>(*window_, control_name);
    const QString caption = control.property("text").toString();
    const QChar letter = MnemonicOf(caption);
    ASSERT_FALSE(letter.isNull()) << control_name;
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window_.get();
    auto* button = qobject_cast<QAbstractButton*>(&control);
    if (button == nullptr) {
      QTest::keyClick(focus, letter.toLower().toLatin1(), Qt::AltModifier);
      return;
    }
    // A button shows itself pressed for a moment before it clicks.
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(focus, letter.toLower().toLatin1(), Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !clicked.isEmpty(); })) << control_name << " was not clicked";
  }

  void Type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window_.get(), key,
                    modifiers);
  }

  std::unique_ptr<TTrelvaneForm> window_;
};

TEST_F(KeyboardTest, ASingleFileIsConvertedWithTheKeyboard) {
  const QString input = root_.path() + QStringLiteral("/laiskas.txt");
  WriteFile(input, QByteArray("\xD0iauli\xF8"));  // Windows-1257, detected
  PressMnemonic("InputFileNameLabel");
  EXPECT_EQ(QApplication::focusWidget(), &Find<QLineEdit>(*window_, "InputFileNameEdit"));
  Type(input);
  PressMnemonic("OutputFileNameLabel");
  EXPECT_EQ(QApplication::focusWidget(), &Find<QLineEdit>(*window_, "OutputFileNameEdit"));
  const QString output = root_.path() + QStringLiteral("/laiskas_utf8.txt");
  Type(output);
  Press(Qt::Key_Return);
  EXPECT_EQ(ReadFile(output), QByteArray("\xEF\xBB\xBF\xC5\xA0iauli\xC5\xB3"));
  EXPECT_FALSE(MemoLines(Find<QPlainTextEdit>(*window_, "ResultsMemo")).isEmpty());

  // Alt and the Convert button's letter converts again; Enter in the input
  // name too.
  QFile::remove(output);
  PressMnemonic("ConvertSingleFileButton");
  EXPECT_TRUE(QFile::exists(output));
  QFile::remove(output);
  PressMnemonic("InputFileNameLabel");
  Press(Qt::Key_Enter);
  EXPECT_TRUE(QFile::exists(output));
  EXPECT_TRUE(platform_.messages.empty());

  // Ctrl+O opens the input file dialog, from the other tabs as well.
  Find<QTabWidget>(*window_, "TrelvanePageControl").setCurrentIndex(2);
  Press(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(platform_.open_file_dialogs.size(), 1u);
  EXPECT_EQ(Find<QTabWidget>(*window_, "TrelvanePageControl").currentIndex(), 0);
}

TEST_F(KeyboardTest, ABatchIsStartedAndStoppedWithTheKeyboard) {
  const QString in = root_.path() + QStringLiteral("/in/");
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) WriteFile(in + QLatin1String(name), "\xD0");
  auto& pages = Find<QTabWidget>(*window_, "TrelvanePageControl");
  pages.setFocus();
  Press(Qt::Key_Tab, Qt::ControlModifier);
  ASSERT_EQ(pages.currentWidget(), &Find<QWidget>(*window_, "TabSheetBatchConvert"));
  PressMnemonic("InputDirectoryNameLabel");
  Type(in);
  PressMnemonic("OutputDirectoryNameLabel");
  Type(root_.path() + QStringLiteral("/out/"));
  // Escape after the first file stops the run.
  bool escaped = false;
  platform_.on_process_events = [&] {
    if (escaped) return;
    escaped = true;
    Press(Qt::Key_Escape);
  };
  PressMnemonic("StartBatchConversionButton");
  EXPECT_TRUE(escaped);
  EXPECT_EQ(QDir(root_.path() + QStringLiteral("/out")).entryList(QDir::Files).size(), 1);
  EXPECT_TRUE(Find<QPushButton>(*window_, "StartBatchConversionButton").isEnabled());
  EXPECT_FALSE(Find<QPushButton>(*window_, "StopBatchConversionButton").isEnabled());
  // The output directory was announced before it was made.
  EXPECT_EQ(platform_.messages.size(), 1u);
}

}  // namespace
}  // namespace trelvane
