// The window at 96 dpi and the default font: every control where the layout puts it, with its
// text, its tab order, its accessible name, and the edges it keeps when the
// window is resized.
#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTabWidget>

#include "captions.h"
#include "centring.h"
#include "window_test_support.h"

namespace trelvane {
namespace {

enum Grow { kFixed, kRight, kRightBottom };

struct NominalControl {
  const char* name;
  const char* kind;
  const char* parent;  // "" for the window itself
  const char* text;    // caption, or the buddy label's text
  QRect geometry;
  Grow grow;
};

// clang-format off
const NominalControl kControls[] = {
    {"TrelvanePageControl", "QTabWidget", "", "", {0, 0, 944, 288}, kRight},
    {"InputFileNameLabel", "QLabel", "TabSheetSingle", "Input filename", {9, 8, 91, 19}, kFixed},
    {"InputFileNameEdit", "QLineEdit", "TabSheetSingle", "Input filename", {7, 29, 926, 27}, kRight},
    {"OutputFileNameLabel", "QLabel", "TabSheetSingle", "Output filename", {11, 62, 101, 19}, kFixed},
    {"OutputFileNameEdit", "QLineEdit", "TabSheetSingle", "Output filename", {6, 84, 926, 27}, kRight},
    {"OutpuFileAutoNameLabel", "QLabel", "TabSheetSingle", "Output file auto-naming", {9, 118, 653, 19}, kFixed},
    {"OutputFileComboBox", "QComboBox", "TabSheetSingle", "Output file auto-naming", {7, 141, 655, 31}, kFixed},
    {"LineEndingsLabel", "QLabel", "TabSheetSingle", "Line endings", {680, 118, 120, 19}, kFixed},
    {"LineEndingsComboBox", "QComboBox", "TabSheetSingle", "Line endings", {678, 141, 255, 31}, kFixed},
    {"OpenOutputFileCheckBox", "QCheckBox", "TabSheetSingle", "Open output file after conversion", {8, 190, 229, 23}, kFixed},
    {"AllCharactersCheckBox", "QCheckBox", "TabSheetSingle", "Convert all characters, not only the Lithuanian letters",
     {260, 190, 402, 23}, kFixed},
    {"OpenInputFileButton", "QPushButton", "TabSheetSingle", "Open input file", {6, 224, 136, 33}, kFixed},
    {"ConvertSingleFileButton", "QPushButton", "TabSheetSingle", "Convert", {167, 224, 136, 33}, kFixed},
    {"OpenOutputFileButton", "QPushButton", "TabSheetSingle", "Select output file", {328, 224, 136, 33}, kFixed},
    {"InputDirectoryNameLabel", "QLabel", "TabSheetBatchConvert", "Input directory", {2, 8, 93, 19}, kFixed},
    {"InputDirectoryNameEdit", "QLineEdit", "TabSheetBatchConvert", "Input directory", {1, 24, 934, 27}, kRight},
    {"OutputDirectoryNameLabel", "QLabel", "TabSheetBatchConvert", "Output directory", {3, 56, 103, 19}, kFixed},
    {"OutputDirectoryNameEdit", "QLineEdit", "TabSheetBatchConvert", "Output directory", {2, 72, 934, 27}, kRight},
    {"IncludeSubdirectoriesCheckBox", "QCheckBox", "TabSheetBatchConvert", "Include subdirectories", {160, 4, 160, 23}, kFixed},
    {"ConvertProgressBar", "QProgressBar", "TabSheetBatchConvert", "", {3, 184, 931, 28}, kRight},
    {"ConvertProgressLabel", "QLabel", "TabSheetBatchConvert", "0 %", {16, 160, 22, 19}, kFixed},
    {"FileExtensionsLabel", "QLabel", "TabSheetBatchConvert",
     "File extensions for conversion (as for example: txt;c;h;  * means any extension)", {3, 112, 479, 19}, kFixed},
    {"FileExtensionsEdit", "QLineEdit", "TabSheetBatchConvert",
     "File extensions for conversion (as for example: txt;c;h;  * means any extension)", {3, 128, 127, 27}, kFixed},
    {"StopBatchConversionButton", "QPushButton", "TabSheetBatchConvert", "Stop", {576, 224, 170, 33}, kFixed},
    {"StartBatchConversionButton", "QPushButton", "TabSheetBatchConvert", "Start conversion", {384, 224, 170, 33}, kFixed},
    {"OpenInputDirectoryButton", "QPushButton", "TabSheetBatchConvert", "Select input directory", {3, 224, 170, 33}, kFixed},
    {"OpenOutputDirectoryButton", "QPushButton", "TabSheetBatchConvert", "Select output directory", {192, 224, 170, 33}, kFixed},
    {"InputFileFormatLabel", "QLabel", "", "Input file charset", {12, 296, 105, 19}, kFixed},
    {"InputFileFormatComboBox", "QComboBox", "", "Input file charset", {10, 312, 931, 31}, kRight},
    {"OutputFileFormatLabel", "QLabel", "", "Output file charset", {12, 346, 115, 19}, kFixed},
    {"OutputFileFormatComboBox", "QComboBox", "", "Output file charset", {9, 362, 931, 31}, kRight},
    {"ResultsMemo", "QPlainTextEdit", "", "", {9, 397, 931, 81}, kRight},
    {"OutputMemo", "QPlainTextEdit", "", "", {9, 486, 931, 115}, kRightBottom},
};
// clang-format on

constexpr QSize kNominalWindow(948, 608);
constexpr QSize kNominalPage(940, 255);

using LayoutTest = WindowTest;

QString AccessibleName(QWidget& widget) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
  return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
}

// Positions relative to the parent, sizes and distances to the right and
// bottom edges, for a window grown by `grown`.
void ExpectNominalPlaces(TTrelvaneForm& window, QSize grown) {
  for (const NominalControl& nominal : kControls) {
    SCOPED_TRACE(nominal.name);
    QWidget& control = WindowTest::Find<QWidget>(window, nominal.name);
    const bool on_page = nominal.parent[0] != '\0';
    const QSize parent_nominal = on_page ? kNominalPage : kNominalWindow;
    const QWidget* parent = control.parentWidget();
    const QRect g = control.geometry();
    const QRect d = nominal.geometry;
    EXPECT_EQ(g.topLeft(), d.topLeft());
    if (nominal.grow == kFixed) {
      if (control.inherits("QLabel") || control.inherits("QCheckBox")) {
        EXPECT_GE(g.width(), d.width()) << "captions may grow to fit their text";
      } else {
        EXPECT_EQ(g.width(), d.width());
      }
    } else {
      EXPECT_EQ(parent->width() - g.right(), parent_nominal.width() - d.right());
      if (!on_page) {
        EXPECT_EQ(g.width(), d.width() + grown.width());
      }
    }
    if (nominal.grow == kRightBottom) {
      EXPECT_EQ(parent->height() - g.bottom(), parent_nominal.height() - d.bottom());
      EXPECT_EQ(g.height(), d.height() + grown.height());
    } else {
      EXPECT_EQ(g.height(), d.height());
    }
  }
}

TEST_F(LayoutTest, EveryControlIsWhereTheLayoutPutsIt) {
  if (FontsAreStandIns()) GTEST_SKIP() << kStandInFontsReason;
  auto window = OpenWindow();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Trelvane"));
  EXPECT_EQ(window->size(), kNominalWindow);
  auto& pages = Find<QTabWidget>(*window, "TrelvanePageControl");
  ASSERT_EQ(pages.count(), 3);
  EXPECT_EQ(pages.tabText(0), QStringLiteral("Single file"));
  EXPECT_EQ(pages.tabText(1), QStringLiteral("Batch convert"));
  EXPECT_EQ(pages.tabText(2), QStringLiteral("About"));
  EXPECT_EQ(Find<QProgressBar>(*window, "ConvertProgressBar").minimum(), 0);
  EXPECT_EQ(Find<QProgressBar>(*window, "ConvertProgressBar").maximum(), 100);
  window->show();
  // Hidden pages are laid out when they are shown.
  for (int page : {1, 2, 0}) pages.setCurrentIndex(page);

  for (const NominalControl& nominal : kControls) {
    SCOPED_TRACE(nominal.name);
    QWidget& control = Find<QWidget>(*window, nominal.name);
    EXPECT_TRUE(control.inherits(nominal.kind));
    const QWidget* expected_parent =
        nominal.parent[0] == '\0' ? window.get() : &Find<QWidget>(*window, nominal.parent);
    EXPECT_EQ(control.parentWidget(), expected_parent);
    if (auto* label = qobject_cast<QLabel*>(&control)) {
      EXPECT_EQ(WithoutMnemonic(label->text()), QString::fromUtf8(nominal.text));
    }
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
      EXPECT_EQ(WithoutMnemonic(button->text()), QString::fromUtf8(nominal.text));
    }
    if (auto* list = qobject_cast<QComboBox*>(&control)) {
      EXPECT_FALSE(list->isEditable());
    }
  }
  ExpectNominalPlaces(*window, {0, 0});

