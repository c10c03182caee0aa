// The window with a Lithuanian locale: this executable runs with
// LC_ALL=lt_LT.UTF-8 and its main installs the translations as the program's
// main does. Every text is checked against the English window, and the
// message boxes, the lists, the reports and the About page speak Lithuanian.
#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "captions.h"
#include "memo.h"
#include "qt_platform.h"
#include "translations.h"
#include "trelvane/batch_plan.h"
#include "trelvane/source_charset.h"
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
      for (int i = 0; i < list->count(); ++i)
        texts[name + QStringLiteral(".item%1").arg(i)] = list->itemText(i);
    }
    if (!control->accessibleName().isEmpty())
      texts[name + QStringLiteral(".name")] = control->accessibleName();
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
  const QStringList same = {QStringLiteral("ASCII"),    QStringLiteral("UTF-8"), QStringLiteral("0 %"),
                            QStringLiteral("Trelvane"), QStringLiteral("LF"),    QStringLiteral("CR LF")};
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
  EXPECT_EQ(Find<QPushButton>(*window, "StartBatchConversionButton").text(),
            QStringLiteral("P&radėti konvertavimą"));
  EXPECT_EQ(Find<QLabel>(*window, "InputFileFormatLabel").text(), QStringLiteral("Įvesties failo ko&duotė"));
  EXPECT_EQ(Find<QLabel>(*window, "LineEndingsLabel").text(), QStringLiteral("&Eilučių pabaigos"));
  EXPECT_EQ(Find<QComboBox>(*window, "LineEndingsComboBox").itemText(0), QStringLiteral("Nekeisti"));
  EXPECT_EQ(Find<QLabel>(*window, "FileExtensionsLabel").text(),
            QStringLiteral("Konvertuojamų failų p&lėtiniai (pavyzdžiui: txt;c;h; * – bet kuris plėtinys)"));
  EXPECT_EQ(Find<QComboBox>(*window, "LineEndingsComboBox").accessibleName(),
            QStringLiteral("Eilučių pabaigos"));
  // A screen reader hears the caption without the mnemonic marker.
  EXPECT_EQ(Find<QLineEdit>(*window, "InputFileNameEdit").accessibleName(),
            QStringLiteral("Įvesties failo vardas"));
  EXPECT_EQ(Find<QPlainTextEdit>(*window, "ResultsMemo").accessibleName(), QStringLiteral("Rezultatai"));
  EXPECT_EQ(Find<QPlainTextEdit>(*window, "OutputMemo").accessibleName(),
            QStringLiteral("Konvertuotas tekstas"));

  auto& input = Find<QComboBox>(*window, "InputFileFormatComboBox");
  // Lithuanian puts no space before a semicolon.
  EXPECT_EQ(input.itemText(5), QStringLiteral("Windows-1257 / IBM Baltic RIM; Latin-7 / ISO-8859-13"));
  EXPECT_EQ(input.itemText(0), QStringLiteral("Automatiškai atpažinti lietuvišką koduotę"));
  EXPECT_EQ(Find<QComboBox>(*window, "OutputFileComboBox").itemText(0),
            QStringLiteral("failo vardas + _out + pradinis failo plėtinys"));

  const QStringList about = MemoLines(Find<QPlainTextEdit>(*window, "AboutMemo"));
  ASSERT_EQ(about.size(), 25);
  EXPECT_EQ(about[8], QStringLiteral("„Trelvane“ konvertuoja šias koduotes:"));
  // The system and its bits apart, the date as Lithuanian writes it.
  EXPECT_TRUE(
      QRegularExpression(
          QStringLiteral(
              "^„Trelvane“ sukompiliuota \\S+ \\(\\d+ bitų\\) sistemai, "
              "kompiliavimo data: \\d{4}-\\d\\d-\\d\\d, laikas: \\d\\d:\\d\\d, Qt \\d+\\.\\d+\\.\\d+$"))
          .match(about[21])
          .hasMatch())
      << about[21].toStdString();
  EXPECT_EQ(about[23], QStringLiteral("Nustatymų failo vieta:"));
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
  EXPECT_EQ(platform_.messages[2].text, QStringLiteral("Klaida: nėra įvesties aplanko:\r\n") + missing);
  // Titled by what they say: two requests, one error.
  EXPECT_EQ(platform_.messages[0].type, MessageType::kInformation);
  EXPECT_EQ(platform_.messages[1].type, MessageType::kInformation);
  EXPECT_EQ(platform_.messages[2].type, MessageType::kError);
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
    for (qsizetype i = 0; i < english.size(); ++i)
      EXPECT_NE(lithuanian[i], english[i]) << english[i].toStdString();
    EXPECT_TRUE(lithuanian.contains(QStringLiteral("&Kopijuoti"))) << lithuanian.join(u'|').toStdString();
    EXPECT_TRUE(lithuanian.contains(QStringLiteral("Pažymėti viską"))) << lithuanian.join(u'|').toStdString();
  }
  // A memo that can be edited shows the whole menu.
  auto& results = Find<QPlainTextEdit>(*window, "ResultsMemo");
  results.setReadOnly(false);
  EXPECT_EQ(MenuItems(results),
            (QStringList{QStringLiteral("&Atšaukti"), QStringLiteral("&Grąžinti"),
                         QStringLiteral("Iški&rpti"), QStringLiteral("&Kopijuoti"), QStringLiteral("Į&dėti"),
                         QStringLiteral("Pašalinti"), QStringLiteral("Pažymėti viską")}));
}

