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

// Qt 6 names the standard buttons of its dialogs in this context; the
// Lithuanian catalogue Debian ships for Qt is older and lacks it, so the
// program's own catalogue has the buttons its message boxes and file
// dialogs show.
[[maybe_unused]] constexpr const char* kQtButtonTexts[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Open"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Save"),
};

// The right-click menu of the three text boxes (QPlainTextEdit) takes its
// items from this context, which that catalogue lacks too; Qt appends the
// shortcut ("\tCtrl+Z") after the translation.
[[maybe_unused]] constexpr const char* kQtTextBoxMenuTexts[] = {
    QT_TRANSLATE_NOOP("QWidgetTextControl", "&Undo"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "&Redo"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "Cu&t"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "&Copy"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "Copy &Link Location"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "&Paste"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "Delete"),
    QT_TRANSLATE_NOOP("QWidgetTextControl", "Select All"),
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
