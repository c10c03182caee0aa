// The "About" tab: what this build is, where its web pages are and where
// the settings file lies, with the web addresses opening in the browser.
#pragma once

#include <QString>

class QPlainTextEdit;

namespace Ui {
class TTrelvaneForm;
}

namespace trelvane {

class Platform;

class AboutTab {
 public:
  AboutTab(Ui::TTrelvaneForm& ui, Platform& platform);

  /// Writes the page, naming `ini_file_name` as the settings file.
  void Fill(const QString& ini_file_name);

 private:
  Platform& platform_;
  QPlainTextEdit& memo_;
};

}  // namespace trelvane
