// A window of the real program with its settings in a folder of the test's
// own and every dialog answered by the scripted platform layer.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "Trelvane_unit.h"
#include "qt_printing.h"
#include "scripted_platform.h"

namespace trelvane {

class WindowTest : public ::testing::Test {
 public:
  /// The control of that object name; throws when there is none.
  template <typename Control>
  static Control& Find(QWidget& window, const char* name) {
    auto* control = window.findChild<Control*>(QString::fromLatin1(name));
    if (control == nullptr) throw std::runtime_error(std::string("no control ") + name);
    return *control;
  }

  /// Chooses an entry of a list as a user does: the selection moves (when it
  /// changes), then the list tells that an entry was chosen.
  static void Choose(QComboBox& list, int position) {
    list.setCurrentIndex(position);
    Q_EMIT list.activated(position);
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    ASSERT_TRUE(QDir().mkpath(ExecutableDirectory()));
    ASSERT_TRUE(QDir().mkpath(UserDirectory()));
  }

  QString ExecutableDirectory() const { return root_.path() + QStringLiteral("/bin"); }
  QString UserDirectory() const { return root_.path() + QStringLiteral("/local"); }
  QString SettingsFolder() const { return UserDirectory() + QStringLiteral("/Mirolta/Trelvane"); }
  QString UserIni() const { return SettingsFolder() + QStringLiteral("/Trelvane.ini"); }
  QString ExecutableIni() const { return ExecutableDirectory() + QStringLiteral("/Trelvane.ini"); }

  std::unique_ptr<TTrelvaneForm> OpenWindow() {
    return std::make_unique<TTrelvaneForm>(platform_,
                                           SettingsLocation{ExecutableDirectory(), UserDirectory()});
  }

  static void WriteFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }

  static QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
  }

  QTemporaryDir root_;
  ScriptedPlatform platform_;
};

/// Qt's offscreen platform on Windows finds none of Windows' fonts and draws
/// with a stand-in of other measures, so pixel places made for real fonts
/// cannot hold there: the tests that check them say so and skip.
inline bool FontsAreStandIns() {
#ifdef _WIN32
  return QGuiApplication::platformName() == QLatin1String("offscreen");
#else
  return false;
#endif
}
inline constexpr char kStandInFontsReason[] =
    "offscreen on Windows draws with a stand-in font of other measures (the real one: the windows platform)";

/// A drag from a file manager, offering `actions`, ended by a drop on `target`.
struct DropOutcome {
  bool accepted;
  Qt::DropAction action;
};
inline DropOutcome DragAndDrop(QWidget& target, const QList<QUrl>& urls, Qt::DropActions actions) {
  QMimeData data;
  data.setUrls(urls);
  data.setText(urls.isEmpty() ? QString() : urls.front().toString());
  QDragEnterEvent enter(QPoint(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  if (!enter.isAccepted()) return {false, Qt::IgnoreAction};
  QDropEvent drop(QPointF(5, 5), actions, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
  return {drop.isAccepted(), drop.dropAction()};
}

}  // namespace trelvane
