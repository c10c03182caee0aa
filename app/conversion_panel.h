// What both conversion tabs use: the input and output charset lists, the
// "all characters" box and the line-ending list, and the two memos below the
// tabs that they report in.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>

#include "trelvane/charsets.h"
#include "trelvane/convert.h"
#include "trelvane/settings_model.h"
#include "trelvane/source_charset.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace Ui {
class TTrelvaneForm;
}

namespace trelvane {

/// Selects `position` in a list without running its change handler. A
/// position below -1 or past the last entry is ignored and the list keeps
/// its selection.
void SelectListPosition(QComboBox& list, std::int64_t position);

/// Removes all entries and adds these; unlike QComboBox's own adding, no
/// entry is selected afterwards and no change handler runs.
void SetListEntries(QComboBox& list, const QStringList& entries);

class ConversionPanel {
 public:
  /// The lists keep their charsets in `settings` (InputCharset, OutputCharset).
  ConversionPanel(Ui::TTrelvaneForm& ui, SettingsValues& settings);

  /// Fills the lists and the box and selects what the settings hold;
  /// eFormFiller mode starts from KBL into UTF-8 BOM.
  void Fill();
  /// The list positions into the settings, as closing saves them.
  void Store();
  /// Change handlers of the two lists.
  void InputListChanged();
  void OutputListChanged();
  /// Change handlers of the "all characters" box and the line-ending list.
  void AllCharactersBoxChanged();
  void LineEndingsListChanged();

  /// The charsets the two lists show at this moment; the input list may
  /// name a detection instead.
  SourceCharset ShownInputCharset() const;
  CharsetIndex ShownOutputCharset() const;
  /// Whole-code-page conversion and the line endings, as the box and the
  /// list choose them now; the window's code pages are the defaults.
  ConversionOptions ChosenConversion() const;
  /// Shows `charset` in the output list without running its handler.
  void ShowOutputCharset(CharsetIndex charset);
  /// The input list's text for `charset`.
  QString InputItemText(CharsetIndex charset) const;

  void ClearMemos();
  /// Appends one line to the results box; "\r\n" starts further lines.
  void AppendResult(const QString& line);
  /// The results box from its first line, with the keyboard focus.
  void ResultsFromTheStart();
  void ShowPreview(const QString& text);
  /// The preview of the UTF-8 file `output`, when it is a regular file.
  void ShowPreviewOf(const std::filesystem::path& output);

 private:
  SettingsValues& settings_;
  QComboBox& input_list_;
  QComboBox& output_list_;
  QCheckBox& all_characters_box_;
  QComboBox& line_endings_list_;
  QPlainTextEdit& results_;
  QPlainTextEdit& preview_;
};

}  // namespace trelvane
