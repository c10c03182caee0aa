// The window with a Lithuanian locale: this executable runs with
// LC_ALL=lt_LT.UTF-8 and its main installs the translations as the program's
// main does. Every text is checked against the English window, and the
// message boxes, the lists, the reports and the About page speak Lithuanian.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

#include "captions.h"
#include "memo.h"
#include "qt_platform.h"
#include "translations.h"
#include "window_test_support.h"
#include "window_texts.h"

namespace trelvane {
namespace {

// Every text a person or a screen reader meets, by control.
std::map<QString, QString> VisibleTexts(TTrelvaneForm& window) {
  std::map<QString, QString> texts;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    const QString name = control->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    if (auto* label = qobject_cast<QLabel*>(control)) texts[name + QStringLiteral(".text")] = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      if (!button->text().isEmpty()) texts[name + QStringLiteral(".text")] = button->text();
    }
    if (auto* list = qobject_cast<QComboBox*>(control)) {
      for (int i = 0; i < list->count(); ++i) texts[name + QStringLiteral(".item%1").arg(i)] = list->itemText(i);
    }
    if (!control->accessibleName().isEmpty()) texts[name + QStringLiteral(".name")] = control->accessibleName();
    if (!control->accessibleDescription().isEmpty())
      texts[name + QStringLiteral(".description")] = control->accessibleDescription();
  }
  auto& pages = WindowTest::Find<QTabWidget>(window, "TrelvanePageControl");
  for (int i = 0; i < pages.count(); ++i) texts[QStringLiteral("tab%1").arg(i)] = pages.tabText(i);
  const QStringList about = MemoLines(WindowTest::Find<QPlainTextEdit>(window, "AboutMemo"));
  for (int i = 0; i < about.size(); ++i) texts[QStringLiteral("about%1").arg(i + 1)] = about[i];
  return texts;
}

class LithuanianWindowTest : public WindowTest {
 protected:
  // The same window in English, opened with the translations removed.
  std::map<QString, QString> EnglishTexts() {
    RemoveLithuanian();
    auto english = OpenWindow();
    std::map<QString, QString> texts = VisibleTexts(*english);
    english.reset();
    EXPECT_TRUE(InstallLithuanian());
    return texts;
  }
};

TEST_F(LithuanianWindowTest, TheLocaleChoseLithuanian) {
  EXPECT_TRUE(SystemAsksForLithuanian());
  auto window = OpenWindow();
  auto& pages = Find<QTabWidget>(*window, "TrelvanePageControl");
  EXPECT_EQ(pages.tabText(0), QStringLiteral("Vienas failas"));
  EXPECT_EQ(pages.tabText(1), QStringLiteral("Paketinis konvertavimas"));
  EXPECT_EQ(pages.tabText(2), QStringLiteral("Apie"));
}

TEST_F(LithuanianWindowTest, NoTextIsLeftInEnglish) {
  const std::map<QString, QString> english = EnglishTexts();
  auto window = OpenWindow();
  const std::map<QString, QString> lithuanian = VisibleTexts(*window);
  // Names and numbers that Lithuanian writes as English does.
  const QStringList same = {QStringLiteral("ASCII"), QStringLiteral("UTF-8"), QStringLiteral("0 %"),
                            QStringLiteral("Trelvane"),
                            QString::fromUtf8(CharsetItemText(kWindows1257).data(), static_cast<qsizetype>(CharsetItemText(kWindows1257).size())),
                            QString::fromUtf8(CharsetItemText(kIso8859_4).data(), static_cast<qsizetype>(CharsetItemText(kIso8859_4).size()))};
  ASSERT_EQ(lithuanian.size(), english.size());
  for (const auto& [key, text] : english) {
    SCOPED_TRACE(key.toStdString());
    ASSERT_TRUE(lithuanian.count(key));
    const QString& translated = lithuanian.at(key);
    const bool about_line = key.startsWith(QLatin1String("about"));
    // The About page's names, addresses, charset list and settings path stay.
    const bool kept = same.contains(text) || text.isEmpty() || key == QLatin1String("about25") ||
                      (about_line && text.contains(QLatin1String("://"))) ||
                      (about_line && text.startsWith(QChar(0x2022)));
    if (kept) {
      EXPECT_EQ(translated, text);
    } else {
      EXPECT_NE(translated, text);
    }
  }
}

