#include "window_texts.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace trelvane {
namespace {

constexpr const char* kContext = "WindowText";

// Every text the Qt-free code shows in the window, exactly as it writes it;
// "%1", "%2" stand for the values it puts in, in this order. A pattern that
// is a longer form of another comes before it.
constexpr const char* kSources[] = {
    // The charset catalogue and the naming list.
    QT_TRANSLATE_NOOP("WindowText", "Autodetect Lithuanian charset"),
    QT_TRANSLATE_NOOP("WindowText", "ASCII"),
    QT_TRANSLATE_NOOP("WindowText",
                      "772 / Lithuanian Standard LST 1284:1993 (Lithuanian and Russian characters) ; "
                      "774 / Lithuanian Standard LST 1283:1993 (Lithuanian and English characters) ; "
                      "775 (Microsoft)"),
    QT_TRANSLATE_NOOP("WindowText", "770 / IBM Baltic / Lithuanian Standard RST 1095-89"),
    QT_TRANSLATE_NOOP("WindowText",
                      "771 / KBL / Baltic Amadeus (Lithuanian and Russian characters) ; "
                      "773 Lithuanian (mix of 771 and 775)"),
    QT_TRANSLATE_NOOP("WindowText", "Windows-1257 / IBM Baltic RIM ; Latin-7 / ISO-8859-13"),
    QT_TRANSLATE_NOOP("WindowText", "Latin-4 / ISO-8859-4 ; Latin-6 / ISO-8859-10"),
    QT_TRANSLATE_NOOP("WindowText", "UTF-8 BOM (byte order mark)"),
    QT_TRANSLATE_NOOP("WindowText", "UTF-8"),
    QT_TRANSLATE_NOOP("WindowText", "Autodetect Lithuanian charset (careful)"),
    QT_TRANSLATE_NOOP("WindowText", "filename + _out + original file extention"),
    QT_TRANSLATE_NOOP("WindowText", "filename + _out.txt"),
    QT_TRANSLATE_NOOP("WindowText", "filename + .ffdata (ABBYY eFormFiller format)"),

    // The "Single file" tab.
    QT_TRANSLATE_NOOP("WindowText", "Please select input file."),
    QT_TRANSLATE_NOOP("WindowText", "Input file does not exist.\r\nPlease select another input file."),
    QT_TRANSLATE_NOOP("WindowText", "Error: Unable to open input file:\r\n%1"),
    QT_TRANSLATE_NOOP("WindowText", "Error: Unable to write output file."),
    QT_TRANSLATE_NOOP("WindowText", "Autodetected charset: %1"),
    QT_TRANSLATE_NOOP("WindowText", "Input and output charsets are the same. Conversion skipped."),
    QT_TRANSLATE_NOOP("WindowText", "Conversion completed.\r\nNumber of replaced letters: %1"),
    QT_TRANSLATE_NOOP("WindowText", "Characters left out or changed: %1"),
    QT_TRANSLATE_NOOP("WindowText", "The input looks like %1, not %2."),
    QT_TRANSLATE_NOOP("WindowText", "Please select input file charset."),
    QT_TRANSLATE_NOOP("WindowText", "Please select output file charset."),
    QT_TRANSLATE_NOOP("WindowText", "[Preview cut: only the beginning of the output file is shown.]"),
    QT_TRANSLATE_NOOP("WindowText", "All files (*.*)"),
    QT_TRANSLATE_NOOP("WindowText", "Text files (*.txt)"),
    QT_TRANSLATE_NOOP("WindowText", "XML files (*.xml)"),
    QT_TRANSLATE_NOOP("WindowText", "ffdata files (*.ffdata)"),

    // The "Batch convert" tab.
    QT_TRANSLATE_NOOP("WindowText", "Please select input directory."),
    QT_TRANSLATE_NOOP("WindowText", "Error: input directory\r\n%1\r\ndoes not exist"),
    QT_TRANSLATE_NOOP("WindowText", "Please select output directory."),
    QT_TRANSLATE_NOOP("WindowText", "Output directory\r\n%1\r\ndoes not exist.\r\nThe directory will be created."),
    QT_TRANSLATE_NOOP("WindowText", "Error: failed to create\r\n%1\r\ndirectory."),
    QT_TRANSLATE_NOOP("WindowText", "0 %"),
    QT_TRANSLATE_NOOP("WindowText", "Conversion progress: %1 % of \"%2\" extension files"),
    QT_TRANSLATE_NOOP("WindowText",
                      "Conversion completed.\r\nNumber of converted files: %1\r\nNumber of skipped files: %2\r\n%3"),
    QT_TRANSLATE_NOOP("WindowText", "Conversion completed.\r\nNumber of converted files: %1"),
    QT_TRANSLATE_NOOP("WindowText", "Files with characters left out or changed: %1"),
    QT_TRANSLATE_NOOP("WindowText", "Number of failed files: %1"),
    QT_TRANSLATE_NOOP("WindowText", "Error: the batch conversion stopped\r\n%1"),
    QT_TRANSLATE_NOOP("WindowText", "Error: cannot read directory\r\n%1\r\nIts files are skipped."),
    QT_TRANSLATE_NOOP("WindowText", "Error: cannot read directories\r\n%1\r\nand %2 more\r\nTheir files are skipped."),
    QT_TRANSLATE_NOOP("WindowText", "Error: cannot read directories\r\n%1\r\nTheir files are skipped."),
    QT_TRANSLATE_NOOP("WindowText", "Error: invalid file mask\r\n%1\r\nA '[' has no closing ']'."),
    QT_TRANSLATE_NOOP("WindowText",
                      "Error: the directory\r\n%1\r\nleads outside the output directory\r\n%2\r\n"
                      "Its files are skipped."),
    QT_TRANSLATE_NOOP("WindowText",
                      "Error: the output path of\r\n%1\r\nlies outside the output directory; the file is skipped."),
};

QString Translated(const char* source) { return QCoreApplication::translate(kContext, source); }

QString WithValues(QString text, const QStringList& values) {
  switch (values.size()) {
    case 1:
      return text.arg(values[0]);
    case 2:
      return text.arg(values[0], values[1]);
    case 3:
      return text.arg(values[0], values[1], values[2]);
    default:
      return text;
  }
}

struct Pattern {
  QRegularExpression expression;
  const char* source;
};

struct Catalogue {
  QHash<QString, const char*> whole;
  std::vector<Pattern> patterns;