  window->resize(kNominalWindow + QSize(200, 100));
  for (int page : {1, 2, 0}) pages.setCurrentIndex(page);
  ExpectNominalPlaces(*window, {200, 100});
}

TEST_F(LayoutTest, EveryControlHasAnAccessibleName) {
  auto window = OpenWindow();
  for (const NominalControl& nominal : kControls) {
    QWidget& control = Find<QWidget>(*window, nominal.name);
    // What a screen reader gets; for a list on Linux that is its current
    // entry, the name reaching it through the label's relation.
    EXPECT_FALSE(AccessibleName(control).isEmpty()) << nominal.name;
    EXPECT_FALSE(control.accessibleName().isEmpty()) << nominal.name;
    if (nominal.text[0] != '\0') {
      EXPECT_EQ(control.accessibleName(), QString::fromUtf8(nominal.text)) << nominal.name;
    }
  }
  for (const char* other : {"TabSheetSingle", "TabSheetBatchConvert", "TabSheetAbout", "AboutMemo"})
    EXPECT_FALSE(AccessibleName(Find<QWidget>(*window, other)).isEmpty()) << other;
}

TEST_F(LayoutTest, TabOrderIsReadingOrder) {
  const QStringList reading_order = {
      QStringLiteral("TrelvanePageControl"),
      // Single file
      QStringLiteral("InputFileNameEdit"), QStringLiteral("OutputFileNameEdit"),
      QStringLiteral("OutputFileComboBox"), QStringLiteral("LineEndingsComboBox"),
      QStringLiteral("OpenOutputFileCheckBox"), QStringLiteral("AllCharactersCheckBox"),
      QStringLiteral("OpenInputFileButton"), QStringLiteral("ConvertSingleFileButton"),
      QStringLiteral("OpenOutputFileButton"),
      // Batch convert
      QStringLiteral("InputDirectoryNameEdit"), QStringLiteral("OutputDirectoryNameEdit"),
      QStringLiteral("IncludeSubdirectoriesCheckBox"), QStringLiteral("FileExtensionsEdit"),
      QStringLiteral("StopBatchConversionButton"), QStringLiteral("StartBatchConversionButton"),
      QStringLiteral("OpenInputDirectoryButton"), QStringLiteral("OpenOutputDirectoryButton"),
      // About, then the controls below the pages
      QStringLiteral("AboutMemo"), QStringLiteral("InputFileFormatComboBox"),
      QStringLiteral("OutputFileFormatComboBox"), QStringLiteral("OutputMemo"),
      QStringLiteral("ResultsMemo")};
  auto window = OpenWindow();
  // One walk round the focus chain meets every control in nominal order:
  // no control sits in a loop of its own that Tab can never leave.
  QStringList chain;
  QWidget* start = &Find<QWidget>(*window, "TrelvanePageControl");
  QWidget* widget = start;
  do {
    if (reading_order.contains(widget->objectName())) chain << widget->objectName();
    widget = widget->nextInFocusChain();
  } while (widget != start && chain.size() <= reading_order.size());
  EXPECT_EQ(chain, reading_order);
}

TEST_F(LayoutTest, ShowingCentresTheWindowOnThePrimaryScreen) {
  if (FontsAreStandIns()) GTEST_SKIP() << kStandInFontsReason;
  auto window = OpenWindow();
  window->show();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const WindowPosition expected =
      CentredOnScreen(screen.x(), screen.y(), screen.width(), screen.height(), 948, 608);
  EXPECT_EQ(window->pos(), QPoint(expected.left, expected.top));
  if (screen == QRect(0, 0, 800, 600)) {  // Qt's offscreen screen
    EXPECT_EQ(window->pos(), QPoint(-74, -4));
  }
}

}  // namespace
}  // namespace trelvane
