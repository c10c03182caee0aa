// The About tab's two web addresses: shown as links, opened in the browser
// through the platform layer by a click or by Enter on them.
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>

#include "about_page.h"
#include "window_test_support.h"

namespace trelvane {
namespace {

// Clicks and presses Enter in the memo of the window's third page and checks which addresses reach
// the scripted platform. SetUp opens and shows the window, switches to page index 2 and gathers
// the facts whose texts the tests search for. A test turns a line's text into a cursor, the cursor
// into a viewport point or the memo's own text cursor, and then compares
// platform_.opened_web_addresses, order included.
class AboutTabTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window_ = OpenWindow();
    window_->show();
    Find<QTabWidget>(*window_, "TrelvanePageControl").setCurrentIndex(2);
    facts_ = ThisBuildAboutFacts(QString());
  }

  QPlainTextEdit& Memo() { return Find<QPlainTextEdit>(*window_, "AboutMemo"); }

  // A cursor `offset` characters into the line that reads `text`.
  QTextCursor CursorIn(const QString& text, int offset) {
    // The whole line has to match, so an address is found only where it stands on a line by
    // itself; the first match is used.
    for (QTextBlock block = Memo().document()->begin(); block.isValid(); block = block.next()) {
      if (block.text() != text) continue;
      QTextCursor cursor(block);
      cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, offset);
      return cursor;
    }
    // ADD_FAILURE records the failure but does not leave the function, so a valid cursor at the
    // start of the document is still returned.
    ADD_FAILURE() << "no line " << text.toStdString();
    return QTextCursor(Memo().document());
  }

  // The click goes to the viewport, because cursorRect() gives its rectangles in viewport
  // coordinates.
  void ClickAt(QPoint point) { QTest::mouseClick(Memo().viewport(), Qt::LeftButton, {}, point); }

  std::unique_ptr<TTrelvaneForm> window_;
  AboutFacts facts_;
};

TEST_F(AboutTabTest, AClickOnAWebAddressOpensItInTheBrowser) {
  for (const QString& address : {facts_.maker_url, facts_.online_url}) {
    // charFormat() describes the character before the cursor; three characters in, that is one of
    // the address itself.
    const QTextCursor inside = CursorIn(address, 3);
    EXPECT_TRUE(inside.charFormat().isAnchor()) << "shown as a link";
    ClickAt(Memo().cursorRect(inside).center());
  }
  EXPECT_EQ(platform_.opened_web_addresses, std::vector<QString>({facts_.maker_url, facts_.online_url}));
}

TEST_F(AboutTabTest, AClickBesideAnAddressOrOnWordsOpensNothing) {
  QTextCursor end = CursorIn(facts_.maker_url, 0);
  end.movePosition(QTextCursor::EndOfBlock);
  // 40 pixels right of the line's end: still on the row of the address, but past its last
  // character.
  ClickAt(Memo().cursorRect(end).center() + QPoint(40, 0));
  const QStringList lines = AboutLines(facts_);
  ClickAt(Memo().cursorRect(CursorIn(lines[5], 5)).center());
  EXPECT_TRUE(platform_.opened_web_addresses.empty());
}

TEST_F(AboutTabTest, EnterOnAnAddressOpensIt) {
  Memo().setFocus();
  // Offset 0 checks that the very start of the address counts as being on it. The second Enter, on
  // an ordinary line, must add no entry.
  Memo().setTextCursor(CursorIn(facts_.online_url, 0));
  QTest::keyClick(&Memo(), Qt::Key_Return);
  Memo().setTextCursor(CursorIn(AboutLines(facts_)[0], 2));
  QTest::keyClick(&Memo(), Qt::Key_Return);
  EXPECT_EQ(platform_.opened_web_addresses, std::vector<QString>({facts_.online_url}));
}

}  // namespace
}  // namespace trelvane
