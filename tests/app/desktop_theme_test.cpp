// The Lithuanian window under the GNOME platform theme (also Xfce's, MATE's
// and Cinnamon's), on a real X server: this executable runs with
// QT_QPA_PLATFORM=xcb, QT_QPA_PLATFORMTHEME=gnome and LC_ALL=lt_LT.UTF-8.
// That theme names the standard buttons itself ("&OK", "&Cancel"), so a
// catalogue that only knows Qt's plain names leaves them in English.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <map>

#include "qt_platform.h"
#include "translations.h"
#include "window_test_support.h"
#include "window_texts.h"

namespace trelvane {
namespace {

// Runs `look` on the modal dialog that is up, every 50 ms, until `look`
// returns false or 10 s have passed.
void WatchModalDialogs(std::function<bool(QWidget&)> look, int tries = 200) {
  QTimer::singleShot(50, [look, tries] {
    QWidget* dialog = QApplication::activeModalWidget();
    if ((dialog == nullptr || look(*dialog)) && tries > 1) WatchModalDialogs(look, tries - 1);
  });
}

QStringList ButtonTexts(QWidget& dialog) {
  QStringList texts;
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    if (button->isVisible() && !button->text().isEmpty()) texts << button->text();
  texts.sort();
  return texts;
}

// Every text a person reads on a dialog: captions, buttons, column headers.
std::map<QString, QString> DialogTexts(QWidget& dialog) {
  std::map<QString, QString> texts;
  texts[QStringLiteral("title")] = dialog.windowTitle();
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty()) texts[label->objectName()] = label->text();
  int button_number = 0;
  for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
    if (button->isVisible() && !button->text().isEmpty())
      texts[QStringLiteral("button%1").arg(button_number++)] = button->text();
  for (const QTreeView* view : dialog.findChildren<QTreeView*>()) {
    const QHeaderView* header = view->header();
    if (!view->isVisible() || header->isHidden()) continue;
    for (int i = 0; i < header->count(); ++i)
      if (!header->isSectionHidden(i))
        texts[QStringLiteral("column%1").arg(i)] = view->model()->headerData(i, Qt::Horizontal).toString();
  }
  return texts;
}

class DesktopThemeTest : public WindowTest {
 protected:
  // The buttons of a message box shown by the window's platform layer.
  QStringList MessageBoxButtons(MessageType type, QString* title = nullptr) {
    QWidget form;
    form.show();
    QStringList buttons;
    WatchModalDialogs([&](QWidget& dialog) {
      buttons = ButtonTexts(dialog);
      if (title != nullptr) *title = dialog.windowTitle();
      if (auto* box = qobject_cast<QMessageBox*>(&dialog)) box->buttons().front()->click();
      return false;
    });
    QtPlatform().ShowMessage(QStringLiteral("text"), type, QMessageBox::Ok, &form);
    return buttons;
  }

  // Chooses an existing file in the Save dialog and answers the question
  // whether to replace it: what the dialog and the question show.
  struct SaveDialogSeen {
    std::map<QString, QString> dialog;
    QString question;
    QStringList question_buttons;
    std::optional<QString> chosen;
  };
  SaveDialogSeen SaveOverAnExistingFile() {
    const QString existing = root_.path() + QStringLiteral("/esamas.txt");
    WriteFile(existing, "x");
    QWidget form;
    form.show();
    SaveDialogSeen seen;
    WatchModalDialogs([&](QWidget& dialog) {
      if (auto* files = qobject_cast<QFileDialog*>(&dialog)) {
        if (!seen.dialog.empty()) return true;  // the question is on its way
        files->setDirectory(root_.path());
        seen.dialog = DialogTexts(dialog);
        // Typed as a person does; the question runs inside the key press,
        // and this watch goes on meanwhile.
        QTimer::singleShot(0, files, [files] {
          auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
          if (name == nullptr) return files->reject();
          name->clear();
          QTest::keyClicks(name, QStringLiteral("esamas.txt"));
          QTest::keyClick(name, Qt::Key_Return);
        });
        return true;
      }
      if (auto* question = qobject_cast<QMessageBox*>(&dialog)) {
        seen.question = question->text();
        seen.question_buttons = ButtonTexts(dialog);
        question->button(QMessageBox::Yes)->click();
      }
      return false;
    });
    seen.chosen =
        QtPlatform().ChooseFileToSave(&form, WindowText(MessageId::kTextFiles) + QStringLiteral("|*.txt"));
    return seen;
  }
};

// Without the translations the theme's own names show: the test runs under
// the theme it is about.
TEST_F(DesktopThemeTest, TheGnomeThemeNamesTheButtons) {
  RemoveLithuanian();
  EXPECT_EQ(MessageBoxButtons(MessageType::kInformation), QStringList{QStringLiteral("&OK")});
  EXPECT_TRUE(InstallLithuanian());
}

TEST_F(DesktopThemeTest, MessageBoxesAreLithuanianAndTitledByWhatTheySay) {
  QString title;
  EXPECT_EQ(MessageBoxButtons(MessageType::kInformation, &title), QStringList{QStringLiteral("&Gerai")});
  EXPECT_EQ(title, QStringLiteral("Informacija"));
  EXPECT_EQ(MessageBoxButtons(MessageType::kError, &title), QStringList{QStringLiteral("&Gerai")});
  EXPECT_EQ(title, QStringLiteral("Klaida"));
}

// The Save dialog and its question whether to replace a file: every text
// differs from the English one, and the answers are Taip and Ne.
TEST_F(DesktopThemeTest, TheSaveDialogAndItsQuestionAreLithuanian) {
  RemoveLithuanian();
  const SaveDialogSeen english = SaveOverAnExistingFile();
  EXPECT_TRUE(InstallLithuanian());
  const SaveDialogSeen lithuanian = SaveOverAnExistingFile();

  ASSERT_TRUE(lithuanian.chosen.has_value());
  EXPECT_TRUE(lithuanian.chosen->endsWith(QStringLiteral("esamas.txt")));
  EXPECT_EQ(lithuanian.question_buttons, (QStringList{QStringLiteral("&Ne"), QStringLiteral("&Taip")}));
  EXPECT_NE(lithuanian.question, english.question);
  EXPECT_TRUE(english.question.contains(QStringLiteral("already exists"))) << english.question.toStdString();

  ASSERT_FALSE(english.dialog.empty());
  EXPECT_EQ(lithuanian.dialog.size(), english.dialog.size());
  for (const auto& [key, text] : english.dialog) {
    SCOPED_TRACE(key.toStdString());
    ASSERT_TRUE(lithuanian.dialog.count(key));
    EXPECT_NE(lithuanian.dialog.at(key), text);
  }
  QStringList buttons;
  for (const auto& [key, text] : lithuanian.dialog) buttons << text;
  EXPECT_TRUE(buttons.contains(QStringLiteral("Į&rašyti"))) << buttons.join(u'|').toStdString();
  EXPECT_TRUE(buttons.contains(QStringLiteral("&Atsisakyti"))) << buttons.join(u'|').toStdString();
}

}  // namespace
}  // namespace trelvane