TEST_F(LithuanianWindowTest, CaptionsListsAndAboutPageReadAsExpected) {
  auto window = OpenWindow();
  EXPECT_EQ(Find<QLabel>(*window, "InputFileNameLabel").text(), QStringLiteral("Įvesties &failo vardas"));
  EXPECT_EQ(Find<QPushButton>(*window, "ConvertSingleFileButton").text(), QStringLiteral("&Konvertuoti"));
  EXPECT_EQ(Find<QPushButton>(*window, "StartBatchConversionButton").text(), QStringLiteral("P&radėti konvertavimą"));
  EXPECT_EQ(Find<QLabel>(*window, "InputFileFormatLabel").text(), QStringLiteral("Įvesties failo ko&duotė"));
  // A screen reader hears the caption without the mnemonic marker.
  EXPECT_EQ(Find<QLineEdit>(*window, "InputFileNameEdit").accessibleName(), QStringLiteral("Įvesties failo vardas"));
  EXPECT_EQ(Find<QPlainTextEdit>(*window, "ResultsMemo").accessibleName(), QStringLiteral("Rezultatai"));
  EXPECT_EQ(Find<QPlainTextEdit>(*window, "OutputMemo").accessibleName(), QStringLiteral("Konvertuotas tekstas"));

  auto& input = Find<QComboBox>(*window, "InputFileFormatComboBox");
  EXPECT_EQ(input.itemText(0), QStringLiteral("Automatiškai atpažinti lietuvišką koduotę"));
  EXPECT_EQ(Find<QComboBox>(*window, "OutputFileComboBox").itemText(0),
            QStringLiteral("failo vardas + _out + pradinis failo plėtinys"));

  const QStringList about = MemoLines(Find<QPlainTextEdit>(*window, "AboutMemo"));
  ASSERT_EQ(about.size(), 25);
  EXPECT_EQ(about[8], QStringLiteral("„Trelvane“ konvertuoja šias koduotes:"));
  EXPECT_TRUE(about[21].startsWith(QStringLiteral("Trelvane sukompiliuota sistemai "))) << about[21].toStdString();
  EXPECT_EQ(about[23], QStringLiteral("INI failo vieta:"));
}

TEST_F(LithuanianWindowTest, MessagesAndReportsAreLithuanian) {
  auto window = OpenWindow();
  Find<QPushButton>(*window, "ConvertSingleFileButton").click();
  const QString missing = root_.path() + QStringLiteral("/nėra");
  auto& pages = Find<QTabWidget>(*window, "TrelvanePageControl");
  pages.setCurrentIndex(1);
  Find<QPushButton>(*window, "StartBatchConversionButton").click();
  Find<QLineEdit>(*window, "InputDirectoryNameEdit").setText(missing);
  Find<QPushButton>(*window, "StartBatchConversionButton").click();
  ASSERT_EQ(platform_.messages.size(), 3u);
  EXPECT_EQ(platform_.messages[0].text, QStringLiteral("Pasirinkite įvesties failą."));
  EXPECT_EQ(platform_.messages[1].text, QStringLiteral("Pasirinkite įvesties aplanką."));
  EXPECT_EQ(platform_.messages[2].text,
            QStringLiteral("Klaida: įvesties aplanko\r\n") + missing + QStringLiteral("\r\nnėra."));
  EXPECT_EQ(MemoLines(Find<QPlainTextEdit>(*window, "ResultsMemo")),
            QStringList({QStringLiteral("Konvertavimas baigtas."), QStringLiteral("Konvertuota failų: 0")}));
}

// The items of a text box's right-click menu, each without the shortcut
// that Qt appends after a tab.
QStringList MenuItems(QWidget& box) {
  std::unique_ptr<QMenu> menu;
  if (auto* line = qobject_cast<QLineEdit*>(&box)) menu.reset(line->createStandardContextMenu());
  if (auto* memo = qobject_cast<QPlainTextEdit*>(&box)) menu.reset(memo->createStandardContextMenu());
  QStringList items;
  if (!menu) return items;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) items << action->text().section(QLatin1Char('\t'), 0, 0);
  return items;
}

// Qt builds these menus from its own catalogue (line edits) and from the
// program's (the three memos, whose context Qt's catalogue lacks).
TEST_F(LithuanianWindowTest, TheTextBoxMenusAreLithuanian) {
  auto window = OpenWindow();
  std::vector<QWidget*> boxes;
  for (QLineEdit* line : window->findChildren<QLineEdit*>())
    if (!line->objectName().startsWith(QLatin1String("qt_"))) boxes.push_back(line);
  for (const char* memo : {"AboutMemo", "OutputMemo", "ResultsMemo"})
    boxes.push_back(&Find<QPlainTextEdit>(*window, memo));
  for (QWidget* box : boxes) {
    SCOPED_TRACE(box->objectName().toStdString());
    const QStringList lithuanian = MenuItems(*box);
    RemoveLithuanian();
    const QStringList english = MenuItems(*box);
    EXPECT_TRUE(InstallLithuanian());
    ASSERT_EQ(lithuanian.size(), english.size());
    EXPECT_FALSE(lithuanian.isEmpty());
    for (qsizetype i = 0; i < english.size(); ++i) EXPECT_NE(lithuanian[i], english[i]) << english[i].toStdString();
    EXPECT_TRUE(lithuanian.contains(QStringLiteral("&Kopijuoti"))) << lithuanian.join(u'|').toStdString();
    EXPECT_TRUE(lithuanian.contains(QStringLiteral("Pažymėti viską"))) << lithuanian.join(u'|').toStdString();
  }
  // A memo that can be edited shows the whole menu.
  auto& results = Find<QPlainTextEdit>(*window, "ResultsMemo");
  results.setReadOnly(false);
  EXPECT_EQ(MenuItems(results),
            (QStringList{QStringLiteral("&Atšaukti"), QStringLiteral("A&tstatyti"), QStringLiteral("Iški&rpti"),
                         QStringLiteral("&Kopijuoti"), QStringLiteral("Į&dėti"), QStringLiteral("Pašalinti"),
                         QStringLiteral("Pažymėti viską")}));
}

