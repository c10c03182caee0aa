// The text of the About tab.
#pragma once

#include <QString>
#include <QStringList>

namespace trelvane {

struct AboutFacts {
  QString version;       // empty when unknown
  QString build_system;  // "Linux", "Windows"
  int build_bits = 64;
  int build_year = 0;
  int build_month = 0;
  int build_day = 0;
  int build_hour = 0;
  int build_minute = 0;
  QString maker_url;
  QString online_url;
  QString ini_file_name;  // shown as given
  QString qt_version;     // the Qt compiled against, which ships with it on Windows; empty: not shown
};

/// What this build knows about itself, with `ini_file_name` in native
/// separators.
AboutFacts ThisBuildAboutFacts(const QString& ini_file_name);

/// The 25 lines of the About tab.
QStringList AboutLines(const AboutFacts& facts);

}  // namespace trelvane