// The menus' shortcuts name the keys as Lithuanian keyboards print them.
TEST_F(LithuanianWindowTest, TheMenusNameKeysAsKeyboardsPrintThem) {
  auto window = OpenWindow();
  QLineEdit& line = Find<QLineEdit>(*window, "InputFileNameEdit");
  line.setText(QStringLiteral("a"));
  line.selectAll();
  const std::unique_ptr<QMenu> menu(line.createStandardContextMenu());
  QStringList shortcuts;
  for (const QAction* action : menu->actions())
    if (action->text().contains(QLatin1Char('\t'))) shortcuts << action->text().section(QLatin1Char('\t'), 1);
  EXPECT_TRUE(shortcuts.contains(QStringLiteral("Ctrl+C"))) << shortcuts.join(u'|').toStdString();
  EXPECT_EQ(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete).toString(QKeySequence::NativeText),
            QStringLiteral("Ctrl+Shift+Delete"));
}

// Without Qt's own Lithuanian catalogue (qt6-translations-l10n is only
// recommended) the program's catalogue still gives the buttons and the
// text boxes' menus in Lithuanian.
TEST_F(LithuanianWindowTest, TheProgramsCatalogueAloneCoversButtonsAndMenus) {
  RemoveLithuanian();
  QTranslator own;
  ASSERT_TRUE(own.load(QStringLiteral(":/translations/trelvane_lt.qm")));
  QCoreApplication::installTranslator(&own);
  auto window = OpenWindow();
  QLineEdit& line = Find<QLineEdit>(*window, "InputFileNameEdit");
  const QStringList menu = MenuItems(line);
  QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                           QDialogButtonBox::No | QDialogButtonBox::Save | QDialogButtonBox::Open);
  QStringList names;
  for (const QAbstractButton* button : buttons.buttons()) names << WithoutMnemonic(button->text());
  names.sort();
  QCoreApplication::removeTranslator(&own);
  EXPECT_TRUE(InstallLithuanian());
  EXPECT_EQ(menu,
            (QStringList{QStringLiteral("&Atšaukti"), QStringLiteral("&Grąžinti"),
                         QStringLiteral("Iški&rpti"), QStringLiteral("&Kopijuoti"), QStringLiteral("Į&dėti"),
                         QStringLiteral("Pašalinti"), QStringLiteral("Pažymėti viską")}));
  EXPECT_EQ(names,
            (QStringList{QStringLiteral("Atsisakyti"), QStringLiteral("Atverti"), QStringLiteral("Gerai"),
                         QStringLiteral("Ne"), QStringLiteral("Taip"), QStringLiteral("Įrašyti")}));
}

// The file dialogs' "Type" column names a folder in Lithuanian.
TEST_F(LithuanianWindowTest, TheFileDialogsNameAFolderInLithuanian) {
  const QFileInfo folder(root_.path());
  const QString lithuanian = QAbstractFileIconProvider().type(folder);
  RemoveLithuanian();
  const QString english = QAbstractFileIconProvider().type(folder);
  EXPECT_TRUE(InstallLithuanian());
#ifdef _WIN32
  // Windows' own name for the type, as Explorer shows it.
  EXPECT_EQ(english, QStringLiteral("File Folder"));
  EXPECT_EQ(lithuanian, QStringLiteral("Failų aplankas"));
#else
  EXPECT_EQ(english, QStringLiteral("Folder"));
  EXPECT_EQ(lithuanian, QStringLiteral("Aplankas"));
#endif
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
  platform.ShowMessage(WindowText(MessageId::kPleaseSelectInputFile), MessageType::kInformation,
                       QMessageBox::Ok, window.get());
  EXPECT_EQ(title, QStringLiteral("Informacija"));
  EXPECT_EQ(text, QStringLiteral("Pasirinkite įvesties failą."));
  EXPECT_EQ(WithoutMnemonic(button), QStringLiteral("Gerai"));
}

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every message of the Qt-free code is translated, with the values that
// fill it kept as they are; so is every charset's item text.
TEST(LithuanianWindowTexts, EveryMessageIsTranslatedWithItsValues) {
  const std::vector<std::string> values = {"/tmp/a %2 b/", "17", "c:\\x"};
  for (int i = 0; i < kMessageIdCount; ++i) {
    const auto id = static_cast<MessageId>(i);
    const std::string_view source = EnglishText(id);
    SCOPED_TRACE(std::string(source));
    Message message{id, {}};
    for (int n = 1; n <= static_cast<int>(values.size()); ++n)
      if (source.find('%' + std::to_string(n)) != std::string_view::npos)
        message.arguments.push_back(values[n - 1]);
    const QString english = Utf8(EnglishMessage(message));
    const QString translated = WindowText(message);
    if (id == MessageId::kProgressNone) {
      EXPECT_EQ(translated, english);
      continue;
    }
    EXPECT_NE(translated, english);
    for (const MessageArgument& value : message.arguments)
      EXPECT_TRUE(translated.contains(Utf8(value.pieces.front().text))) << translated.toStdString();
  }
  for (int position = 0; position <= InputListPosition(SourceCharset::Careful()); ++position) {
    const SourceCharset source = SourceOfInputListPosition(position);
    const QString english = Utf8(SourceItemText(source));
    const bool same = source == kAscii || source == kUtf8;
    EXPECT_EQ(TranslatedText(SourceItemText(source)) == english, same) << english.toStdString();
  }
}

