// A platform layer that answers from a script and records every request, so
// that tests drive the window's handlers without a person.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform.h"

namespace trelvane {

class ScriptedPlatform final : public Platform {
 public:
  struct Message {
    QString text;
    MessageType type;
    QMessageBox::StandardButtons buttons;
    QWidget* form;
  };
  struct FileDialog {
    QString filter;
  };
  struct DirectoryDialog {
    QString title;
    QString initial_directory;
  };

  // Answers, taken from the front; a dialog without an answer is cancelled.
  std::deque<std::optional<QString>> open_file_answers;
  std::deque<std::optional<QString>> save_file_answers;
  std::deque<QString> directory_answers;
  bool open_document_succeeds = true;
  // Runs at each ProcessPendingEvents, e.g. to press Stop during a run.
  std::function<void()> on_process_events;

  // What the window asked for, in order.
  std::vector<Message> messages;
  std::vector<FileDialog> open_file_dialogs;
  std::vector<FileDialog> save_file_dialogs;
  std::vector<DirectoryDialog> directory_dialogs;
  std::vector<QString> opened_documents;
  std::vector<QString> opened_web_addresses;
  int process_events_calls = 0;

  int ShowMessage(const QString& text, MessageType type, QMessageBox::StandardButtons buttons,
                  QWidget* form) override;
  std::optional<QString> ChooseFileToOpen(QWidget* parent, const QString& filter) override;
  std::optional<QString> ChooseFileToSave(QWidget* parent, const QString& filter) override;
  QString ChooseDirectory(QWidget* parent, const QString& title, const QString& initial_directory) override;
  bool OpenDocument(const QString& path) override;
  bool OpenWebAddress(const QString& address) override;
  void ProcessPendingEvents() override;
};

}  // namespace trelvane