TEST_F(LithuanianWindowTest, ABatchReportWithAFailedFileIsLithuanian) {
  const QString in = root_.path() + QStringLiteral("/in");
  const QString out = root_.path() + QStringLiteral("/out");
  WriteFile(in + QStringLiteral("/a.txt"), "abc");
  WriteFile(in + QStringLiteral("/b.txt"), "abc");
  ASSERT_TRUE(QDir().mkpath(out + QStringLiteral("/b.txt")));  // where the output should go
  auto window = OpenWindow();
  Find<QTabWidget>(*window, "TrelvanePageControl").setCurrentIndex(1);
  Find<QLineEdit>(*window, "InputDirectoryNameEdit").setText(in);
  Find<QLineEdit>(*window, "OutputDirectoryNameEdit").setText(out);
  Find<QLineEdit>(*window, "FileExtensionsEdit").setText(QStringLiteral("txt"));
  Find<QPushButton>(*window, "StartBatchConversionButton").click();
  EXPECT_EQ(MemoLines(Find<QPlainTextEdit>(*window, "ResultsMemo")),
            QStringList({QStringLiteral("Konvertavimas baigtas."), QStringLiteral("Konvertuota failų: 1"),
                         QStringLiteral("Nepavyko konvertuoti failų: 1")}));
}

TEST_F(LithuanianWindowTest, TheRealMessageBoxIsLithuanian) {
  auto window = OpenWindow();
  window->show();
  QString title, text, button;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    title = box->windowTitle();
    text = box->text();
    button = box->buttons().front()->text();
    box->buttons().front()->click();
  });
  QtPlatform platform;
  platform.ShowMessage(WindowText(QStringLiteral("Please select input file.")), MessageType::kInformation,
                       QMessageBox::Ok, window.get());
  EXPECT_EQ(title, QStringLiteral("Informacija"));
  EXPECT_EQ(text, QStringLiteral("Pasirinkite įvesties failą."));
  EXPECT_EQ(WithoutMnemonic(button), QStringLiteral("Gerai"));
}

// Every text and pattern of the Qt-free code is translated, with the values
// that fill a pattern kept as they are.
TEST(LithuanianWindowTexts, EveryListedTextIsTranslatedWithItsValues) {
  const QStringList same = {QStringLiteral("ASCII"), QStringLiteral("UTF-8"), QStringLiteral("0 %"),
                            QString::fromUtf8(CharsetItemText(kWindows1257).data(), static_cast<qsizetype>(CharsetItemText(kWindows1257).size())),
                            QString::fromUtf8(CharsetItemText(kIso8859_4).data(), static_cast<qsizetype>(CharsetItemText(kIso8859_4).size()))};
  const QStringList values = {QStringLiteral("/tmp/a %2 b/"), QStringLiteral("17"), QStringLiteral("c:\\x")};
  for (const QString& source : WindowTextSources()) {
    SCOPED_TRACE(source.toStdString());
    QString english = source;
    // From the last placeholder down, so that no value is filled in again.
    int used = 0;
    for (int i = static_cast<int>(values.size()) - 1; i >= 0; --i) {
      const QString placeholder = QLatin1Char('%') + QString::number(i + 1);
      if (!english.contains(placeholder)) continue;
      english.replace(placeholder, values[i]);
      used = qMax(used, i + 1);
    }
    const QString translated = WindowText(english);
    if (same.contains(source)) {
      EXPECT_EQ(translated, english);
      continue;
    }
    EXPECT_NE(translated, english);
    for (int i = 0; i < used; ++i) EXPECT_TRUE(translated.contains(values[i])) << translated.toStdString();
  }
  // A text the catalogue does not know stays as it is.
  EXPECT_EQ(WindowText(QStringLiteral("no such text")), QStringLiteral("no such text"));
}

TEST(LithuanianWindowTexts, DialogFiltersKeepTheirMasks) {
  EXPECT_EQ(WindowFilter("All files (*.*)|*.*|Text files (*.txt)|*.txt"),
            QStringLiteral("Visi failai (*.*)|*.*|Tekstiniai failai (*.txt)|*.txt"));
}

TEST(Locale, TheFirstSetVariableDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    bool lithuanian;
  };
  const Case cases[] = {
      {"", "", "lt_LT.UTF-8", true},       {"", "lt_LT", "en_US.UTF-8", true}, {"C", "lt_LT", "lt_LT", false},
      {"lt_LT.UTF-8", "", "en_GB", true},  {"", "", "", false},                {"", "", "C.UTF-8", false},
      {"", "", "lv_LV.UTF-8", false},      {"", "", "lt", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsksForLithuanian(c.lc_all, c.lc_messages, c.lang), c.lithuanian)
        << c.lc_all << " / " << c.lc_messages << " / " << c.lang;
  }
}

}  // namespace
}  // namespace trelvane