// The system's reasons in the window's words, where it has them; the
// system's own text otherwise.
TEST(LithuanianWindowTexts, ReasonsAndStoppedRunsAreLithuanian) {
  const std::vector<UnreadableDirectory> unreadable = {
      {"/in/a", std::make_error_code(std::errc::permission_denied)},
      {"/in/b", std::make_error_code(std::errc::no_such_file_or_directory)}};
  EXPECT_EQ(WindowText(UnreadableDirectoriesMessage(unreadable)),
            QStringLiteral("Klaida: nepavyko perskaityti aplankų:\r\n/in/a (Prieiga uždrausta)\r\n"
                           "/in/b (Tokio failo ar aplanko nėra)\r\nJų failai praleidžiami."));
  const std::error_code odd = std::make_error_code(std::errc::connection_refused);
  EXPECT_EQ(ReasonText(odd), QString::fromStdString(odd.message()));
  EXPECT_EQ(ReasonText(std::make_error_code(std::errc::no_space_on_device)),
            QStringLiteral("Įrenginyje nebeliko vietos"));

  struct Case {
    std::exception_ptr failure;
    QString reason;
  };
  const Case cases[] = {
      {std::make_exception_ptr(std::runtime_error("boom")), QStringLiteral("nežinoma klaida")},
      {std::make_exception_ptr(42), QStringLiteral("nežinoma klaida")},
      {std::make_exception_ptr(std::bad_alloc()), QStringLiteral("Nepakanka atminties")},
      {std::make_exception_ptr(std::filesystem::filesystem_error(
           "cannot", "/x", std::make_error_code(std::errc::read_only_file_system))),
       QStringLiteral("Failų sistema skirta tik skaityti")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BatchStoppedText(c.failure),
              QStringLiteral("Klaida: paketinis konvertavimas nutrūko:\r\n") + c.reason);
}

// A path that has no text (Windows, an unpaired surrogate) is named by a
// phrase in the reader's language.
TEST(LithuanianWindowTexts, AnUnprintablePathIsSaidInLithuanian) {
  MessageArgument path;
  path.pieces.push_back({"(unprintable path)", {}, true});
  const Message message{MessageId::kInputDirectoryMissing, {path}};
  EXPECT_EQ(WindowText(message),
            QStringLiteral("Klaida: nėra įvesties aplanko:\r\n(kelio negalima parodyti)"));
  EXPECT_EQ(EnglishMessage(message), "Error: input directory\r\n(unprintable path)\r\ndoes not exist");
}

TEST(LithuanianWindowTexts, DialogFiltersKeepTheirMasks) {
  EXPECT_EQ(WindowFilter(kInputFileFilters),
            QStringLiteral("Visi failai (*.*)|*.*|Tekstiniai failai (*.txt)|*.txt|XML failai (*.xml)|*.xml"));
}

TEST(Locale, TheFirstSetVariableDecides) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    bool lithuanian;
  };
  const Case cases[] = {
      {"", "", "lt_LT.UTF-8", true},
      {"", "lt_LT", "en_US.UTF-8", true},
      {"C", "lt_LT", "lt_LT", false},
      {"lt_LT.UTF-8", "", "en_GB", true},
      {"", "", "", false},
      {"", "", "C.UTF-8", false},
      {"", "", "lv_LV.UTF-8", false},
      {"", "", "lt", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsksForLithuanian(c.lc_all, c.lc_messages, c.lang), c.lithuanian)
        << c.lc_all << " / " << c.lc_messages << " / " << c.lang;
  }
}

}  // namespace
}  // namespace trelvane
