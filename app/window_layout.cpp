// The window's controls where the layout puts them at 96 dpi and the
// default font; moved and grown when a larger font, a higher scale or the
// Lithuanian texts need more room.
#include <QFontMetricsF>
#include <QFrame>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>

#include <cmath>

#include "Trelvane_unit.h"
#include "growing_layout.h"
#include "ui_Trelvane_unit.h"

namespace trelvane {
namespace {

// The window's and a page's sizes at 96 dpi and the default font.
constexpr QSize kNominalClientSize(948, 608);
constexpr QSize kNominalPageSize(940, 255);

// The results box shows a conversion's whole report without scrolling: the
// detected charset, the two lines of the completion report, the line that
// names a charset that looks wrong and the count of characters lost.
constexpr int kResultsLines = 5;

// What the page control takes around its pages: the tab bar and the frame.
QSize PageControlFrame(const QTabWidget& pages) {
  QStyleOptionTabWidgetFrame option;
  option.initFrom(&pages);
  option.lineWidth =
      pages.documentMode() ? 0 : pages.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &pages);
  option.shape = pages.tabBar()->shape();
  option.tabBarSize = pages.tabBar()->sizeHint();
  option.tabBarRect = QRect(QPoint(0, 0), option.tabBarSize);
  option.rect = QRect(QPoint(0, 0), pages.size());
  const QRect contents = pages.style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, &pages);
  return pages.size() - contents.size();
}

// The memo's frame and document margins around the lines, and the pixel
// its scrolling keeps below the last line.
QSize ResultsMemoNeed(const QPlainTextEdit& memo, QSize nominal) {
  const int margin = static_cast<int>(std::ceil(memo.document()->documentMargin()));
  const int line = static_cast<int>(std::ceil(QFontMetricsF(memo.font()).lineSpacing()));
  const int height = 2 * memo.frameWidth() + 2 * margin + kResultsLines * line + 1;
  return {nominal.width(), std::max(nominal.height(), height)};
}

GrowingLayout* LayOutPage(QWidget& page, std::initializer_list<QWidget*> stretched) {
  auto* layout = new GrowingLayout(&page, kNominalPageSize);
  for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const bool stretches = std::find(stretched.begin(), stretched.end(), child) != stretched.end();
    layout->Add(child, stretches ? GrowingLayout::kRight : GrowingLayout::kFixed);
  }
  layout->Update();
  return layout;
}

}  // namespace

void TTrelvaneForm::LayOutControls() {
  Ui::TTrelvaneForm& ui = *ui_;
  GrowingLayout* single = LayOutPage(*ui.TabSheetSingle, {ui.InputFileNameEdit, ui.OutputFileNameEdit});
  GrowingLayout* batch =
      LayOutPage(*ui.TabSheetBatchConvert,
                 {ui.InputDirectoryNameEdit, ui.OutputDirectoryNameEdit, ui.ConvertProgressBar});

  auto* window = new GrowingLayout(this, kNominalClientSize);
  QTabWidget& pages = *ui.TrelvanePageControl;
  const QSize nominal_pages = pages.size();
  window->Add(&pages, GrowingLayout::kRight, [&pages, single, batch, nominal_pages] {
    const QSize frame = PageControlFrame(pages);
    const QSize page = single->MinimumSize().expandedTo(batch->MinimumSize());
    return nominal_pages.expandedTo(page + frame)
        .expandedTo(QSize(pages.tabBar()->sizeHint().width() + frame.width(), 0));
  });
  window->Add(ui.InputFileFormatLabel);
  window->Add(ui.InputFileFormatComboBox, GrowingLayout::kRight);
  window->Add(ui.OutputFileFormatLabel);
  window->Add(ui.OutputFileFormatComboBox, GrowingLayout::kRight);
  QPlainTextEdit& results = *ui.ResultsMemo;
  const QSize nominal_results = results.size();
  window->Add(&results, GrowingLayout::kRight,
              [&results, nominal_results] { return ResultsMemoNeed(results, nominal_results); });
  window->Add(ui.OutputMemo, GrowingLayout::kRightBottom);
  window->Update();

  setMinimumSize(window->MinimumSize());
  resize(size().expandedTo(window->MinimumSize()));
}

}  // namespace trelvane
