// The program's one message box: the real Qt box, offscreen, placed over
// the form; and the window's ShowCentredMessage going through the layer.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "centring.h"
#include "qt_platform.h"
#include "window_test_support.h"

namespace trelvane {
namespace {

struct SeenBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::StandardButtons buttons;
  bool stays_on_top = false;
  bool modal = false;
  QPoint position;  // outer top-left corner, as the form's
  QSize size;
  bool seen = false;
};

// Looks at the box as soon as it is up, then presses its first button.
void InspectNextBox(SeenBox& seen) {
  QTimer::singleShot(0, [&seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen.seen = true;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.format = box->textFormat();
    seen.buttons = box->standardButtons();
    seen.stays_on_top = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    seen.modal = box->isModal();
    seen.position = box->pos();
    seen.size = box->size();
    box->buttons().front()->click();
  });
}

TEST(MessageBox, RealBoxIsCentredOverTheFormStaysOnTopAndBreaksLines) {
  QWidget form;
  form.setGeometry(100, 50, 948, 608);
  form.show();
  form.move(100, 50);

  QtPlatform platform;
  SeenBox seen;
  InspectNextBox(seen);
  const int result =
      platform.ShowMessage(QStringLiteral("Input file does not exist.\r\nPlease select another input file."),
                           MessageType::kInformation, QMessageBox::Ok, &form);
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(result, QMessageBox::Ok);
  EXPECT_EQ(seen.title, QStringLiteral("Information"));
  EXPECT_EQ(seen.text, QStringLiteral("Input file does not exist.\nPlease select another input file."));
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_TRUE(seen.stays_on_top);
  EXPECT_TRUE(seen.modal);
  const WindowPosition expected =
      CentredOverForm(form.x(), form.y(), form.width(), form.height(), seen.size.width(), seen.size.height());
  EXPECT_EQ(seen.position, QPoint(expected.left, expected.top));
}

TEST(MessageBox, MarkupInTheTextIsShownAsItIs) {
  QWidget form;
  form.setGeometry(0, 0, 300, 200);
  form.show();
  QtPlatform platform;
  SeenBox seen;
  InspectNextBox(seen);
  platform.ShowMessage(QStringLiteral("Error: Unable to open input file:\r\n/tmp/<b>a&amp;b</b>.txt"),
                       MessageType::kInformation, QMessageBox::Ok, &form);
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.text, QStringLiteral("Error: Unable to open input file:\n/tmp/<b>a&amp;b</b>.txt"));
}

TEST(MessageBox, CaptionsAreTheStandardOnes) {
  EXPECT_EQ(MessageCaption(MessageType::kInformation), QStringLiteral("Information"));
  EXPECT_EQ(MessageCaption(MessageType::kWarning), QStringLiteral("Warning"));
  EXPECT_EQ(MessageCaption(MessageType::kError), QStringLiteral("Error"));
  EXPECT_EQ(MessageCaption(MessageType::kConfirmation), QStringLiteral("Confirmation"));
}

TEST(MessageBox, DialogFiltersBecomeQtNameFilters) {
  const QString open_filter =
      QStringLiteral("All files (*.*)|*.*|Text files (*.txt)|*.txt|XML files (*.xml)|*.xml");
  EXPECT_EQ(QtNameFilters(open_filter, PathStyle::kPosix),
            QStringLiteral("All files (*);;Text files (*.txt);;XML files (*.xml)"));
  EXPECT_EQ(QtNameFilters(open_filter, PathStyle::kWindows),
            QStringLiteral("All files (*.*);;Text files (*.txt);;XML files (*.xml)"));
  EXPECT_EQ(QtNameFilters(QStringLiteral("Text and XML|*.txt;*.xml"), PathStyle::kPosix),
            QStringLiteral("Text and XML (*.txt *.xml)"));
}

using CentredMessageTest = WindowTest;

TEST_F(CentredMessageTest, WindowSendsItsMessagesThroughThePlatformLayer) {
  auto window = OpenWindow();
  window->ShowCentredMessage(QStringLiteral("Please select input file."), MessageType::kInformation,
                             QMessageBox::Ok, window.get());
  ASSERT_EQ(platform_.messages.size(), 1u);
  EXPECT_EQ(platform_.messages[0].text, QStringLiteral("Please select input file."));
  EXPECT_EQ(platform_.messages[0].type, MessageType::kInformation);
  EXPECT_EQ(platform_.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(platform_.messages[0].form, window.get());
}

}  // namespace
}  // namespace trelvane
