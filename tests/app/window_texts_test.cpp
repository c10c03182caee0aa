// The window's English: with no translation installed, every message reads
// as trelvane-cli prints it, and the system's reasons as the system words
// them.
#include "window_texts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace trelvane {
namespace {

// fromStdString reads the bytes as UTF-8, so text beyond ASCII compares correctly.
QString Utf8(const std::string& text) { return QString::fromStdString(text); }

TEST(WindowTexts, EnglishMessagesReadAsTheCommandLinePrintsThem) {
  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  // The cast relies on the ids running from 0 to kMessageIdCount - 1 without gaps, so a new
  // message is covered as soon as the count includes it.
  for (int i = 0; i < kMessageIdCount; ++i) {
    const auto id = static_cast<MessageId>(i);
    // The argument is put together from text, an error code and text, so the window has to word
    // the reason inside it, as in "/in/a (Permission denied)".
    MessageArgument with_reason = "/in/a (";
    with_reason += denied;
    with_reason += ")";
    const Message message{id, {with_reason, "7", "x"}};
    EXPECT_EQ(WindowText(message), Utf8(EnglishMessage(message))) << EnglishText(id);
  }
}

TEST(WindowTexts, KnownReasonsKeepTheSystemsEnglishWords) {
  for (const std::errc reason :
       {std::errc::no_such_file_or_directory, std::errc::permission_denied,
        std::errc::operation_not_permitted, std::errc::no_space_on_device, std::errc::is_a_directory,
        std::errc::not_a_directory, std::errc::file_exists, std::errc::read_only_file_system,
        std::errc::filename_too_long, std::errc::too_many_files_open,
        std::errc::too_many_symbolic_link_levels, std::errc::file_too_large, std::errc::io_error,
        std::errc::not_enough_memory, std::errc::connection_refused}) {
    // make_error_code gives a code of the generic category, whose message is the wording to
    // compare with.
    const std::error_code code = std::make_error_code(reason);
    // Windows' C runtime has no words for some (ELOOP): the window's own stand.
    if (code.message() == "Unknown error") continue;
    EXPECT_EQ(ReasonText(code), Utf8(code.message()));
  }
}

// std::system_error derives from std::runtime_error, so the two must be told apart by the derived
// type first. Its code supplies the reason, while the plain error's "boom" is not shown and reads
// as unknown error.
TEST(WindowTexts, AStoppedRunSaysWhy) {
  EXPECT_EQ(BatchStoppedText(std::make_exception_ptr(std::runtime_error("boom"))),
            QStringLiteral("Error: the batch conversion stopped\r\nunknown error"));
  EXPECT_EQ(
      BatchStoppedText(std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::io_error)))),
      QStringLiteral("Error: the batch conversion stopped\r\nInput/output error"));
}

TEST(WindowTexts, FiltersPairDescriptionsWithMasks) {
  // Each filter gives a description and a mask, all joined by bars. With true the ffdata and XML
  // filters come ahead of the text one; with false the text filter stands alone.
  EXPECT_EQ(
      WindowFilter(OutputFileFilters(true)),
      QStringLiteral("ffdata files (*.ffdata)|*.ffdata|XML files (*.xml)|*.xml|Text files (*.txt)|*.txt"));
  EXPECT_EQ(WindowFilter(OutputFileFilters(false)), QStringLiteral("Text files (*.txt)|*.txt"));
}

}  // namespace
}  // namespace trelvane
