// The "Single file" tab: the input and output names, the naming list, the
// "open output file" box and the three buttons; the window's conversion of
// one file, whose report it shows.
#pragma once

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>

#include "platform.h"
#include "trelvane/file_convert.h"
#include "trelvane/messages.h"
#include "trelvane/settings_model.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Ui {
class TTrelvaneForm;
}

namespace trelvane {

class ConversionPanel;

class SingleFileTab {
 public:
  /// `showing` tells whether this tab is the one shown; the memos belong to
  /// it only then. Messages are centred over `form`.
  SingleFileTab(Ui::TTrelvaneForm& ui, QWidget& form, Platform& platform, SettingsValues& settings,
                ConversionPanel& panel, std::function<bool()> showing);

  /// The naming list, the check boxes and the names as start-up sets them.
  void Fill();

  void NamingListChanged();
  void OpenOutputFileBoxChanged();
  void OpenInputFileButtonClick();
  void OpenInputFile(const QString& path);
  void ConvertSingleFileButtonClick();
  void OpenOutputFileButtonClick();
  /// Converts one file with the charsets the lists show and shows what it
  /// reports; returns whether the output is this conversion's result.
  bool ConvertFile(const std::filesystem::path& input, const std::filesystem::path& output);

  /// The buttons are on: no conversion of this tab is under way.
  bool Ready() const;
  std::int64_t ReplacedLetterCount() const { return replaced_letter_count_; }

 private:
  void EnableButtons(bool enabled);
  /// Shows the report of one conversion: errors in message boxes, and while
  /// this tab is shown the rest and a UTF-8 output's preview in the memos.
  bool ShowFileConversion(const std::filesystem::path& input, const std::filesystem::path& output,
                          const ConvertFileResult& result);
  void ShowMessage(const trelvane::Message& message);

  QWidget& form_;
  Platform& platform_;
  SettingsValues& settings_;
  ConversionPanel& panel_;
  std::function<bool()> showing_;
  QLineEdit& input_name_;
  QLineEdit& output_name_;
  QComboBox& naming_list_;
  QCheckBox& open_output_box_;
  QPushButton& open_input_button_;
  QPushButton& convert_button_;
  QPushButton& open_output_button_;

  std::int64_t replaced_letter_count_ = 0;
};

}  // namespace trelvane
