// The window's words for the texts that the Qt-free code (engine/, single/,
// batch/) writes in English: the English text is the source text of a
// translation, looked up in the installed translators.
#pragma once

#include <QString>
#include <QStringList>

#include <string_view>

namespace trelvane {

/// `english` in the window's language. A text listed in window_texts.cpp is
/// translated as a whole; a text made from a listed pattern and values
/// (a path, a count: "%1" in the pattern) is translated with the values
/// kept as they are. Any other text is returned unchanged.
QString WindowText(const QString& english);
QString WindowText(std::string_view english);

/// A file dialog filter "Description|mask|Description|mask..." with its
/// descriptions in the window's language.
QString WindowFilter(std::string_view filter);

/// The listed texts and patterns, in English.
QStringList WindowTextSources();

}  // namespace trelvane
