#include "scripted_platform.h"

#include <utility>

namespace trelvane {
namespace {

template <typename Answer>
Answer TakeFront(std::deque<Answer>& answers) {
  if (answers.empty()) return Answer();
  Answer answer;
  std::swap(answer, answers.front());
  answers.pop_front();
  return answer;
}

// Like a person who presses the first button offered (OK when there is one).
int FirstButton(QMessageBox::StandardButtons buttons) {
  if (buttons.testFlag(QMessageBox::Ok)) return QMessageBox::Ok;
  const unsigned value = static_cast<unsigned>(buttons.toInt());
  return static_cast<int>(value & (~value + 1));
}

}  // namespace

int ScriptedPlatform::ShowMessage(const QString& text, MessageType type, QMessageBox::StandardButtons buttons,
                                  QWidget* form) {
  messages.push_back({text, type, buttons, form});
  return FirstButton(buttons);
}

std::optional<QString> ScriptedPlatform::ChooseFileToOpen(QWidget*, const QString& filter) {
  open_file_dialogs.push_back({filter});
  return TakeFront(open_file_answers);
}

std::optional<QString> ScriptedPlatform::ChooseFileToSave(QWidget*, const QString& filter) {
  save_file_dialogs.push_back({filter});
  return TakeFront(save_file_answers);
}

QString ScriptedPlatform::ChooseDirectory(QWidget*, const QString& title, const QString& initial_directory) {
  directory_dialogs.push_back({title, initial_directory});
  return TakeFront(directory_answers);
}

bool ScriptedPlatform::OpenDocument(const QString& path) {
  opened_documents.push_back(path);
  return open_document_succeeds;
}

bool ScriptedPlatform::OpenWebAddress(const QString& address) {
  opened_web_addresses.push_back(address);
  return true;
}

void ScriptedPlatform::ProcessPendingEvents() {
  ++process_events_calls;
  if (on_process_events) on_process_events();
}

}  // namespace trelvane
