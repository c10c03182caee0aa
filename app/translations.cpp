#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

#include <memory>
#include <vector>

namespace trelvane {
namespace {

// Qt 6 names the standard buttons of its dialogs in these contexts: the
// GNOME theme (GNOME, Xfce, MATE, Cinnamon) its own five, with mnemonics,
// and every platform the rest. The Lithuanian catalogue Debian ships for Qt
// is older and lacks both, so the program's own catalogue has them all: a
// message box, a file dialog and the file dialog's question whether to
// replace a file show no English button on any desktop.
[[maybe_unused]] constexpr const char* kQtButtonTexts[] = {
    QT_TRANSLATE_NOOP("QGnomeTheme", "&OK"),
    QT_TRANSLATE_NOOP("QGnomeTheme", "&Save"),
    QT_TRANSLATE_NOOP("QGnomeTheme", "&Cancel"),
    QT_TRANSLATE_NOOP("QGnomeTheme", "&Close"),
    QT_TRANSLATE_NOOP("QGnomeTheme", "Close without Saving"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Open"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Yes to &All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "N&o to All"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Abort"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Retry"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Ignore"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Discard"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Help"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Apply"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Reset"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Restore Defaults"),
};

// The right-click menus of the text boxes: QPlainTextEdit takes its items
// from QWidgetTextControl, which Qt's catalogue lacks, QLineEdit from its
// own context, which only an installed Qt catalogue has. Qt appends the
// shortcut ("\tCtrl+Z") after the item.
[[maybe_unused]] constexpr const char* kQtTextBoxMenuTexts[] = {
    QT_TRANSLATE_NOOP("QWidgetTextControl", "&Undo"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "&Redo"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "Cu&t"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "&Copy"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "Copy &Link Location"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "&Paste"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "Delete"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "Select All"),
    QT_TRANSLATE_NOOP("QLineEdit", "&Undo"),
    QT_TRANSLATE_NOOP("QLineEdit", "&Redo"),
    QT_TRANSLATE_NOOP("QLineEdit", "Cu&t"),
    QT_TRANSLATE_NOOP("QLineEdit", "&Copy"),
    QT_TRANSLATE_NOOP("QLineEdit", "&Paste"),
    QT_TRANSLATE_NOOP("QLineEdit", "Delete"),
    QT_TRANSLATE_NOOP("QLineEdit", "Select All"),
};

// The file dialog's "Type" column of a folder, a drive or a link; a
// file's type comes from the system's MIME database in its own language.
[[maybe_unused]] constexpr struct {
  const char* source;
  const char* comment;
} kQtFileTypeTexts[] = {
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Folder", "All other platforms"),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "File Folder", "Match Windows Explorer"),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Shortcut", "All other platforms"),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Drive", ""),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "File", ""),
    QT_TRANSLATE_NOOP3("QAbstractFileIconProvider", "Unknown", ""),
};

// Key names in shortcuts, as Lithuanian keyboards print them: Qt's
// catalogue turns them into words no keyboard shows ("Vald", "Lyg2").
[[maybe_unused]] constexpr const char* kQtKeyNames[] = {
    QT_TRANSLATE_NOOP("QShortcut", "Ctrl"),   QT_TRANSLATE_NOOP("QShortcut", "Shift"),
    QT_TRANSLATE_NOOP("QShortcut", "Alt"),    QT_TRANSLATE_NOOP("QShortcut", "Del"),
    QT_TRANSLATE_NOOP("QShortcut", "Delete"), QT_TRANSLATE_NOOP("QShortcut", "Ins"),
    QT_TRANSLATE_NOOP("QShortcut", "Esc"),    QT_TRANSLATE_NOOP("QShortcut", "Backspace"),
};

std::vector<std::unique_ptr<QTranslator>>& Installed() {
  static std::vector<std::unique_ptr<QTranslator>> installed;
  return installed;
}

bool Install(const QString& name, const QString& folder) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Lithuanian, QLocale::Lithuania), name, QStringLiteral("_"), folder))
    return false;
  QCoreApplication::installTranslator(translator.get());
  Installed().push_back(std::move(translator));
  return true;
}

}  // namespace

bool AsksForLithuanian(const QByteArray& lc_all, const QByteArray& lc_messages, const QByteArray& lang) {
  for (const QByteArray* value : {&lc_all, &lc_messages, &lang}) {
    if (!value->isEmpty()) return value->startsWith("lt");
  }
  return false;
}

bool SystemAsksForLithuanian() {
#ifdef _WIN32
  // The display language the user chose, not the format of dates and numbers.
  const QStringList languages = QLocale::system().uiLanguages();
  return !languages.isEmpty() && QLocale(languages.front()).language() == QLocale::Lithuanian;
#else
  return AsksForLithuanian(qgetenv("LC_ALL"), qgetenv("LC_MESSAGES"), qgetenv("LANG"));
#endif
}

bool InstallLithuanian() {
  RemoveLithuanian();
  // Qt's own texts first: the program's are looked up before them.
  const QString qt_folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!Install(QStringLiteral("qtbase"), qt_folder)) Install(QStringLiteral("qt"), qt_folder);
  return Install(QStringLiteral("trelvane"), QStringLiteral(":/translations"));
}

void RemoveLithuanian() {
  for (const std::unique_ptr<QTranslator>& translator : Installed())
    QCoreApplication::removeTranslator(translator.get());
  Installed().clear();
}

}  // namespace trelvane