  Catalogue() {
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    for (const char* source : kSources) {
      const QString text = QString::fromUtf8(source);
      const QStringList pieces = text.split(placeholder);
      if (pieces.size() == 1) {
        whole.insert(text, source);
        continue;
      }
      QStringList escaped;
      for (const QString& piece : pieces) escaped << QRegularExpression::escape(piece);
      patterns.push_back({QRegularExpression(QLatin1Char('^') + escaped.join(QStringLiteral("(.*)")) +
                                                 QLatin1Char('$'),
                                             QRegularExpression::DotMatchesEverythingOption),
                          source});
    }
  }
};

const Catalogue& TheCatalogue() {
  static const Catalogue catalogue;
  return catalogue;
}

}  // namespace

QString WindowText(const QString& english) {
  const Catalogue& catalogue = TheCatalogue();
  if (const auto found = catalogue.whole.constFind(english); found != catalogue.whole.constEnd())
    return Translated(found.value());
  for (const Pattern& pattern : catalogue.patterns) {
    const QRegularExpressionMatch match = pattern.expression.match(english);
    if (!match.hasMatch()) continue;
    QStringList values = match.capturedTexts();
    values.removeFirst();
    return WithValues(Translated(pattern.source), values);
  }
  return english;
}

QString WindowText(std::string_view english) {
  return WindowText(QString::fromUtf8(english.data(), static_cast<qsizetype>(english.size())));
}

QString WindowFilter(std::string_view filter) {
  QStringList parts = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size())).split(QLatin1Char('|'));
  for (qsizetype i = 0; i < parts.size(); i += 2) parts[i] = WindowText(parts[i]);
  return parts.join(QLatin1Char('|'));
}

QStringList WindowTextSources() {
  QStringList sources;
  for (const char* source : kSources) sources << QString::fromUtf8(source);
  return sources;
}

}  // namespace trelvane
