// Every caption of the window shown whole, at the default font and at 13
// points, and an Alt-key mnemonic on every button, check box and labelled
// field without two alike on one tab. Built into the English and into the
// Lithuanian test executable, so both languages are checked.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>

#include <optional>

#include "captions.h"
#include "window_test_support.h"

namespace trelvane {
namespace {

// Where a caption's text lies, in its parent's coordinates, and whether it
// fits the room its control gives it.
struct CaptionPlace {
  QRect text;
  bool fits = false;
};

std::optional<CaptionPlace> PlaceOfCaption(const QWidget& control) {
  const QFontMetrics metrics = control.fontMetrics();
  const auto place = [&](const QString& text, Qt::Alignment alignment, const QRect& room) {
    const QSize size = metrics.size(Qt::TextShowMnemonic, text);
    const QRect rect = QStyle::alignedRect(control.layoutDirection(), alignment, size, room);
    return CaptionPlace{rect.translated(control.pos()), room.contains(rect)};
  };
  if (auto* label = qobject_cast<const QLabel*>(&control)) {
    if (label->text().isEmpty()) return std::nullopt;
    return place(label->text(), label->alignment(), label->contentsRect());
  }
  if (auto* button = qobject_cast<const QAbstractButton*>(&control)) {
    if (button->text().isEmpty()) return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool box = qobject_cast<const QCheckBox*>(button) != nullptr;
    const QRect room = control.style()->subElementRect(
        box ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
    return place(button->text(), box ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter, room);
  }
  return std::nullopt;
}

// The controls a person sees together with those of `page`: its own and
// the ones below the pages.
QList<QWidget*> ControlsSeenWith(QWidget& window, QWidget& page) {
  QList<QWidget*> controls = page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (qobject_cast<QTabWidget*>(control) == nullptr) controls << control;
  }
  return controls;
}

class CaptionsTest : public WindowTest, public ::testing::WithParamInterface<double> {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    default_font_ = QApplication::font();
    if (GetParam() > 0) {
      QFont font = default_font_;
      font.setPointSizeF(GetParam());
      QApplication::setFont(font);
    }
  }
  void TearDown() override { QApplication::setFont(default_font_); }

  QFont default_font_;
};

TEST_P(CaptionsTest, EveryCaptionIsShownWholeAndNothingOverlaps) {
  if (FontsAreStandIns() && GetParam() != 0) GTEST_SKIP() << kStandInFontsReason;
  auto window = OpenWindow();
  window->show();
  auto& pages = Find<QTabWidget>(*window, "TrelvanePageControl");
  EXPECT_LE(pages.tabBar()->sizeHint().width(), pages.tabBar()->width()) << "every tab title shows";
  EXPECT_GE(window->width(), window->minimumWidth());
  EXPECT_GE(window->height(), window->minimumHeight());
  for (const char* page_name : {"TabSheetSingle", "TabSheetBatchConvert"}) {
    QWidget& page = Find<QWidget>(*window, page_name);
    pages.setCurrentWidget(&page);
    for (QWidget* control : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      EXPECT_TRUE(page.rect().contains(control->geometry()))
          << control->objectName().toStdString() << " lies on its page";
    }
    for (const QList<QWidget*>& siblings : {page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly),
                                            window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)}) {
      for (QWidget* control : siblings) {
        SCOPED_TRACE(control->objectName().toStdString());
        const std::optional<CaptionPlace> caption = PlaceOfCaption(*control);
        // Fields, lists and boxes keep clear of each other; captions keep
        // their text clear of everything else.
        const QRect taken =
            caption && !qobject_cast<QPushButton*>(control) ? caption->text : control->geometry();
        if (caption) {
          EXPECT_TRUE(caption->fits) << WithoutMnemonic(control->property("text").toString()).toStdString();
        }
        for (QWidget* other : siblings) {
          if (other == control || (!caption && PlaceOfCaption(*other))) continue;
          EXPECT_FALSE(taken.intersects(other->geometry()))
              << "overlaps " << other->objectName().toStdString();
        }
      }
    }
  }
}

TEST_P(CaptionsTest, EveryCaptionHasAMnemonicOfItsOwnOnItsTab) {
  auto window = OpenWindow();
  for (const char* page_name : {"TabSheetSingle", "TabSheetBatchConvert"}) {
    SCOPED_TRACE(page_name);
    QMap<QChar, QString> taken;
    for (QWidget* control : ControlsSeenWith(*window, Find<QWidget>(*window, page_name))) {
      QString caption;
      if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && label->buddy() != nullptr)
        caption = label->text();
      if (auto* button = qobject_cast<QAbstractButton*>(control)) caption = button->text();
      if (caption.isEmpty()) continue;
      const QChar letter = MnemonicOf(caption);
      EXPECT_TRUE(letter.isLetter() && letter.unicode() < 128)
          << caption.toStdString() << ": a letter every keyboard layout has";
      EXPECT_FALSE(taken.contains(letter))
          << caption.toStdString() << " and " << taken.value(letter).toStdString();
      taken.insert(letter, caption);
      EXPECT_EQ(control->accessibleName(), WithoutMnemonic(caption));
    }
  }
}

// Also the longest reports: a detected charset that looks wrong with
// characters lost (five lines), and a batch run with a lossy file (three).
TEST_P(CaptionsTest, TheResultsBoxShowsAConversionReportWithoutScrolling) {
  struct Case {
    const char* name;
    QByteArray input;
    int lines;
  };
  const Case cases[] = {
      // Detected charset, completed, count.
      {"laiskas.txt", QByteArray("\xD0iauli\xF8"), 3},
      // A UTF-8 price list that the vote takes for 770: then the input looks
      // like UTF-8 as well, and the quotes, euro signs and é are lost.
      {"kainos.txt", QByteArray("„Ąžuolyno“ kavinė: juoda kava – 3,50 €,\r\ncafé au lait – 4,20 €.\r\n"), 5},
  };
  auto window = OpenWindow();
  window->show();
  auto& results = Find<QPlainTextEdit>(*window, "ResultsMemo");
  const QString in = root_.path() + QStringLiteral("/in");
  ASSERT_TRUE(QDir().mkpath(in));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString input = in + QLatin1Char('/') + QLatin1String(c.name);
    WriteFile(input, c.input);
    Find<QLineEdit>(*window, "InputFileNameEdit").setText(input);
    Find<QLineEdit>(*window, "OutputFileNameEdit").setText(root_.path() + QStringLiteral("/out.txt"));
    Find<QPushButton>(*window, "ConvertSingleFileButton").click();
    ASSERT_EQ(results.document()->lineCount(), c.lines);
    QApplication::processEvents();
    EXPECT_EQ(results.verticalScrollBar()->maximum(), 0);
  }

  // Completed, converted files, files with characters lost.
  const QString out = root_.path() + QStringLiteral("/out");
  ASSERT_TRUE(QDir().mkpath(out));
  Find<QTabWidget>(*window, "TrelvanePageControl")
      .setCurrentWidget(&Find<QWidget>(*window, "TabSheetBatchConvert"));
  Find<QLineEdit>(*window, "InputDirectoryNameEdit").setText(in);
  Find<QLineEdit>(*window, "OutputDirectoryNameEdit").setText(out);
  Find<QPushButton>(*window, "StartBatchConversionButton").click();
  ASSERT_EQ(results.document()->lineCount(), 3);
  QApplication::processEvents();
  EXPECT_EQ(results.verticalScrollBar()->maximum(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, CaptionsTest, ::testing::Values(0.0, 13.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return info.param > 0 ? std::string("Font13pt") : std::string("DefaultFont");
                         });

}  // namespace
}  // namespace trelvane
